// The one way the program replaces a file (docs/write-protocol.md): a new
// file, whole on the disk, exchanged with the one at the path in one step,
// then what came out looked at; the old bytes are kept before the exchange
// and are never without a name that a lock or the name itself accounts for.
#include "platform/putback.h"
#include "platform/atomicwrite.h"
#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/quietperiod.h"
#include "platform/settling.h"
#include "platform/writeplace.h"

#include <QDateTime>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <utility>

namespace platform {

using detail::Descriptor;
using detail::fail;
using detail::failureOf;
using detail::stampAt;
using detail::succeed;

namespace {

mode_t defaultMode()
{
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

// The old file's extended attributes, its access list among them, and none
// other, on the new one. False where one cannot be set.
bool copyAttributes(int from, int to)
{
#ifdef __linux__
    const auto names = [](int fd, QByteArray& out) {
        for (;;) {
            const ssize_t size = ::flistxattr(fd, nullptr, 0);
            if (size < 0)
                return errno == ENOTSUP;   // a file system that keeps none
            if (size == 0) {   // the common case: none to copy or remove
                out.clear();
                return true;
            }
            out.resize(size);
            const ssize_t got = ::flistxattr(fd, out.data(), size_t(size));
            if (got >= 0) {
                out.truncate(got);
                return true;
            }
            if (errno != ERANGE)
                return false;
        }
    };
    QByteArray wanted;
    QByteArray had;
    if (!names(from, wanted) || !names(to, had))
        return false;
    const QList<QByteArray> keep = wanted.split('\0');
    for (const QByteArray& name : had.split('\0'))
        if (!name.isEmpty() && !keep.contains(name) && ::fremovexattr(to, name.constData()) != 0)
            return false;
    for (const QByteArray& name : keep) {
        if (name.isEmpty())
            continue;
        const ssize_t size = ::fgetxattr(from, name.constData(), nullptr, 0);
        QByteArray value(size < 0 ? 0 : size, '\0');
        if (size < 0 || ::fgetxattr(from, name.constData(), value.data(), size_t(size)) != size
            || ::fsetxattr(to, name.constData(), value.constData(), size_t(size), 0) != 0)
            return false;
    }
#else
    (void)from, (void)to;
#endif
    return true;
}

// An older kernel, or a file system without it (some network ones).
bool noExchange(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// The old file's second name in the run's folder, or a copy where a link
// cannot be made (another disk, a file the account may not link); what it
// made, to be taken back if the write does not happen.
struct Keeping {
    int folder = -1;
    QByteArray name;
    quint64 inode = 0;

    bool keep(int from, const QByteArray& fromName, int old, const struct stat& oldSt)
    {
        // A file with another name in its folder may still be written
        // through it once out of the path: it is copied, never linked.
        if (oldSt.st_nlink == 1) {
            if (::linkat(from, fromName.constData(), folder, name.constData(), 0) == 0) {
                const FileStamp linked = stampAt(folder, name);
                inode = linked.file;
                // A save renamed in between: the link is of another file.
                return (linked.device == quint64(oldSt.st_dev) && linked.file == quint64(oldSt.st_ino))
                    || undo(fail(Failure::Changed));
            }
            if (errno == EEXIST)
                return fail(Failure::Other);   // the run keeps a file of that name already
        }
        struct stat made;
        if (!detail::keepCopy(old, folder, name, &made))
            return false;
        inode = quint64(made.st_ino);
        return true;
    }
    bool undo(bool result)
    {
        if (inode && stampAt(folder, name).file == inode)
            ::unlinkat(folder, name.constData(), 0);
        inode = 0;
        return result;
    }
};

// What came out of the path no longer stands for the file read: it goes
// back, and the write fails.
bool putBackCameOut(int folder, const QByteArray& side, const QByteArray& name, quint64 ours, Keeping& kept,
                    Failure failure)
{
    // One that could not go back is a failure of its own, not a save to
    // make the change on again.
    const bool back = detail::putBack(folder, side, name, &ours).result != detail::PutBack::Result::Refused;
    return kept.undo(fail(back ? failure : Failure::Other));
}

// What came out of the path is still the file held and read: `st` is how
// it was opened.
bool cameOutIsOld(int folder, const QByteArray& side, const struct stat& st)
{
    const FileStamp cameOut = stampAt(folder, side);
    return cameOut.device == quint64(st.st_dev) && cameOut.file == quint64(st.st_ino)
        && sameFile(detail::stampOf(st), cameOut);
}

// Without an exchange: the path checked, then the new file renamed over it.
// A save landing in between is replaced, and stays in the run's folder.
bool replaceByRename(const detail::Place& place, const QByteArray& side, const FileStamp* expected, Keeping& kept)
{
    if (expected && !sameFile(*expected, stampAt(place.folder.fd, place.name))) {
        ::unlinkat(place.folder.fd, side.constData(), 0);
        return kept.undo(fail(Failure::Changed));
    }
    if (::renameat(place.folder.fd, side.constData(), place.folder.fd, place.name.constData()) != 0) {
        const int error = errno;
        ::unlinkat(place.folder.fd, side.constData(), 0);
        return kept.undo(fail(failureOf(error)));
    }
    // Made: a folder that would not flush does not undo it.
    detail::syncFolder(place.folder.fd);
    return succeed();
}

// A file made where there was none: never over one made meanwhile.
bool placeNew(const detail::Place& place, const QByteArray& temp, const FileStamp* expected)
{
    if (detail::renameNoReplace(place.folder.fd, temp, place.folder.fd, place.name) != 0) {
        const int error = errno;
        if (error != EEXIST || expected
            || ::renameat(place.folder.fd, temp.constData(), place.folder.fd, place.name.constData()) != 0) {
            ::unlinkat(place.folder.fd, temp.constData(), 0);
            return fail(error == EEXIST ? Failure::Changed : failureOf(error));
        }
    }
    // Made: a folder that would not flush does not undo it.
    detail::syncFolder(place.folder.fd);
    return succeed();
}

}  // namespace

// A replace as writeFileAtomic leaves it for the batch: the descriptors it
// held, and what its last steps need.
struct Settling::Waiting {
    Descriptor folder;
    Descriptor keepFolder;   // Keeping's folder
    Descriptor old;          // the old file, held LOCK_SH
    QByteArray side;
    QByteArray name;
    struct stat st;
    quint64 ours;
    Keeping kept;
};

bool writeFileAtomic(const QString& path, const QByteArray& content, const FileStamp* expected, const QString& keepIn,
                     Settling* settling)
{
    detail::Place place;
    if (!detail::locate(path, place))
        return false;
    struct stat st;
    const bool exists = ::fstatat(place.folder.fd, place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        return fail(failureOf(errno));
    if (exists && S_ISDIR(st.st_mode))
        return fail(Failure::NotAFile);
    if (exists && S_ISLNK(st.st_mode))
        return fail(Failure::Changed);   // made a link since it was looked up
    if (exists && !S_ISREG(st.st_mode))
        return fail(Failure::Special);
    if (exists
        && (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) || ::faccessat(place.folder.fd, place.name.constData(), W_OK, 0) != 0))
        return fail(Failure::ReadOnly);
    if (expected && !sameFile(*expected, exists ? detail::stampOf(st) : FileStamp{}))
        return fail(Failure::Changed);
    if (expected && withinQuietPeriod(*expected))
        return fail(Failure::Busy);
    Keeping kept;
    Descriptor keepFolder{-1};
    if (!keepIn.isEmpty()) {
        // The run's own folder, never a link put in its place.
        keepFolder.fd = ::open(detail::osPath(keepIn).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (keepFolder.fd < 0)
            return fail(failureOf(errno));
        kept.folder = keepFolder.fd;
        kept.name = place.keptName;
    }

    // The old file, held: locked while this writer lives, so that no start
    // of another copy takes it for one left by a kill once it is out of the
    // path; a program that holds it locked itself is saving it.
    Descriptor old{-1};
    if (exists) {
        old.fd = ::openat(place.folder.fd, place.name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (old.fd < 0 || ::fstat(old.fd, &st) != 0)
            return fail(failureOf(errno));
        if (!S_ISREG(st.st_mode))
            return fail(detail::notRegular(st));
        if (expected && !sameFile(*expected, detail::stampOf(st)))
            return fail(Failure::Changed);
        if (::flock(old.fd, LOCK_SH | LOCK_NB) != 0)
            return fail(errno == EWOULDBLOCK ? Failure::Busy : failureOf(errno));
    }

    QByteArray temp;
    Descriptor file{-1};
    if (!detail::createTemporary(place.folder.fd, place.name, temp, file)) {
        // A folder closed to this account may hold files open to it.
        const bool closedFolder = lastFailure() == Failure::Denied || lastFailure() == Failure::ReadOnly;
        return exists && closedFolder && detail::writeInPlace(place, content, expected, keepFolder.fd, path) && succeed();
    }
    const auto abandon = [&](bool) {
        ::unlinkat(place.folder.fd, temp.constData(), 0);
        return false;
    };
    if (exists) {
        // The new file takes the old one's owners, access list and attributes,
        // or the new bytes go into the old file, which has them.
        struct stat made;
        const bool ownersKept = ::fstat(file.fd, &made) == 0
            && ((made.st_uid == st.st_uid && made.st_gid == st.st_gid)
                || (!detail::ownerChangeRefused() && ::fchown(file.fd, st.st_uid, st.st_gid) == 0));
        if (!ownersKept || ::fchmod(file.fd, st.st_mode & 07777) != 0 || !copyAttributes(old.fd, file.fd)) {
            abandon(true);
            return detail::writeInPlace(place, content, expected, keepFolder.fd, path) && succeed();
        }
    } else if (::fchmod(file.fd, defaultMode()) != 0) {
        return abandon(fail(failureOf(errno)));
    }
    if (!detail::writeAll(file.fd, content.constData(), content.size()) || !detail::flush(file.fd))
        return abandon(false);
    detail::beforeReplacing(path);
    if (!exists)
        return placeNew(place, temp, expected);

    // From here the new file's name says its inode: whatever else a start
    // after a kill finds under it came out of the path.
    struct stat made;
    const QByteArray side = ::fstat(file.fd, &made) == 0
        ? detail::sideName(place.name, detail::SideRole::Exchange, quint64(made.st_ino)) : QByteArray();
    if (side.isEmpty()) {
        // A name too long to be told beside the file: written in the file
        // itself, whose record names it whole.
        abandon(true);
        return detail::writeInPlace(place, content, expected, keepFolder.fd, path) && succeed();
    }
    if (::renameat(place.folder.fd, temp.constData(), place.folder.fd, side.constData()) != 0)
        return abandon(fail(failureOf(errno)));
    temp = side;
    if (kept.folder >= 0 && !kept.keep(place.folder.fd, place.name, old.fd, st))
        return abandon(false);

    if (detail::exchangeNames(place.folder.fd, side, place.name) != 0) {
        if (noExchange(errno))
            return replaceByRename(place, side, expected, kept);
        const Failure failure = errno == ENOENT ? Failure::Changed : failureOf(errno);   // the file read is gone
        return kept.undo(abandon(fail(failure)));
    }
    detail::afterExchanging(path);
    // What came out must be the file held (and read, where a stamp was given).
    const quint64 ours = quint64(made.st_ino);
    if (!cameOutIsOld(place.folder.fd, side, st))
        return putBackCameOut(place.folder.fd, side, place.name, ours, kept, Failure::Changed);
    if (settling) {
        // The old file stays held, and its side name stays, until the batch's flush.
        settling->add(std::unique_ptr<Settling::Waiting>(new Settling::Waiting{
            Descriptor{std::exchange(place.folder.fd, -1)}, Descriptor{std::exchange(keepFolder.fd, -1)},
            Descriptor{std::exchange(old.fd, -1)}, side, place.name, st, ours, kept}));
        return succeed();
    }
    // Flushed, the exchange is on the disk; a server still writing into the
    // file it had open shows by then, and its file goes back.
    if (!detail::syncFolder(place.folder.fd))
        return putBackCameOut(place.folder.fd, side, place.name, ours, kept, lastFailure());
    if (!cameOutIsOld(place.folder.fd, side, st))
        return putBackCameOut(place.folder.fd, side, place.name, ours, kept, Failure::Changed);
    // The old file's bytes are in the run's folder, or were not to be kept.
    ::unlinkat(place.folder.fd, side.constData(), 0);
    return succeed();
}

namespace {

// A batch waits for this many replaces at most, or this long.
constexpr int kBatch = 64;
constexpr qint64 kBatchMs = 100;

}  // namespace

Settling::Settling() = default;

Settling::~Settling()
{
    settle();
}

bool Settling::due() const
{
    return size() >= kBatch || (size() > 0 && QDateTime::currentMSecsSinceEpoch() - m_oldestMs >= kBatchMs);
}

void Settling::add(std::unique_ptr<Waiting> waiting)
{
    if (m_waiting.empty())
        m_oldestMs = QDateTime::currentMSecsSinceEpoch();
    m_waiting.push_back(std::move(waiting));
}

std::vector<Failure> Settling::settle()
{
    std::vector<Failure> outcome;
    outcome.reserve(m_waiting.size());
    // One flush for each folder: a run's replaces share one.
    struct Flushed {
        dev_t device;
        ino_t inode;
        Failure failure;
    };
    std::vector<Flushed> flushed;
    for (const std::unique_ptr<Waiting>& waiting : m_waiting) {
        struct stat folder;
        Failure failure = Failure::None;
        if (::fstat(waiting->folder.fd, &folder) != 0) {
            failure = failureOf(errno);
        } else {
            const auto same = [&](const Flushed& f) { return f.device == folder.st_dev && f.inode == folder.st_ino; };
            const auto done = std::find_if(flushed.begin(), flushed.end(), same);
            if (done != flushed.end()) {
                failure = done->failure;
            } else {
                failure = detail::syncFolder(waiting->folder.fd) ? Failure::None : lastFailure();
                flushed.push_back({folder.st_dev, folder.st_ino, failure});
            }
        }
        Waiting& w = *waiting;
        w.kept.folder = w.keepFolder.fd;
        if (failure == Failure::None && !cameOutIsOld(w.folder.fd, w.side, w.st))
            failure = Failure::Changed;
        if (failure != Failure::None) {
            putBackCameOut(w.folder.fd, w.side, w.name, w.ours, w.kept, failure);
            outcome.push_back(lastFailure());
            continue;
        }
        ::unlinkat(w.folder.fd, w.side.constData(), 0);
        outcome.push_back(Failure::None);
    }
    m_waiting.clear();
    succeed();
    return outcome;
}

}  // namespace platform
