#pragma once
// A file deleted by a bulk run, kept in the run's folder first.
#include "platform/keptfolder.h"

namespace fsys {

// What moveInto did.
struct Moved {
    enum class Result {
        Moved,     // the file is in the folder under its own name
        Refused,   // the refusal of the file or of its folder; nothing kept
        Changed,   // the path does not hold `expected`: nothing removed
        NotKept,   // it could not be kept; the file is still there
    };
    Result result = Result::NotKept;
    // What the folder holds now: the file moved, or the save named
    // `displaced`.
    FileStamp kept;
    // A save found at the path instead of the file expected, which could
    // not go back as another save had taken the path meanwhile: it stays in
    // the folder under this name.
    QString displaced;
};

// Deletes a file, keeping it in the folder, with deleteFile's refusals. On
// one file system the file is moved by a rename; elsewhere copied, flushed,
// then deleted once the path is seen to hold that file still. With
// `expected`, only that very file (identity, size, time) is removed: what is
// moved is looked at, and another goes back. A link is removed, and the
// folder keeps a copy of the file it led to.
Moved moveInto(const QString& path, KeptFolder& folder, const FileStamp* expected);

}  // namespace fsys
