#pragma once
// The few file-system operations the tool needs, on native paths built from
// the backslash-joined paths that the settings give.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fsys {

// "\" becomes the native separator; doubled separators are harmless.
QString nativePath(const QString& path);

// What one look at a path tells, without opening it: cheap enough to make
// before every use of a cached file.
struct FileStamp {
    bool exists = false;
    bool isDir = false;
    qint64 size = -1;
    qint64 modifiedNs = 0;   // since 1970 UTC, as fine as the file system keeps it
};
FileStamp stamp(const QString& path);

// A file, not a folder, is there.
bool fileExists(const QString& path);

// Whole file into memory. False for a missing or unreadable file.
bool readFile(const QString& path, QByteArray& out);

// Writes through a temporary file in the same folder and a rename over the
// target, so the target is either the old or the new content, never torn.
// Fails for an existing read-only file (as deleteFile tells it).
bool writeFileAtomic(const QString& path, const QByteArray& content);

// Fails for a missing file, a folder, and a read-only file: one the user
// cannot write or one without any write permission (unlinking alone would
// not look at the file's own permission).
bool deleteFile(const QString& path);

// Lists the names matching a pattern "folder\mask" where the mask may hold
// "*" and "?". Names compare without regard to case; a mask ending in "."
// also takes names without any dot. "", "." and ".." are never listed;
// folders whose names match are listed like files. Sorted by name, case-blind.
QStringList listMatching(const QString& pattern);

// The wildcard rule used by listMatching, on its own for tests.
bool maskMatches(const QString& mask, const QString& name);

}  // namespace fsys
