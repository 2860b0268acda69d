// Files kept aside before a bulk run changes or deletes them: copies that
// are on the disk before the run goes on, moves that never lose a file.
#include "platform/osfile.h"

#include <QDir>

#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fsys {

using detail::fail;
using detail::failureOf;
using detail::succeed;

bool makeFolder(const QString& path)
{
    // mkpath also makes missing parent folders and succeeds on a folder already there; QDir gives
    // no reason on failure, hence Other.
    return QDir().mkpath(nativePath(path)) ? succeed() : fail(Failure::Other);
}

bool removeFolder(const QString& path)
{
    return QDir(nativePath(path)).removeRecursively() ? succeed() : fail(Failure::Other);
}

#ifdef _WIN32

namespace {
bool flushed(const std::wstring& path)
{
    // Opened for writing with no sharing so the flush covers the copy's data; the open fails while
    // another handle holds the file.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return fail(failureOf(int(GetLastError())));
    const bool ok = FlushFileBuffers(file);
    // Read before CloseHandle, which could replace the thread's last error.
    const DWORD error = GetLastError();
    CloseHandle(file);
    return ok || fail(failureOf(int(error)));
}

std::wstring keptPath(const std::wstring& from, const QString& folder)
{
    // Only the name after the last '\' or '/' is kept; with no separator npos plus one wraps to
    // zero and the whole string is the name.
    return detail::osPath(folder) + L'\\' + from.substr(from.find_last_of(L"\\/") + 1);
}

bool copyTo(const std::wstring& from, const std::wstring& target)
{
    // TRUE refuses an existing target, so a file already kept under that name is never
    // overwritten.
    if (!CopyFileW(from.c_str(), target.c_str(), TRUE))
        return fail(failureOf(int(GetLastError())));
    if (!flushed(target)) {
        // A copy not known to be on the disk is removed again.
        DeleteFileW(target.c_str());
        return false;
    }
    return succeed();
}

}  // namespace

bool moveInto(const QString& path, const QString& folder)
{
    const std::wstring os = detail::osPath(path);
    if (!detail::mayDelete(os))
        return false;
    // COPY_ALLOWED lets the move cross volumes as a copy and delete, and WRITE_THROUGH returns
    // only once that is on the disk; without REPLACE_EXISTING an existing kept name makes the move
    // fail.
    if (!MoveFileExW(os.c_str(), keptPath(os, folder).c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
        return fail(failureOf(int(GetLastError())));
    return succeed();
}

bool appendToFile(const QString& path, const QByteArray& bytes)
{
    const HANDLE file = CreateFileW(detail::osPath(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return fail(failureOf(int(GetLastError())));
    DWORD wrote = 0;
    const bool ok = WriteFile(file, bytes.constData(), DWORD(bytes.size()), &wrote, nullptr) && wrote == DWORD(bytes.size());
    const DWORD error = GetLastError();
    CloseHandle(file);
    // A write that reports success but writes fewer bytes counts as DiskFull.
    return ok ? succeed() : fail(wrote < DWORD(bytes.size()) ? Failure::DiskFull : failureOf(int(error)));
}

#else

using detail::Descriptor;

namespace {

QByteArray keptPath(const QByteArray& from, const QString& folder)
{
    return detail::osPath(folder) + '/' + from.mid(from.lastIndexOf('/') + 1);
}

bool copyTo(const QByteArray& from, const QByteArray& target)
{
    const Descriptor source{::open(from.constData(), O_RDONLY | O_CLOEXEC)};
    if (source.fd < 0)
        return fail(failureOf(errno));
    // O_EXCL fails on an existing kept name instead of overwriting it; 0600 keeps the copy to its
    // owner.
    Descriptor file{::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
    if (file.fd < 0)
        return fail(failureOf(errno));
    bool ok = true;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(source.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ok = fail(failureOf(errno));
        // Zero is end of file and a read error has already set ok false; a failed write also ends
        // the loop with ok false.
        if (got <= 0 || !(ok = detail::writeAll(file.fd, buffer, got)))
            break;
    }
    // fsync before close so the copy is on the disk before the caller unlinks the source.
    if (ok && ::fsync(file.fd) != 0)
        ok = fail(failureOf(errno));
    // The descriptor is taken out, leaving -1, so the result of close, which can report a late
    // write error, is checked here.
    const int fd = std::exchange(file.fd, -1);
    if (::close(fd) != 0 && ok)
        ok = fail(failureOf(errno));
    if (!ok) {
        ::unlink(target.constData());
        return false;
    }
    return succeed();
}

}  // namespace

bool moveInto(const QString& path, const QString& folder)
{
    const QByteArray os = detail::osPath(path);
    if (!detail::mayDelete(os))
        return false;
    const QByteArray kept = keptPath(os, folder);
    // A link first and then the unlink: never a moment without the file, and
    // never over a file already kept under that name.
    if (::link(os.constData(), kept.constData()) != 0) {
        // These errors mean no hard link is possible here (another file system, links not allowed
        // or unsupported, too many links), so a copy is made; any other error, such as an existing
        // kept name, fails.
        if (errno != EXDEV && errno != EPERM && errno != ENOTSUP && errno != EMLINK)
            return fail(failureOf(errno));
        if (!copyTo(os, kept))
            return false;
    }
    if (::unlink(os.constData()) != 0) {
        const int error = errno;
        ::unlink(kept.constData());
        return fail(failureOf(error));
    }
    return succeed();
}

bool appendToFile(const QString& path, const QByteArray& bytes)
{
    // O_APPEND puts each write at the current end of the file.
    const Descriptor file{::open(detail::osPath(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)};
    if (file.fd < 0)
        return fail(failureOf(errno));
    return detail::writeAll(file.fd, bytes.constData(), bytes.size()) && succeed();
}

#endif

}  // namespace fsys
