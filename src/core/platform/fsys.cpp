#include "platform/fsys.h"

#include "platform/osfile.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fsys {

namespace {
thread_local Failure lastFailureOfThread = Failure::None;
}

QString nativePath(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::toNativeSeparators(p);
}

Failure lastFailure()
{
    return lastFailureOfThread;
}

void detail::setFailure(Failure failure)
{
    lastFailureOfThread = failure;
}

bool detail::fail(Failure failure)
{
    lastFailureOfThread = failure;
    return false;
}

bool detail::succeed()
{
    lastFailureOfThread = Failure::None;
    return true;
}

Failure detail::failureOf(int systemError)
{
#ifdef _WIN32
    switch (systemError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return Failure::Missing;
    case ERROR_ACCESS_DENIED:
        return Failure::Denied;
    case ERROR_WRITE_PROTECT:
        return Failure::ReadOnly;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return Failure::DiskFull;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return Failure::InUse;
    default:
        return Failure::Other;
    }
#else
    switch (systemError) {
    case ENOENT:
    case ENOTDIR:
        return Failure::Missing;
    case EISDIR:
        return Failure::NotAFile;
    case EACCES:
    case EPERM:
        return Failure::Denied;
    case EROFS:
        return Failure::ReadOnly;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Failure::DiskFull;
    case EBUSY:
    case ETXTBSY:
        return Failure::InUse;
    default:
        return Failure::Other;
    }
#endif
}

bool fileExists(const QString& path)
{
    const FileStamp s = stamp(path);
    return s.exists && !s.isDir;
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

// Bytes that sort as the name's case-folded text sorts: the name's own
// bytes, lower-cased, for the ASCII names nearly all are; UTF-8 otherwise,
// whose byte order is the order of the characters.
static std::string sortKey(const QString& name)
{
    std::string key(size_t(name.size()), '\0');
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c >= 0x80)
            return name.toCaseFolded().toStdString();
        key[size_t(i)] = char(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c);
    }
    return key;
}

QStringList listMatching(const QString& pattern)
{
    QString p = pattern;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype cut = p.lastIndexOf(QLatin1Char('/'));
    const QString folder = cut < 0 ? QStringLiteral(".") : p.left(cut + 1);
    const QString mask = cut < 0 ? p : p.mid(cut + 1);

    // "*.chr" and the like, the common masks, are a test of the name's end.
    const QStringView tail = QStringView(mask).mid(1);
    const bool endOnly = mask.startsWith(QLatin1Char('*')) && !tail.contains(QLatin1Char('*'))
        && !tail.contains(QLatin1Char('?')) && !mask.endsWith(QLatin1Char('.'));
    QStringList found = detail::fileNames(folder);
    found.removeIf([&](const QString& name) {
        return endOnly ? !name.endsWith(tail, Qt::CaseInsensitive) : !maskMatches(mask, name);
    });

    // Sorted on keys made once a name and compared as bytes: a million names
    // are compared some twenty million times.
    struct Keyed {
        std::string key;
        qsizetype name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(found.size()));
    for (qsizetype i = 0; i < found.size(); ++i)
        keyed.push_back({sortKey(found[i]), i});
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : found[a.name] < found[b.name];
    });
    QStringList names;
    names.reserve(found.size());
    for (const Keyed& k : keyed)
        names.append(std::move(found[k.name]));
    return names;
}

}  // namespace fsys
