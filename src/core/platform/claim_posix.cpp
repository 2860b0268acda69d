#include "platform/claim.h"

#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/osfile.h"
#include "platform/putback.h"
#include "platform/quietperiod.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

using detail::Descriptor;
using detail::failureOf;
using detail::setFailure;
using detail::stampAt;

namespace {

Removed result(Removed::Result how, Failure failure, const FileStamp& kept = {})
{
    setFailure(failure);
    return {how, kept};
}

bool sameInode(const FileStamp& a, const struct stat& b)
{
    return a.exists && a.device == quint64(b.st_dev) && a.file == quint64(b.st_ino);
}

// The file a row names, open: itself, or for a link the file of the same
// folder it leads to, checked through the descriptor: the file opened is the
// one the folder holds under that name. A link elsewhere is never followed.
bool openTarget(int folder, const QString& path, const QByteArray& name, bool link, Descriptor& file,
                struct stat& st)
{
    QByteArray inFolder = name;
    if (link) {
        const QByteArray folderPath = detail::folderOf(detail::osPath(path));
        const QByteArray target = detail::realPath(folderPath + '/' + name);
        if (target.isEmpty())
            return detail::fail(failureOf(errno));
        if (detail::folderOf(target) != detail::realPath(folderPath))
            return detail::fail(Failure::Outside);
        inFolder = detail::fileName(target);
    }
    file.fd = ::openat(folder, inFolder.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0)
        return detail::fail(failureOf(errno));
    return S_ISREG(st.st_mode) || detail::fail(detail::notRegular(st));
}

// Straight into the run's folder, never over a file there. Without the
// link-and-unlink of renameNoReplace's fallback, which would unlink
// whatever holds the path by then.
bool moveStraight(int from, const QByteArray& name, int to)
{
#ifdef __linux__
    return ::renameat2(from, name.constData(), to, name.constData(), RENAME_NOREPLACE) == 0;
#else
    (void)from, (void)name, (void)to;
    errno = ENOSYS;
    return false;
#endif
}

// Removes `name` of the open folder; `path` is its path, for a link and
// the fault seams.
Removed removeIn(int folder, const QString& path, const QByteArray& name, KeptFolder* keepIn,
                 const FileStamp* expected);

}  // namespace

Removed removeFile(const QString& path, KeptFolder* keepIn, const FileStamp* expected)
{
    const QByteArray os = detail::osPath(path);
    const QByteArray folderPath = detail::folderOf(os);
    const Descriptor folder{::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd < 0)
        return result(Removed::Result::Refused, failureOf(errno));
    return removeIn(folder.fd, path, detail::fileName(os), keepIn, expected);
}

Removed removeFile(const Folder& folder, const QString& name, KeptFolder* keepIn, const FileStamp* expected)
{
    if (folder.descriptor() < 0 || name.contains(QLatin1Char('/')))
        return removeFile(folder.path(name), keepIn, expected);
    if (!folder.stillAtItsPath())
        return result(Removed::Result::Refused, Failure::Missing);
    return removeIn(folder.descriptor(), folder.path(name), folder.nameOnDisk(name), keepIn, expected);
}

