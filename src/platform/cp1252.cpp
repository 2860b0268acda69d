#include "platform/cp1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace cp1252 {

namespace {

// Plain ASCII is the same in Windows-1252; it skips the converter, whose
// set-up costs more than reading a small file's value.
bool isAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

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
    if (isAscii(bytes))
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

}  // namespace cp1252
