#pragma once
// INI ("profile") text read and write on bytes, with the rules that files
// written by the game server and edited by hand rely on:
// - a line ends at LF, CR or CR LF; blanks around a line, a section name,
//   a key and a value are not part of them;
// - "[name]" opens a section (the name runs to the last "]"); a line that
//   starts with ";" is a comment; "key=value" splits at the first "=";
// - names compare without regard to ASCII case; the first section of a name
//   is the only one read, and in it the first line of a key wins;
// - a value in matching double or single quotes is returned without them.
#include <QByteArray>

#include <optional>

namespace profile {

// The value, or `def` when the section or key is missing; cut to
// bufferSize - 1 bytes as a fixed caller buffer would cut it.
QByteArray read(const QByteArray& content, const QByteArray& section, const QByteArray& key,
                const QByteArray& def, int bufferSize);

// The content with the key set to the value: the first matching key line
// keeps its own spelling and only its value changes; a missing key goes
// after the last non-blank line of its section; a missing section is added
// at the end. New lines end with CR LF; every other byte stays as it was.
// Nothing (nullopt) for names or values that would break the file's lines.
std::optional<QByteArray> write(const QByteArray& content, const QByteArray& section,
                                const QByteArray& key, const QByteArray& value);

}  // namespace profile
