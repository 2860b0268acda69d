// Deleting a file a bulk run keeps: moved into the run's folder, or copied
// there and then deleted, only while it is the file tested.
#include "platform/claim.h"

#include "platform/osfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fsys {

using detail::Descriptor;
using detail::failureOf;
using detail::setFailure;

namespace {

// A save that could not go back to its path keeps this mark after its name.
const QString kDisplacedMark = QStringLiteral(".reemplazado");
constexpr int kMostDisplaced = 100;

QString displacedName(const QString& name, int n)
{
    return name + kDisplacedMark + (n > 1 ? QLatin1Char('-') + QString::number(n) : QString());
}

QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

bool sameInode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

namespace {

// The file moved into the folder as `name` is not the one expected: it goes
// back to `os`, never over a save made there since; failing that it stays,
// under a name of its own.
void putBack(int fd, const QByteArray& name, const QByteArray& os, Moved& moved)
{
    if (detail::renameNoReplace(fd, name, AT_FDCWD, os) == 0)
        return;
    for (int n = 1; n <= kMostDisplaced; ++n) {
        const QByteArray displaced = displacedName(detail::fromOsName(name), n).toUtf8();
        if (detail::renameNoReplace(fd, name, fd, displaced) == 0) {
            moved.displaced = detail::fromOsName(displaced);
            return;
        }
        if (errno != EEXIST)
            break;
    }
    moved.displaced = detail::fromOsName(name);
}

}  // namespace

Moved moveInto(const QString& path, KeptFolder& folder, const FileStamp* expected)
{
    Moved moved;
    const auto result = [&](Moved::Result how, Failure failure) {
        moved.result = how;
        setFailure(failure);
        return moved;
    };
    const QByteArray os = detail::osPath(path);
    const QByteArray name = nameOf(os);
    struct stat atPath;
    if (!detail::mayDelete(os))
        return result(Moved::Result::Refused, lastFailure());
    if (::lstat(os.constData(), &atPath) != 0)
        return result(Moved::Result::Refused, failureOf(errno));
    const int fd = folder.descriptor();
    struct stat folderSt;
    if (::fstat(fd, &folderSt) != 0)
        return result(Moved::Result::NotKept, failureOf(errno));

    if (!S_ISLNK(atPath.st_mode) && atPath.st_dev == folderSt.st_dev) {
        // One rename: what leaves the path is what the folder keeps.
        detail::beforeReplacing(path);
        bool renamed = false;
        int error = ENOSYS;
#ifdef __linux__
        renamed = ::renameat2(AT_FDCWD, os.constData(), fd, name.constData(), RENAME_NOREPLACE) == 0;
        error = errno;
#endif
        bool linked = false;
        if (!renamed && (error == EINVAL || error == ENOSYS || error == ENOTSUP)) {
            linked = ::linkat(AT_FDCWD, os.constData(), fd, name.constData(), 0) == 0;
            error = errno;
        }
        if (renamed || linked) {
            detail::afterExchanging(path);
            struct stat kept;
            if (::fstatat(fd, name.constData(), &kept, AT_SYMLINK_NOFOLLOW) != 0)
                return result(Moved::Result::NotKept, failureOf(errno));
            moved.kept = detail::stampOf(kept);
            const bool tested = !expected || moved.kept == *expected;
            if (linked) {   // the path must still be the file linked, right before it goes
                struct stat now;
                if (!tested || ::lstat(os.constData(), &now) != 0 || !sameInode(now, kept)) {
                    ::unlinkat(fd, name.constData(), 0);
                    return result(Moved::Result::Changed, Failure::Changed);
                }
                if (::unlink(os.constData()) != 0) {
                    error = errno;
                    ::unlinkat(fd, name.constData(), 0);
                    return result(Moved::Result::Refused, failureOf(error));
                }
            } else if (!tested) {
                putBack(fd, name, os, moved);
                return result(Moved::Result::Changed, Failure::Changed);
            }
            return result(Moved::Result::Moved, Failure::None);
        }
        if (error == ENOENT)
            return result(Moved::Result::Refused, Failure::Missing);
        if (error == EEXIST)   // a file of that name is kept already
            return result(Moved::Result::NotKept, Failure::Other);
        // Another file system after all (a mount of the same one), or a
        // refusal of either folder: a copy tells which, as it fails only
        // where the keeping does.
    }

    // A copy, then the file goes. A link goes, and the folder keeps a copy
    // of the file it led to.
    const Descriptor source{::open(os.constData(), O_RDONLY | O_CLOEXEC)};
    struct stat held;
    if (source.fd < 0 || ::fstat(source.fd, &held) != 0)
        return result(Moved::Result::Refused, failureOf(errno));
    if (!S_ISREG(held.st_mode))
        return result(Moved::Result::Refused, Failure::NotAFile);
    if (expected && detail::stampOf(held) != *expected)
        return result(Moved::Result::Changed, Failure::Changed);
    if (!detail::keepCopy(source.fd, fd, name))
        return result(Moved::Result::NotKept, lastFailure());
    detail::beforeReplacing(path);
    // Only the file copied, unchanged, is deleted: a save written into it or
    // put at the path meanwhile stays, and so does nothing of it here.
    struct stat after;
    struct stat now;
    const bool unchanged = ::fstat(source.fd, &after) == 0 && detail::stampOf(after) == detail::stampOf(held)
                        && ::lstat(os.constData(), &now) == 0
                        && sameInode(now, S_ISLNK(atPath.st_mode) ? atPath : held);
    const bool deleted = unchanged && ::unlink(os.constData()) == 0;
    const int error = errno;
    if (!deleted) {
        ::unlinkat(fd, name.constData(), 0);
        return result(unchanged ? Moved::Result::Refused : Moved::Result::Changed,
                      unchanged ? failureOf(error) : Failure::Changed);
    }
    struct stat kept;
    if (::fstatat(fd, name.constData(), &kept, AT_SYMLINK_NOFOLLOW) == 0)
        moved.kept = detail::stampOf(kept);
    return result(Moved::Result::Moved, Failure::None);
}
}  // namespace fsys
