/*
 * Converts profile files between their bytes on disk and the forms the program works in: an
 * unmarked file is Windows-1252 and is kept as it is, while a file opening with a UTF-8 or
 * UTF-16LE mark is decoded. forReading and readFile turn a marked file into Windows-1252 bytes;
 * forWriting holds either marked body as UTF-8 with its mark, encode makes new bytes in that same
 * form, and fileBytes puts the mark back and, for UTF-16LE, the original encoding.
 */
#include "profile/markedtext.h"

#include "platform/cp1252.h"
#include "platform/readfile.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <utility>

namespace profile::markedtext {

namespace {

constexpr QByteArrayView kUtf8Mark("\xEF\xBB\xBF");
constexpr QByteArrayView kUtf16LEMark("\xFF\xFE");

QByteArrayView markBytes(Mark mark)
{
    switch (mark) {
    case Mark::Utf8:
        return kUtf8Mark;
    case Mark::Utf16LE:
        return kUtf16LEMark;
    case Mark::None:
        break;
    }
    return {};
}

// The text after the mark. A mark right after the first one is text, and
// a broken sequence, also one cut off at the end, reads as U+FFFD.
QString bodyText(const QByteArray& file, Mark mark)
{
    const QStringConverter::Encoding encoding =
        mark == Mark::Utf8 ? QStringConverter::Utf8 : QStringConverter::Utf16LE;
    // ConvertInitialBom keeps a U+FEFF at the start of the body as text instead of dropping it;
    // Stateless makes a sequence cut off at the end give U+FFFD instead of being held back.
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decoder.decode(QByteArrayView(file).sliced(markBytes(mark).size()));
}

// The Windows-1252 byte of a character, or "?". Only 0x80..0x9F differ from
// Latin-1; they are taken from the decoder the rest of the program reads with.
char cp1252Byte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // Built once, by the same decoder as the rest of the program; the index at which a character
    // is found is added to 0x80, so a character at index 3 becomes byte 0x83.
    static const QString high = [] {
        QByteArray bytes;
        for (int b = 0x80; b < 0xA0; ++b)
            bytes.append(char(b));
        return platform::cp1252::decode(bytes);
    }();
    if (c <= 0xFFFF) {
        const qsizetype at = high.indexOf(QChar(char16_t(c)));
        if (at >= 0)
            return char(0x80 + at);
    }
    return '?';
}

QByteArray toCp1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is one character and gives one "?", so an emoji's two units become a
        // single byte.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append('?');   // one character beyond the 16-bit range
            ++i;
        } else {
            out.append(cp1252Byte(c.unicode()));
        }
    }
    return out;
}

QByteArray toUtf8(const QString& text, bool* ok)
{
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QByteArray out = encoder.encode(text);
    *ok = !encoder.hasError();
    return out;
}

}  // namespace

Mark markOf(QByteArrayView file)
{
    if (file.startsWith(kUtf8Mark))
        return Mark::Utf8;
    if (file.startsWith(kUtf16LEMark))
        return Mark::Utf16LE;
    return Mark::None;
}

QByteArray forReading(QByteArray file)
{
    const Mark mark = markOf(file);
    if (mark == Mark::None)
        return file;
    return toCp1252(bodyText(file, mark));
}

bool readFile(const QString& path, QByteArray& out)
{
    if (!platform::readFile(path, out))
        return false;
    out = forReading(std::move(out));
    return true;
}

QString decode(const QByteArray& file)
{
    const Mark mark = markOf(file);
    // A marked file is decoded straight from its own encoding, never through Windows-1252, so no
    // character here turns into "?".
    return mark == Mark::None ? platform::cp1252::decode(file) : bodyText(file, mark);
}

std::optional<Editable> forWriting(QByteArray file)
{
    const Mark mark = markOf(file);
    if (mark == Mark::None)
        return Editable{mark, std::move(file)};
    const QByteArrayView body = QByteArrayView(file).sliced(markBytes(mark).size());
    if (mark == Mark::Utf8)
        return Editable{mark, body.toByteArray()};
    // A body of odd length ends in half a unit, as a mark followed by five bytes does: no Editable
    // rather than a guess.
    if (body.size() % 2 != 0)
        return std::nullopt;
    QString text(body.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(body.data() + 2 * i));
    bool whole = false;
    QByteArray bytes = toUtf8(text, &whole);
    // Where the encoder reports an error, such as for a lone surrogate, the file cannot come back
    // the same, so it is not offered for editing.
    if (!whole)
        return std::nullopt;
    return Editable{mark, std::move(bytes)};
}

QByteArray encode(Mark mark, const QString& text, bool* ok)
{
    if (mark == Mark::None)
        return platform::cp1252::encode(text, ok);
    return toUtf8(text, ok);
}

QByteArray fileBytes(Editable editable)
{
    switch (editable.mark) {
    case Mark::None:
        return std::move(editable.bytes);
    case Mark::Utf8:
        return kUtf8Mark.toByteArray() + editable.bytes;
    case Mark::Utf16LE:
        break;
    }
    // The UTF-8 held goes back to UTF-16 units, each written little-endian after the mark: "A"
    // becomes FF FE 41 00.
    const QString text = QString::fromUtf8(editable.bytes);
    QByteArray out = kUtf16LEMark.toByteArray();
    out.resize(out.size() + 2 * text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), out.data() + kUtf16LEMark.size() + 2 * i);
    return out;
}

}  // namespace profile::markedtext
