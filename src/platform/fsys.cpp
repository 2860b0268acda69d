/*
 * Keeps the last failure per thread, maps system error codes to Failure categories, and lists
 * folder entries whose names match a wildcard mask. The failure is thread_local and set through
 * detail::fail and detail::succeed, so a caller reads lastFailure on the same thread right after
 * the call it concerns. listMatching splits the pattern at its last separator, walks the folder
 * with error codes instead of exceptions, keeps the regular files that maskMatches accepts and
 * sorts them.
 */
#include "platform/fsys.h"

#include "platform/osfile.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <filesystem>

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
    // Backslashes become '/' first so toNativeSeparators turns every separator into the
    // platform's; on Unix "a\b/c" gives "a/b/c".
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

// Only the listed codes get their own category; every other code, including zero, gives Other.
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
    // starMask is the last '*' seen and starName the name position it was last made to cover; on a
    // mismatch the star takes one more character. For "a*c" on "abcbc" the c first matches at
    // index 2, fails on the following "b", and then matches the final c with the mask used up.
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
    // Stars left at the mask's end match nothing, so "ab*" accepts "ab".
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
#ifdef _WIN32
    std::filesystem::directory_iterator it(std::filesystem::path(detail::osPath(folder)), ec);
#else
    std::filesystem::directory_iterator it(std::filesystem::path(detail::osPath(folder).toStdString()), ec);
#endif
    // An error opening or advancing ends the loop, so a missing or unreadable folder gives the
    // names gathered so far, possibly none.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        // A folder or a device named like a character file is no character
        // file; a link counts as what it leads to.
        std::error_code kind;
        if (!it->is_regular_file(kind))
            continue;
#ifdef _WIN32
        const QString name = QString::fromStdWString(it->path().filename().wstring());
#else
        const QString name = detail::fromOsName(QByteArray::fromStdString(it->path().filename().native()));
#endif
        if (maskMatches(mask, name))
            names.append(name);
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names equal but for case fall back to the exact comparison, so the order is total and
        // "A" comes before "a".
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

}  // namespace fsys
