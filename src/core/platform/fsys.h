#pragma once
// The paths of the file-system operations, native paths built from the
// backslash-joined paths that the settings give, and why the last of them
// failed. Every write of the program goes through writeFileAtomic
// (atomicwrite.h), every deletion through deleteFile or removeFile
// (claim.h), which also keeps the file a bulk run deletes.
#include <QString>

namespace platform {

// "\" becomes the native separator; doubled separators are harmless.
QString nativePath(const QString& path);

// Why the last call of this thread into fsys failed, in the few kinds that
// an operator can act on.
enum class Failure {
    None,
    Missing,    // no such file (or folder on the way)
    NotAFile,   // a folder where a file was meant
    Special,    // a FIFO, a device or a socket where a file was meant
    ReadOnly,   // no write permission on the file, or a read-only file system
    Denied,     // the account may not do it
    DiskFull,
    InUse,      // another program holds it
    Changed,    // the file changed since it was read
    Busy,       // saved moments ago: a save may still be going on
    Outside,    // a link to a file in another folder: never written through
    NoJournal,  // the copy that lets a write into the file be undone could not be made
    Other,
};
Failure lastFailure();

// A file's path in a folder, as every command joins it: the folder, a
// separator, the name.
QString filePath(const QString& folder, const QString& name);

// A file, not a folder, is there.
bool fileExists(const QString& path);

}  // namespace platform
