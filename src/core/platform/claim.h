#pragma once
// Deleting a file beside a server that may save it at any moment: by claim
// (docs/write-protocol.md). The file is first renamed to a side name of its
// own, then what was claimed is looked at and kept, then removed: a save put
// at the path meanwhile is never what goes, and a file that is not the one
// tested goes back without replacing anything.
#include "platform/filestamp.h"
#include "platform/readfile.h"
#include "platform/keptfolder.h"

namespace platform {

// Fails for a missing file, a folder, and a read-only file: one the user
// cannot write or one without any write permission (unlinking alone would
// not look at the file's own permission).
// With `expected`, only that very file: Failure::Changed for another, looked
// at right before the deletion.
bool deleteFile(const QString& path, const FileStamp* expected = nullptr);

struct Removed {
    enum class Result {
        Removed,   // gone from the path; in the folder, where one was given
        Refused,   // the file's own refusal, or its folder's (lastFailure tells); nothing done
        Changed,   // the path did not hold the file `expected`: nothing removed
        Busy,      // saved moments ago, or held by a program saving it: left as it is
        NotKept,   // it could not be kept; the file is still there
    };
    Result result = Result::NotKept;
    FileStamp kept;   // the file removed, as the folder keeps it
};

// Removes the file at `path`, with deleteFile's refusals and the quiet
// period, keeping it in `keepIn` (none: not kept) under its own name: moved
// there on one file system, copied elsewhere. With `expected`, only that
// very file (identity, size, time). A link to a file of the same folder is
// removed, and the folder keeps a copy of that file; a link elsewhere is
// never followed: refused (Failure::Outside).
Removed removeFile(const QString& path, KeptFolder* keepIn, const FileStamp* expected);
// The same for the file `name` of an open folder: a run's deletions look
// the folder up once.
Removed removeFile(const Folder& folder, const QString& name, KeptFolder* keepIn, const FileStamp* expected);

}  // namespace platform