namespace {

Removed removeIn(int folder, const QString& path, const QByteArray& name, KeptFolder* keepIn,
                 const FileStamp* expected)
{
    using R = Removed::Result;
    // 1. The file, held: the one tested, quiet, and locked by no program
    // saving it. A link, which the first open refuses, is looked at, then
    // followed to the file of its own folder it leads to.
    Descriptor file{-1};
    struct stat held;
    struct stat atPath;
    bool link = false;
    if (!openTarget(folder, path, name, false, file, held)) {
        const Failure first = lastFailure();
        link = ::fstatat(folder, name.constData(), &atPath, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(atPath.st_mode);
        if (!link)
            return result(R::Refused, first);
        if (!openTarget(folder, path, name, true, file, held))
            return result(R::Refused, lastFailure());
    } else {
        atPath = held;
    }
    // No write bit at all is the read-only mark; it holds for an
    // administrator too, whom access checks would let write anything.
    if (!(held.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) || ::faccessat(folder, name.constData(), W_OK, 0) != 0)
        return result(R::Refused, Failure::ReadOnly);
    const FileStamp heldStamp = detail::stampOf(held);
    if (expected && !sameFile(*expected, heldStamp))
        return result(R::Changed, Failure::Changed);
    if (withinQuietPeriod(heldStamp))
        return result(R::Busy, Failure::Busy);
    if (::flock(file.fd, LOCK_SH | LOCK_NB) != 0)
        return result(errno == EWOULDBLOCK ? R::Busy : R::Refused, errno == EWOULDBLOCK ? Failure::Busy : failureOf(errno));

    const int keep = keepIn ? keepIn->descriptor() : -1;
    // A file with another name in the folder stays there under it, where a
    // save may still write into it: what is kept of it is a copy.
    const bool sharedBytes = held.st_nlink > 1;
    // 2 to 4 in one step for a file on the run folder's disk: claimed
    // straight into the run's folder, where it is kept. What was moved and
    // is not the file held comes back; a save newer still at the path keeps
    // it, and what was moved stays in the run's folder.
    if (keepIn && !link && !sharedBytes && keepIn->device() == quint64(held.st_dev)) {
        detail::beforeReplacing(path);
        if (moveStraight(folder, name, keep)) {
            detail::afterExchanging(path);
            // The name's file as it is now: the one held, with what it held then.
            const FileStamp moved = stampAt(keep, name);
            if (sameInode(moved, held) && sameFile(moved, heldStamp))
                return result(R::Removed, Failure::None, heldStamp);
            moveStraight(keep, name, folder);
            return result(R::Changed, Failure::Changed);
        }
        if (errno == EEXIST)
            return result(R::NotKept, Failure::Other);   // the run keeps a file of that name already
        if (errno == ENOENT)
            return result(R::Refused, Failure::Missing);
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return result(R::Refused, failureOf(errno));
    }

    // 2. Claimed: the path's file under a fresh name of its own, which
    // nothing else has, so the rename replaces nothing.
    const QByteArray claim = detail::sideName(name, detail::SideRole::Claim);
    if (claim.isEmpty())
        return result(R::Refused, Failure::Other);
    detail::beforeReplacing(path);
    if (::renameat(folder, name.constData(), folder, claim.constData()) != 0)
        return result(R::Refused, errno == ENOENT ? Failure::Missing : failureOf(errno));
    detail::afterExchanging(path);

    // 3. What was claimed is what was held, unchanged; else it goes back.
    const auto giveBack = [&](R how, Failure failure) {
        detail::putBack(folder, claim, name);
        return result(how, failure);
    };
    struct stat now;
    const bool claimedHeld = link ? sameInode(stampAt(folder, claim), atPath) : sameInode(stampAt(folder, claim), held);
    if (!claimedHeld || ::fstat(file.fd, &now) != 0 || !sameFile(detail::stampOf(now), heldStamp))
        return giveBack(R::Changed, Failure::Changed);

    // 4. Kept, then 5. the claim name goes. The folder is not flushed for
    // each file: a power cut may bring a deleted file back, never lose one
    // (a journaling file system keeps the renames in their order).
    if (!keepIn) {
        if (::unlinkat(folder, claim.constData(), 0) != 0)
            return giveBack(R::Refused, failureOf(errno));
        return result(R::Removed, Failure::None, heldStamp);
    }
    if (!link && !sharedBytes && keepIn->device() == quint64(held.st_dev)) {
        if (detail::renameNoReplace(folder, claim, keep, name) != 0)
            return giveBack(R::NotKept, errno == EEXIST ? Failure::Other : failureOf(errno));
        return result(R::Removed, Failure::None, stampAt(keep, name));
    }
    struct stat made;
    if (!detail::keepCopy(file.fd, keep, name, &made))
        return giveBack(R::NotKept, lastFailure());
    // A save written into the file while it was copied: the copy is not it.
    if (::fstat(file.fd, &now) != 0 || !sameFile(detail::stampOf(now), heldStamp)) {
        if (sameInode(stampAt(keep, name), made))
            ::unlinkat(keep, name.constData(), 0);
        return giveBack(R::Changed, Failure::Changed);
    }
    if (::unlinkat(folder, claim.constData(), 0) != 0) {
        const int error = errno;
        if (sameInode(stampAt(keep, name), made))
            ::unlinkat(keep, name.constData(), 0);
        return giveBack(R::Refused, failureOf(error));
    }
    return result(R::Removed, Failure::None, detail::stampOf(made));
}

}  // namespace

bool detail::mayDelete(const QByteArray& os)
{
    struct stat st;
    if (::stat(os.constData(), &st) != 0)
        return fail(failureOf(errno));
    if (S_ISDIR(st.st_mode))
        return fail(Failure::NotAFile);
    // No write bit at all is the read-only mark; it holds for an
    // administrator too, whom access checks would let write anything.
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) || ::access(os.constData(), W_OK) != 0)
        return fail(Failure::ReadOnly);
    return true;
}

bool deleteFile(const QString& path, const FileStamp* expected)
{
    return removeFile(path, nullptr, expected).result == Removed::Result::Removed;
}

}  // namespace platform
