#pragma once
// What a bulk run does with one file: it tests the file as it is now and,
// on a match, changes or deletes it as the run says, only as it tested it.
#include "platform/filestamp.h"
#include "platform/readfile.h"
#include "platform/settling.h"
#include "runs/rowfile.h"
#include "runs/rundescription.h"
#include "runs/runfolder.h"
#include "search/filetest.h"

#include <QString>

namespace runs {

// What became of a row's file.
enum class Fate {
    NoMatch,      // no match; no file, or none once tested again
    Done,         // a match, and done with: listed, changed or deleted
    Busy,         // a match the server may be saving right now: the run comes back to it
    Failed,       // a match that could not be changed or deleted: the run ends
    Unreadable,   // it may hold a match: a change or deletion ends there
    Settling,     // a change written but for its last steps: done once the run's batch settles
};

struct RowFate {
    Fate fate = Fate::NoMatch;
    QString reason;            // why, for Failed and Unreadable
    bool alreadySet = false;   // a change found the new value there: nothing written
    platform::FileStamp tested{};  // for Settling: the stamp of the bytes kept,
    QByteArray written{};      // and what replaced them
};

// What a row's test and action hold to: the run as described at its start,
// its test, the folder that keeps what it touches (none: nothing kept),
// and the batch its replaces settle in (none: each at once).
struct RowAction {
    const RunDescription& run;
    const search::FileTest& test;
    const platform::Folder& folder;   // the rows' folder, looked up once
    RunFolder* kept;
    platform::Settling* settling = nullptr;
};

// Why a match cannot take the run's write: a change that writes another key
// than the one it tests writes it into its section, adding the key where it
// is missing, but never adds the section. Empty where it can; always for
// any other run.
QString unwritable(const RunDescription& run, const QByteArray& content);

// The file as it is now, tested: Done for a match. A change or a deletion
// ends at a file it cannot read, which may hold a match; a missing file, or
// a folder in its place, is no match.
RowFate tested(const RowAction& action, RowFile& file);

// Tests the row's file and acts on a match as the run says. A write or a
// deletion goes only onto the file tested: one saved since is read and
// tested again, a few looks at most, and one that changes at each is taken
// as being saved (Busy).
RowFate actOn(const RowAction& action, RowFile& file);

// A find-and-delete's or delete-selected's deletion of a named file, kept
// in the run's folder.
enum class NameDeletion {
    Deleted,
    Gone,      // no file there (deleted meanwhile, or a folder): nothing to delete
    Refused,   // still there (read-only, in use, no permission, saved meanwhile): platform::lastFailure() tells
    Busy,      // saved moments ago, or held by a program saving it: come back to it
    NotKept,   // no copy could be made: the run must stop (files::notKeptReason says why)
    NotNoted,  // deleted and kept, but its line could not be written: the run must stop
};
NameDeletion deleteNamed(RunFolder& kept, const QString& path, const QString& name);

}  // namespace runs
