// The system's own form of a path and of a file name, and back.
#include "platform/osfile.h"

#include "platform/cp1252.h"
#include "platform/fsys.h"

#include <QStringDecoder>

#include <algorithm>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace platform {

#ifdef _WIN32

std::wstring detail::osPath(const QString& path)
{
    return nativePath(path).toStdWString();
}

QByteArray detail::osName(const QString& name, const std::function<bool(const QByteArray& bytes)>&)
{
    return name.toUtf8();   // names are Unicode here: one form
}

#else

namespace {

bool isAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool present(const QByteArray& os)
{
    struct stat st;
    return ::lstat(os.constData(), &st) == 0;
}

}  // namespace

QByteArray detail::osName(const QString& name, const std::function<bool(const QByteArray& bytes)>& held)
{
    QByteArray utf8 = name.toUtf8();
    if (isAscii(name) || held(utf8))
        return utf8;
    // A name copied from a Windows server keeps its Windows-1252 bytes.
    bool encodable = false;
    QByteArray legacy = cp1252::encode(name, &encodable);
    return encodable && held(legacy) ? legacy : utf8;
}

QByteArray detail::osPath(const QString& path)
{
    const QString native = nativePath(path);
    if (isAscii(native))
        return native.toLatin1();
    const qsizetype cut = native.lastIndexOf(QLatin1Char('/'));
    const QByteArray folder = native.left(cut + 1).toUtf8();
    return folder + osName(native.mid(cut + 1), [&](const QByteArray& name) { return present(folder + name); });
}

QString detail::fromOsName(const QByteArray& name)
{
    // Nearly every character file's name is ASCII: no decoder for those.
    if (std::all_of(name.cbegin(), name.cend(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(name);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(name);
    return utf8.hasError() ? cp1252::decode(name) : text;
}

#endif

}  // namespace platform
