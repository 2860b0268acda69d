#pragma once
// A profile file's text as the profile layer reads and writes it. Files are
// Windows-1252 bytes; a file that today's editors saved with a byte-order
// mark is read the way the platform's profile functions read it: the mark is
// no part of the first line and the text is taken in Windows-1252. A mark is
// one only at the very start of a file.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace profile::markedtext {

enum class Mark { None, Utf8, Utf16LE };   // none, EF BB BF, FF FE

Mark markOf(QByteArrayView file);

// The Windows-1252 bytes of a file: one without a mark is given back as it
// is, not copied; a marked one without its mark, each character that has no
// Windows-1252 byte (and each broken sequence) as "?".
QByteArray forReading(QByteArray file);

// platform::readFile, then forReading: how every profile file is read.
bool readFile(const QString& path, QByteArray& out);

// The whole text for display: a marked file in its own encoding, without
// the mark; one without a mark from Windows-1252.
QString decode(const QByteArray& file);

// A file in the form the byte-level profile write changes: one without a
// mark as its bytes; a marked one as its text after the mark in UTF-8, so
// that the write keeps every byte it does not change in either encoding.
struct Editable {
    Mark mark = Mark::None;
    QByteArray bytes;
};

// Nothing for a UTF-16LE file that is no whole UTF-16 text (an odd byte, a
// lone surrogate): its bytes could not all come back as they were.
std::optional<Editable> forWriting(QByteArray file);

// A text in the encoding of an Editable's bytes (Windows-1252 for no mark,
// UTF-8 for a mark); *ok is false when a character cannot be held.
QByteArray encode(Mark mark, const QString& text, bool* ok);

// The file's bytes for an Editable: its mark, then its text in the encoding
// of that mark. A file without a mark is given back as it is, not copied.
QByteArray fileBytes(Editable editable);

}  // namespace profile::markedtext
