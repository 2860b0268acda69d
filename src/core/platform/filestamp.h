#pragma once
// What one look at a path tells of a file, and when two looks saw one file.
#include <QString>

namespace platform {

// What one look at a path tells, without opening it: cheap enough to make
// before every use of a cached file. Device and file identify the file
// itself, so that a file replaced by another of the same size and time is
// told apart (0 where the platform does not tell them so cheaply). The mode
// tells a change of permissions alone, as one that lets a file be read.
struct FileStamp {
    bool exists = false;
    bool isDir = false;
    qint64 size = -1;
    qint64 modifiedNs = 0;   // since 1970 UTC, as fine as the file system keeps it
    quint64 device = 0;
    quint64 file = 0;
    quint32 mode = 0;        // kind and permission bits; on Windows the read-only attribute
    bool operator==(const FileStamp&) const = default;
};
FileStamp stamp(const QString& path);
// Both stamps are of one file, unchanged: size and time alike, and its
// identity where both tell it. A change of permissions alone is no change.
bool sameFile(const FileStamp& a, const FileStamp& b);

}  // namespace platform
