#pragma once
// Where a write of a file goes, for the replace and for the write into the
// file itself alike.
#include "platform/filestamp.h"
#include "platform/osfile.h"

namespace platform::detail {

// Where a write goes: its folder, open, and the file's name there. A link
// is followed only to a file in its own folder: through a link a write
// could otherwise reach any file the account may write. Paths are resolved
// only for a link: a plain name needs no walk of its folder's path.
struct Place {
    Descriptor folder{-1};
    QByteArray folderPath;   // as given
    QByteArray name;         // of the file written
    QByteArray keptName;     // of the path given: a link's own name

    // The file's path with no link in it, as a record names it.
    QByteArray realFile() const { return detail::realPath(folderPath) + '/' + name; }
};

// False with the failure set: no such folder, or a link to another folder's
// file (Failure::Outside).
bool locate(const QString& path, Place& place);

// Writes into the file itself, through one descriptor open on it, after a
// whole record of the old and new bytes is on the disk (WriteRecord): for a
// folder closed to new files, or a file whose owners a new file could not
// have. The old bytes are kept in `keepFolder` first where it is open.
bool writeInPlace(const Place& place, const QByteArray& content, const FileStamp* expected, int keepFolder,
                  const QString& path);

}  // namespace platform::detail
