#include "platform/cp1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace cp1252 {

QString decode(const QByteArray& bytes)
{
    QStringDecoder decoder("windows-1252");
    return decoder.decode(bytes);
}

QByteArray encode(const QString& text, bool* ok)
{
    QStringEncoder encoder("windows-1252");
    QByteArray out = encoder.encode(text);
    if (ok)
        *ok = encoder.isValid() && !encoder.hasError();
    return out;
}

}  // namespace cp1252
