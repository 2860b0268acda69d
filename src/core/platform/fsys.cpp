/*
 * Records why the last fsys call of each thread failed, sorting the system's error codes into the
 * few Failure kinds. It also turns backslash-joined paths into native ones and tells whether a
 * file, not a folder, is at a path.
 */
#include "platform/fsys.h"

#include "platform/filestamp.h"
#include "platform/osfile.h"

#include <QDir>

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {

namespace {
// thread_local: a failure set on one thread is never seen by lastFailure on another.
thread_local Failure lastFailureOfThread = Failure::None;
}

QString nativePath(const QString& path)
{
    QString p = path;
    // On Linux "a\b" becomes "a/b", which toNativeSeparators leaves as it is.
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

// Returns false so callers can write "return fail(x)" or "ok || fail(x)".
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
    case ENXIO:   // a FIFO without a reader, a socket, a device that is not there
        return Failure::Special;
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

QString filePath(const QString& folder, const QString& name)
{
    // Always a backslash, which nativePath later makes native.
    return folder + QLatin1Char('\\') + name;
}

bool fileExists(const QString& path)
{
    const FileStamp s = stamp(path);
    // A failed look gives exists false; a folder also counts as no file.
    return s.exists && !s.isDir;
}

}  // namespace platform
