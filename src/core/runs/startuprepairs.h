#pragma once
// What a start-up puts right before anything reads the folders, for the
// window and the command line alike: writes into files cut off by a kill
// are undone, files left beside the files by a cut-off write or deletion
// are dealt with as their names say, and run folders of runs cut off are
// marked so. Each says what it did; the caller tells the operator.
#include "platform/writejournal.h"

#include <QString>
#include <QStringList>

namespace runs {

struct WriteRepairs {
    platform::Recovery recovery;
    bool settingsRestored = false;   // the settings file was put back: read it again
};

// The journal folder becomes `appFolder`; only records of files directly
// in `chrPath`, or of the settings file, are acted on. Then the side files
// of both folders (platform::tidyLeftFiles): the old bytes and saves they set
// aside are told with those the records set aside.
WriteRepairs recoverWrites(const QString& appFolder, const QString& chrPath, const QString& settingsPath);

// Runs cut off are marked (RunFolder::markInterrupted); returns the native
// paths of those runs' folders.
QStringList tidyAfterCutOff(const QString& appFolder);

}  // namespace runs
