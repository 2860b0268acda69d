#include "platform/cp1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform::cp1252 {

namespace {

// Windows-1252 is Latin-1 but in 0x80..0x9F: text without those bytes (plain
// ASCII, accented letters) skips the converter, whose set-up costs more than
// reading a small file's value.
bool isLatin1Alike(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) <= 0x9F)
            return false;
    return true;
}

// Plain ASCII is the same in Windows-1252.
bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

}  // namespace

QString decode(const QByteArray& bytes)
{
    if (isLatin1Alike(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder("windows-1252");
    return decoder.decode(bytes);
}

QByteArray encode(const QString& text, bool* ok)
{
    if (isAscii(text)) {
        if (ok)
            *ok = true;
        return text.toLatin1();
    }
    QStringEncoder encoder("windows-1252");
    QByteArray out = encoder.encode(text);
    if (ok)
        *ok = encoder.isValid() && !encoder.hasError();
    return out;
}

}  // namespace platform::cp1252
