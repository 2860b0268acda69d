// A write into the file itself: the file keeps its owner by keeping its
// inode. Its record lets a start after a kill put the old bytes back.
#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/quietperiod.h"
#include "platform/writeplace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

namespace {

// The content in place of the file's bytes, through a descriptor open on
// it; not yet flushed.
bool rewrite(int fd, const QByteArray& content)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return fail(failureOf(errno));
    if (!writeAll(fd, content.constData(), content.size()))
        return false;
    return ::ftruncate(fd, off_t(content.size())) == 0 || fail(failureOf(errno));
}

}  // namespace

// The file keeps its owner by keeping its inode: the new bytes go into it.
// One descriptor serves the check, the copy of the old bytes and the write,
// so all three are of the same file even if a save puts another at the path.
bool writeInPlace(const Place& place, const QByteArray& content, const FileStamp* expected, int keepFolder,
                  const QString& path)
{
    Descriptor file{::openat(place.folder.fd, place.name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    struct stat st;
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0)
        return fail(failureOf(errno));
    if (!S_ISREG(st.st_mode))
        return fail(detail::notRegular(st));
    const FileStamp held = detail::stampOf(st);
    if (expected && !sameFile(*expected, held))
        return fail(Failure::Changed);
    if (expected && withinQuietPeriod(held))
        return fail(Failure::Busy);
    QByteArray old;
    if (::lseek(file.fd, 0, SEEK_SET) != 0 || !detail::readAll(file.fd, old))
        return false;
    struct stat keptCopy {};
    if (keepFolder >= 0 && !detail::keepCopy(file.fd, keepFolder, place.keptName, &keptCopy))
        return false;
    // A copy kept for a write that did not happen would be put back by a restore.
    const auto unkeep = [&](bool result) {
        struct stat atName;
        if (keepFolder >= 0 && ::fstatat(keepFolder, place.keptName.constData(), &atName, AT_SYMLINK_NOFOLLOW) == 0
            && atName.st_ino == keptCopy.st_ino && atName.st_dev == keptCopy.st_dev)
            ::unlinkat(keepFolder, place.keptName.constData(), 0);
        return result;
    };
    detail::WriteRecord record;
    if (!record.open(place.realFile(), st, old, content))
        return unkeep(false);
    detail::beforeReplacing(path);
    // A save begun meanwhile shows in the file's time.
    if (::fstat(file.fd, &st) != 0 || detail::stampOf(st) != held) {
        record.drop();
        return unkeep(fail(Failure::Changed));
    }
    if (!rewrite(file.fd, content) || !detail::flush(file.fd)) {
        const Failure failure = lastFailure();
        // The old bytes are still at hand: the file goes back at once, or
        // the record stays for the next start to put them back.
        if (rewrite(file.fd, old) && detail::flush(file.fd))
            record.drop();
        return unkeep(fail(failure));
    }
    // A save that put another file at the path meanwhile stands: the write
    // went into the file it replaced, and is to be made again on the new one.
    const FileStamp now = stampAt(place.folder.fd, place.name);
    const bool stillThere = now.device == held.device && now.file == held.file;
    // A record left behind would undo this write at the next start.
    if (!record.drop())
        return unkeep(fail(Failure::NoJournal));
    return stillThere || unkeep(fail(Failure::Changed));
}

}  // namespace platform::detail
