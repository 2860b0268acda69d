#pragma once
// The one way the program replaces a file's content.
#include "platform/filestamp.h"

#include <QByteArray>
#include <QString>

namespace platform {

// Writes through a temporary file in the same folder and a rename over the
// target, so the target is either the old or the new content, never torn;
// nothing replaces the target unless every byte reached the disk. The file
// keeps its owner, group, permissions, access list and extended attributes.
// A link is followed: its target changes and the link stays. Fails for an
// existing read-only file (as deleteFile tells it).
// With `expected` given, the write is of that very file: it fails with
// Failure::Changed for a target that is no longer that file, checked as the
// replace is made (a save put at the path up to then stands, and a save
// made into the file that came out after it was read is put back), and with
// Failure::Busy while that file's time is within the quiet period, as a
// server may be in the middle of writing it in pieces.
// Where the account may not give the new file to the old file's owner (or
// its access list or attributes), the write goes into the file itself
// instead, after a whole copy of the old bytes has reached the disk in the
// journal folder; that copy is put back by recoverInterruptedWrites if the
// write was cut off.
// With `keepIn` given, the old bytes are kept in that folder under the
// file's own name before the write counts as done: the very file that came
// out of the path, or a copy where the bytes are written in place. Nothing
// is replaced unless they are kept.
// With `settling`, a replace leaves its last steps to Settling::settle
// (settling.h): true then means done but for those.
class Settling;
bool writeFileAtomic(const QString& path, const QByteArray& content, const FileStamp* expected = nullptr,
                     const QString& keepIn = QString(), Settling* settling = nullptr);

}  // namespace platform
