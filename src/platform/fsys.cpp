#include "platform/fsys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <filesystem>

namespace fsys {

QString nativePath(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::toNativeSeparators(p);
}

bool fileExists(const QString& path)
{
    QFileInfo info(nativePath(path));
    return info.exists() && !info.isDir();
}

bool readFile(const QString& path, QByteArray& out)
{
    QFile file(nativePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    out = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// No write bit at all is the read-only mark; it holds for an administrator
// too, whom access checks would let write anything.
static bool isWritableFile(const QFileInfo& info)
{
    const auto writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.isWritable() && (info.permissions() & writeBits);
}

bool writeFileAtomic(const QString& path, const QByteArray& content)
{
    const QString native = nativePath(path);
    QFileInfo info(native);
    if (info.isDir() || (info.exists() && !isWritableFile(info)))
        return false;
    QSaveFile file(native);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool deleteFile(const QString& path)
{
    const QString native = nativePath(path);
    QFileInfo info(native);
    if (!info.exists() || info.isDir() || !isWritableFile(info))
        return false;
    return QFile::remove(native);
}

static std::filesystem::path toFsPath(const QString& path)
{
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

static QString fromFsPath(const std::filesystem::path& path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

static bool matchFrom(const QString& mask, qsizetype m, const QString& name, qsizetype n)
{
    while (m < mask.size()) {
        const QChar c = mask.at(m);
        if (c == QLatin1Char('*')) {
            for (qsizetype k = n; k <= name.size(); ++k)
                if (matchFrom(mask, m + 1, name, k))
                    return true;
            return false;
        }
        if (n >= name.size())
            return false;
        if (c != QLatin1Char('?') && c.toCaseFolded() != name.at(n).toCaseFolded())
            return false;
        ++m;
        ++n;
    }
    return n == name.size();
}

bool maskMatches(const QString& mask, const QString& name)
{
    if (matchFrom(mask, 0, name, 0))
        return true;
    // Windows reads a final "." as "no extension".
    if (mask.endsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('.')))
        return matchFrom(mask.chopped(1), 0, name, 0);
    return false;
}

QStringList listMatching(const QString& pattern)
{
    QString p = pattern;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype cut = p.lastIndexOf(QLatin1Char('/'));
    const QString folder = cut < 0 ? QStringLiteral(".") : p.left(cut + 1);
    const QString mask = cut < 0 ? p : p.mid(cut + 1);

    QStringList names;
    std::error_code ec;
    std::filesystem::directory_iterator it(toFsPath(folder), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const QString name = fromFsPath(it->path().filename());
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (maskMatches(mask, name))
            names.append(name);
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

}  // namespace fsys
