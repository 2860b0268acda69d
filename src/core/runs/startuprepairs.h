#pragma once
// What a start-up puts right before anything reads the folders, for the
// window and the command line alike: writes into files cut off by a kill
// are undone, temporary files left behind go, and run folders of runs cut
// off are marked so. Each says what it did; the caller tells the operator.
#include "platform/fsys.h"

#include <QString>
#include <QStringList>

namespace startup {

struct WriteRepairs {
    fsys::Recovery recovery;
    bool settingsRestored = false;   // the settings file was put back: read it again
};

// The journal folder becomes `appFolder`; only records of files directly
// in `chrPath`, or of the settings file, are acted on.
WriteRepairs recoverWrites(const QString& appFolder, const QString& chrPath, const QString& settingsPath);

// Temporary files of this account left in the character and program
// folders go, and runs cut off are marked (RunFolder::markInterrupted);
// returns the native paths of those runs' folders.
QStringList tidyAfterCutOff(const QString& appFolder, const QString& chrPath);

}  // namespace startup
