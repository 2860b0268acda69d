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
    const FileStamp s = stamp(path);
    return s.exists && !s.isDir;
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

// Greedy with one way back, to just after the last "*": a mask of many stars
// from a hand-edited extension costs mask times name steps, never an
// exponential search.
static bool wildcardMatch(QStringView mask, QStringView name)
{
    qsizetype m = 0;
    qsizetype n = 0;
    qsizetype starMask = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            starMask = m++;
            starName = n;
        } else if (m < mask.size()
                   && (mask[m] == QLatin1Char('?') || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++m;
            ++n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

bool maskMatches(const QString& mask, const QString& name)
{
    if (wildcardMatch(mask, name))
        return true;
    // Windows reads a final "." as "no extension".
    if (mask.endsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('.')))
        return wildcardMatch(QStringView(mask).chopped(1), name);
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
