// The files Velmora makes beside files that are not its own: new files
// locked while they are made, and whole copies that are either complete
// under their final name or not there at all.
#include "platform/fsys.h"
#include "platform/osfile.h"

#ifndef _WIN32
#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <utility>

namespace platform::detail {

#ifndef _WIN32

bool writeAll(int fd, const char* data, qint64 size)
{
    const qint64 allowance = writeAllowance();
    const qint64 allowed = allowance >= 0 ? std::min(allowance, size) : size;
    qint64 done = 0;
    while (done < allowed) {
        const ssize_t wrote = ::write(fd, data + done, size_t(allowed - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0) {
            consumeAllowance(done, true);
            return fail(failureOf(errno));
        }
        done += wrote;
    }
    consumeAllowance(done, done == size);
    return done == size || fail(Failure::DiskFull);
}

bool flush(int fd)
{
    if (flushFails()) {
        errno = EIO;
        return fail(Failure::Other);
    }
    return ::fsync(fd) == 0 || fail(failureOf(errno));
}

bool readAll(int fd, QByteArray& out)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(failureOf(errno));
        if (got == 0)
            return true;
        out.append(buffer, got);
    }
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype cut = path.lastIndexOf('/');
    return cut < 0 ? QByteArray(".") : cut == 0 ? QByteArray("/") : path.left(cut);
}

QByteArray fileName(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray realPath(const QByteArray& path)
{
    char* real = ::realpath(path.constData(), nullptr);
    if (!real)
        return {};
    QByteArray resolved(real);
    std::free(real);
    return resolved;
}

int renameNoReplace(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to)
{
#ifdef __linux__
    if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return -1;
#endif
    // A second name, then the first one goes: never over a file there.
    if (::linkat(fromFolder, from.constData(), toFolder, to.constData(), 0) != 0)
        return -1;
    ::unlinkat(fromFolder, from.constData(), 0);
    return 0;
}

bool createTemporary(int folder, const QByteArray& name, QByteArray& made, Descriptor& file)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        made = temporaryName(name);
        file.fd = ::openat(folder, made.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file.fd < 0 && errno != EEXIST)
            break;
        if (file.fd < 0)
            continue;
        beforeLockingNew(fromOsName(made));
        if (::flock(file.fd, LOCK_EX) != 0)
            return fail(failureOf(errno));
        // Another copy's start may have taken it for one left by a kill in
        // the moment before the lock: then it is gone, and another is made.
        if (stillNamed(folder, made, file.fd))
            return true;
        ::close(std::exchange(file.fd, -1));
    }
    return fail(failureOf(errno));
}

bool stillNamed(int folder, const QByteArray& name, int fd)
{
    struct stat opened;
    struct stat atName;
    return ::fstat(fd, &opened) == 0 && ::fstatat(folder, name.constData(), &atName, AT_SYMLINK_NOFOLLOW) == 0
        && opened.st_ino == atName.st_ino && opened.st_dev == atName.st_dev;
}

bool syncFolder(int folder)
{
    if (struct stat st; folderFlushWatched() && ::fstat(folder, &st) == 0)
        beforeFlushingFolder(stampOf(st));
    return ::fsync(folder) == 0 || errno == EINVAL || fail(failureOf(errno));
}

bool keepCopy(int source, int folder, const QByteArray& name, struct stat* made)
{
    struct stat st;
    if (::fstat(source, &st) != 0)
        return fail(failureOf(errno));
    QByteArray temp;
    Descriptor copy{-1};
    if (!createTemporary(folder, name, temp, copy))
        return false;
    // The failure of the step that failed, or the one already set.
    const auto abandon = [&](int error = 0) {
        if (error)
            setFailure(failureOf(error));
        ::unlinkat(folder, temp.constData(), 0);
        return false;
    };
    char buffer[64 * 1024];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(source, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return abandon(errno);
        if (got == 0)
            break;
        if (!writeAll(copy.fd, buffer, got))
            return abandon();
        at += got;
    }
    // Owner and group first: a change of owner clears the set-id bits the mode then gives back.
    if (::fchown(copy.fd, st.st_uid, st.st_gid) != 0 && errno != EPERM)
        return abandon(errno);
    // A group that could not be kept gets nothing the file's own group had:
    // the copy's group is the account's, not the server's.
    struct stat copied;
    if (::fstat(copy.fd, &copied) != 0)
        return abandon(errno);
    const mode_t mode = (st.st_mode & 07777) & (copied.st_gid == st.st_gid ? 07777 : ~mode_t(S_IRWXG | S_ISGID));
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::fchmod(copy.fd, mode) != 0 || ::futimens(copy.fd, times) != 0)
        return abandon(errno);
    if (::fsync(copy.fd) != 0 || (made && ::fstat(copy.fd, made) != 0))
        return abandon(errno);
    const int fd = std::exchange(copy.fd, -1);
    if (::close(fd) != 0)
        return abandon(errno);
    if (renameNoReplace(folder, temp, folder, name) != 0)
        return abandon(errno);
    return syncFolder(folder) && succeed();
}

#endif

}  // namespace platform::detail
