#pragma once
// One value written as the value editor and velmora-cli escribir write it
// (ReplaceVar), its file's old bytes kept in the day's folder of single
// edits (runfolder.h), so that a restore puts it back as it puts back a run.
// Respaldos=0 keeps nothing; a copy that cannot be kept writes nothing.
#include "platform/fsys.h"
#include "profile/profilevalues.h"

#include <QString>

namespace runs {

struct SingleValue {
    QString chrPath;   // the character folder
    QString name;      // a file of it
    QString section;
    QString key;
    QString value;
};

struct SingleEdit {
    bool written = false;   // the file holds the value (it may have held it already)
    bool noted = true;      // false: written and kept, but its line in run.txt could not be written
    qsizetype line = -1;    // the line set, from 0
    profile::WriteFailure why = profile::WriteFailure::None;       // not written: why, as ReplaceVar tells it
    platform::Failure failure = platform::Failure::None; // the file system's failure, taken right after
    QString reason;         // not written, or not noted: the words for it
    QString keptIn;         // the folder that keeps the old bytes; empty when none does
};

// `keep` is Respaldos (settings::keptRuns).
SingleEdit writeSingleValue(const QString& appFolder, int keep, const SingleValue& edit);

}  // namespace runs
