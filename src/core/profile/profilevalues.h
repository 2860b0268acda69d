#pragma once
// The values of a profile file, one at a time: read, and written with
// checks, in the settings, character and data files. Paths are the
// backslash-joined paths the windows build; texts are Windows-1252 on disk,
// and a file with a byte-order mark is read and written as markedtext says.
#include "platform/filestamp.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace platform {
class Settling;
}

namespace profile {

class KeySet;

// The value, or "" when the file, the section or the key is missing; at most
// 4999 characters.
QString GetVar(const QString& file, const QString& section, const QString& key);

// The same on a file's text already read.
QString GetVarIn(const QByteArray& content, const QString& section, const QString& key);

// The same on the lines of one section, header first (as SectionIndex
// gives them), the names already in the files' encoding.
QString GetVarInSection(const QByteArray& sectionLines, const QByteArray& section, const QByteArray& key);

// The bytes of that value before it is decoded: a view into the section's
// lines, for tests that need no text.
QByteArrayView GetVarBytesInSection(const QByteArray& sectionLines, const QByteArray& section, const QByteArray& key);
// The same, or nothing where the key is not there: a key with an empty
// value is told apart from a missing one.
std::optional<QByteArrayView> FindVarBytesInSection(const QByteArray& sectionLines, const QByteArray& section,
                                                    const QByteArray& key);
// Those of many keys of one section's lines at once, in the keys' order.
void GetVarsBytes(const QByteArray& sectionLines, const KeySet& keys, std::vector<QByteArrayView>& out);

// Why WriteVar or ReplaceVar wrote nothing.
enum class WriteFailure {
    None,
    File,         // reading or writing the file failed: platform::lastFailure() tells why
    Text,         // no Windows-1252 form, or a name or value that would break the lines
    KeyMissing,   // ReplaceVar only
    NotKept,      // the copy of the bytes it would replace could not be kept: platform::lastFailure() tells why
    Stopped,      // the thread writing was asked to stop while it waited out a save
};

// Sets one value and replaces the file atomically; a missing file is created.
// False when nothing could be written (unwritable file or folder, a text
// that the file's encoding cannot hold, a name or value that would break the
// lines); `why`, when given, then tells which. A marked file keeps its mark
// and encoding. A file the server saved meanwhile is changed on its new
// content; one it saved moments ago is written once the quiet period has
// passed (platform::quietPeriod), waiting here, a few times at most. On a
// worker thread, QThread::requestInterruption ends that wait: nothing is
// written, and `why` is Stopped.
bool WriteVar(const QString& file, const QString& section, const QString& key, const QString& value,
              WriteFailure* why = nullptr);

// Where ReplaceVar keeps the bytes it replaces: `folderFor` is asked right
// before each write, with the file's bytes as read, for the folder to keep
// them in (platform::writeFileAtomic's `keepIn`; empty for none), or nothing to
// write nothing (WriteFailure::NotKept). Once written, `wrote` is set,
// `replaced` is the stamp of the bytes replaced and `written` the new bytes.
struct KeptReplace {
    std::function<std::optional<QString>(const QByteArray& bytes)> folderFor;
    bool wrote = false;   // false also where the file held the value already
    platform::FileStamp replaced;
    QByteArray written;
};

// The same for a key already on a line of its own in that section of an
// existing file: it only ever changes that line, never adds a key, a section
// or a file. False, with nothing written, when the key is not there. On
// success `line`, when given, is the number (from 0) of the line it set.
// With `keeping`, the bytes replaced are kept where it says.
bool ReplaceVar(const QString& file, const QString& section, const QString& key, const QString& value,
                qsizetype* line = nullptr, WriteFailure* why = nullptr, KeptReplace* keeping = nullptr);

// A bulk run's write into a file it tested, `tested` being the stamp of the
// content the condition held on and `testedBytes`, when given, that
// content (none: read again). The value is set as WriteVar sets it, but
// no file is ever made, and nothing is written unless the file is still the
// one tested. With `keepIn`, the old bytes are kept there as
// platform::writeFileAtomic keeps them. `written`, when given, gets the file's
// new bytes once Written. With `settling`, a replace may be Written but for
// its last steps, left to that batch (platform::Settling).
enum class TestedWrite {
    Written,
    AlreadySet,   // the value was there: nothing written, nothing kept
    Changed,      // no longer the file tested: test it again
    Gone,
    Busy,         // saved moments ago: come back to it later
    Failed,       // `why` tells, and platform::lastFailure() for the file's own failure
};
TestedWrite ReplaceTestedVar(const QString& file, const platform::FileStamp& tested, const QByteArray* testedBytes,
                             const QString& section, const QString& key, const QString& value, const QString& keepIn,
                             WriteFailure* why = nullptr, QByteArray* written = nullptr,
                             platform::Settling* settling = nullptr);

}  // namespace profile
