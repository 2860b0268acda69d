// The one way the program changes a file. The temporary file is checked to
// hold every byte on the disk before it replaces anything: a full disk must
// leave the old file, never an empty or cut one.
#include "platform/osfile.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <atomic>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace fsys {

using detail::fail;
using detail::failureOf;
using detail::setFailure;
using detail::succeed;

namespace {

std::atomic<qint64> quietMs{0};

// Identity is compared only where both sides know it.
bool sameFile(const FileStamp& a, const FileStamp& b)
{
    return a.exists == b.exists && a.size == b.size && a.modifiedNs == b.modifiedNs
        && (a.file == 0 || b.file == 0 || (a.device == b.device && a.file == b.file));
}

}  // namespace

void setQuietPeriod(qint64 ms)
{
    quietMs = ms;
}

qint64 quietPeriod()
{
    return quietMs;
}

// A server that writes a file in pieces changes its time with each piece:
// a file changed within the quiet period may be between two of them.
bool withinQuietPeriod(const FileStamp& stamp)
{
    const qint64 quiet = quietMs;
    if (quiet <= 0 || !stamp.exists)
        return false;
    const qint64 sinceMs = (QDateTime::currentMSecsSinceEpoch() * 1000000 - stamp.modifiedNs) / 1000000;
    return sinceMs > -quiet && sinceMs < quiet;
}

#ifdef _WIN32

namespace {

QString randomSuffix()
{
    return QString::number(QRandomGenerator::global()->generate64(), 16);
}

bool writeAll(HANDLE file, const QByteArray& content)
{
    const qint64 allowance = detail::writeAllowance();
    const qint64 size = allowance >= 0 ? std::min<qint64>(allowance, content.size()) : content.size();
    qint64 done = 0;
    while (done < size) {
        DWORD wrote = 0;
        const DWORD want = DWORD(std::min<qint64>(size - done, 1 << 30));
        if (!WriteFile(file, content.constData() + done, want, &wrote, nullptr))
            return fail(failureOf(int(GetLastError())));
        done += wrote;
    }
    detail::consumeAllowance(done, done == content.size());
    return done == content.size() || fail(Failure::DiskFull);
}

}  // namespace

bool writeFileAtomic(const QString& path, const QByteArray& content, const FileStamp* expected, const QString& keepIn)
{
    const std::wstring target = detail::osPath(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return fail(Failure::NotAFile);
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY))
        return fail(Failure::ReadOnly);
    if (expected && !sameFile(*expected, stamp(path)))
        return fail(Failure::Changed);
    if (expected && withinQuietPeriod(*expected))
        return fail(Failure::Busy);
    // The replace keeps the file's own settings by taking them over, which a
    // second name would share: a copy it is.
    if (exists && !keepIn.isEmpty()) {
        const std::wstring kept = detail::osPath(keepIn) + L'\\' + target.substr(target.find_last_of(L"\\/") + 1);
        if (!CopyFileW(target.c_str(), kept.c_str(), TRUE))
            return fail(failureOf(int(GetLastError())));
    }

    const std::wstring temp = target + L".velmora-" + randomSuffix().toStdWString();
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return fail(failureOf(int(GetLastError())));
    bool ok = writeAll(file, content);
    if (ok && !FlushFileBuffers(file))
        ok = fail(failureOf(int(GetLastError())));
    CloseHandle(file);
    detail::beforeReplacing(path);
    if (ok && expected && !sameFile(*expected, stamp(path)))
        ok = fail(Failure::Changed);
    // ReplaceFileW keeps the old file's attributes and security settings.
    if (ok && exists && !ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        const DWORD error = GetLastError();
        // The old file is gone and the new bytes are only in the temporary
        // file: it takes the path, and is never deleted.
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
            if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
                return detail::succeed();
            return fail(failureOf(int(GetLastError())));
        }
        ok = fail(expected && !sameFile(*expected, stamp(path)) ? Failure::Changed : failureOf(int(error)));
    }
    if (ok && !exists && !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();   // made meanwhile by another program
        ok = fail(error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Failure::Changed : failureOf(int(error)));
    }
    if (!ok) {
        DeleteFileW(temp.c_str());
        return false;
    }
    setFailure(Failure::None);
    return true;
}

#else

namespace {

using detail::Descriptor;
using detail::fileName;
using detail::folderOf;
using detail::writeAll;

// Exchanges past this many mean a server saving without a pause: the write
// gives up on the file rather than chase its saves for ever.
constexpr int kMostExchanges = 16;

mode_t defaultMode()
{
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

// Where a write goes: its folder, open, and the file's name there. A link
// is followed only to a file in its own folder: through a link a write
// could otherwise reach any file the account may write. Paths are resolved
// only for a link: a plain name needs no walk of its folder's path.
struct Place {
    Descriptor folder{-1};
    QByteArray folderPath;   // as given
    QByteArray name;         // of the file written
    QByteArray keptName;     // of the path given: a link's own name

    // The file's path with no link in it, as a record names it.
    QByteArray realFile() const { return detail::realPath(folderPath) + '/' + name; }
};

bool locate(const QString& path, Place& place)
{
    const QByteArray os = detail::osPath(path);
    place.keptName = fileName(os);
    place.name = place.keptName;
    place.folderPath = folderOf(os);
    place.folder.fd = ::open(place.folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (place.folder.fd < 0)
        return fail(failureOf(errno));
    struct stat st;
    if (::fstatat(place.folder.fd, place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
        return true;
    const QByteArray target = detail::realPath(os);
    if (target.isEmpty())
        return fail(failureOf(errno));
    if (folderOf(target) != detail::realPath(place.folderPath))
        return fail(Failure::Outside);
    place.name = fileName(target);
    return true;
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

// The temporary name is ours alone: what an exchange put there is looked at
// by it, not by the path a save may change again.
FileStamp stampAt(int folder, const QByteArray& name)
{
    struct stat st;
    return ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? detail::stampOf(st) : FileStamp{};
}

bool sameInode(const FileStamp& a, const FileStamp& b)
{
    return a.exists && b.exists && a.device == b.device && a.file == b.file;
}

#ifndef __linux__
constexpr unsigned RENAME_NOREPLACE = 1;
constexpr unsigned RENAME_EXCHANGE = 2;
#endif

int renameWith(int folder, const QByteArray& from, const QByteArray& to, unsigned flags)
{
#ifdef __linux__
    if (!detail::exchangeMissing())
        return ::renameat2(folder, from.constData(), folder, to.constData(), flags);
#else
    (void)folder, (void)from, (void)to, (void)flags;
#endif
    errno = ENOSYS;
    return -1;
}

// An older kernel, or a file system without it (some network ones).
bool noExchange(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// A save that cannot be put back at the path gets a name that says what it
// is, which nothing of Velmora's ever deletes; it stays in the folder.
void setAsideSave(int folder, const QByteArray& temp, const QByteArray& name)
{
    const QByteArray aside = name + ".guardado-"
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss")).toLatin1();
    renameWith(folder, temp, aside, RENAME_NOREPLACE);
}

// ByRename: no exchange to be had, or none needed: the caller checks the
// target and renames. Stranded: a save could not be put back and was set
// aside (setAsideSave), never deleted.
enum class Swap { Done, Failed, ByRename, Stranded };

// A check of the target and then a rename leave a gap in which a save put
// there would be replaced unseen. So the temporary file and the target are
// exchanged in one step, and only then is what came out of the path looked
// at: a save found there goes back. A save that lands while it does is newer
// still, and goes back in its turn.
Swap swapIfExpected(int folder, const QByteArray& temp, const QByteArray& name, const FileStamp& expected,
                    const FileStamp& ours, const QString& path)
{
    if (!expected.exists) {   // nothing was there: nothing may be replaced
        if (renameWith(folder, temp, name, RENAME_NOREPLACE) == 0)
            return Swap::Done;
        if (noExchange(errno))
            return Swap::ByRename;
        fail(errno == EEXIST ? Failure::Changed : failureOf(errno));
        return Swap::Failed;
    }
    if (renameWith(folder, temp, name, RENAME_EXCHANGE) != 0) {
        if (noExchange(errno))
            return Swap::ByRename;
        fail(errno == ENOENT ? Failure::Changed : failureOf(errno));   // the file read is gone
        return Swap::Failed;
    }
    detail::afterExchanging(path);
    FileStamp inTemp = stampAt(folder, temp);
    if (sameFile(expected, inTemp))
        return Swap::Done;
    // Each swap is to bring out what the one before left at the path; any
    // other file is a save that landed in between, and it goes back.
    FileStamp atTarget = ours;
    for (int swaps = 0; swaps < kMostExchanges; ++swaps) {
        if (renameWith(folder, temp, name, RENAME_EXCHANGE) != 0) {
            if (errno == ENOENT) {   // the path is gone: what the temporary name holds is older
                fail(Failure::Changed);
                return Swap::Failed;
            }
            fail(failureOf(errno));
            setAsideSave(folder, temp, name);
            return Swap::Stranded;
        }
        const FileStamp cameOut = stampAt(folder, temp);
        if (sameInode(cameOut, atTarget)) {
            fail(Failure::Changed);
            return Swap::Failed;
        }
        atTarget = inTemp;
        inTemp = cameOut;
    }
    fail(Failure::Changed);
    setAsideSave(folder, temp, name);
    return Swap::Stranded;
}

// The file that came out of the path, now under the temporary name: kept
// (moved into the folder where both are on one disk, else copied), or gone.
// Between the two, the swap is flushed and the old file looked at once more:
// a server still writing into the file it had open shows by then, and its
// file goes back to the path. One flush of the folder takes the rename into
// the keeping folder to the disk with it, on a journaling file system.
bool settle(int folder, const QByteArray& temp, const QByteArray& name, int keepFolder, const QByteArray& keptName,
            const FileStamp& expected, const FileStamp& ours)
{
    int oldFolder = folder;
    QByteArray oldName = temp;
    if (keepFolder >= 0 && detail::renameNoReplace(folder, temp, keepFolder, keptName) == 0) {
        oldFolder = keepFolder;
        oldName = keptName;
    }
    const auto putBack = [&](Failure failure) {
#ifdef __linux__
        if (::renameat2(oldFolder, oldName.constData(), folder, name.constData(), RENAME_EXCHANGE) == 0
            && sameInode(stampAt(oldFolder, oldName), ours))
            ::unlinkat(oldFolder, oldName.constData(), 0);
#endif
        return fail(failure);
    };
    if (!detail::syncFolder(folder))
        return putBack(lastFailure());
    if (!sameFile(expected, stampAt(oldFolder, oldName)))
        return putBack(Failure::Changed);
    if (keepFolder >= 0 && oldFolder != keepFolder) {
        const Descriptor old{::openat(folder, temp.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
        if (old.fd < 0 || !detail::keepCopy(old.fd, keepFolder, keptName))
            return putBack(old.fd < 0 ? failureOf(errno) : lastFailure());
    }
    if (oldFolder == folder)
        ::unlinkat(folder, temp.constData(), 0);
    return true;
}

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
        return fail(Failure::NotAFile);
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

}  // namespace

bool writeFileAtomic(const QString& path, const QByteArray& content, const FileStamp* expected, const QString& keepIn)
{
    Place place;
    if (!locate(path, place))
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
        return fail(Failure::NotAFile);
    if (exists
        && (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) || ::faccessat(place.folder.fd, place.name.constData(), W_OK, 0) != 0))
        return fail(Failure::ReadOnly);
    if (expected && !sameFile(*expected, exists ? detail::stampOf(st) : FileStamp{}))
        return fail(Failure::Changed);
    if (expected && withinQuietPeriod(*expected))
        return fail(Failure::Busy);
    Descriptor keepFolder{-1};
    if (!keepIn.isEmpty()) {
        // The run's own folder, never a link put in its place.
        keepFolder.fd = ::open(detail::osPath(keepIn).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (keepFolder.fd < 0)
            return fail(failureOf(errno));
    }

    QByteArray temp;
    Descriptor file{-1};
    if (!detail::createTemporary(place.folder.fd, place.name, temp, file)) {
        // A folder closed to this account may hold files open to it.
        const bool closedFolder = lastFailure() == Failure::Denied || lastFailure() == Failure::ReadOnly;
        return exists && closedFolder && writeInPlace(place, content, expected, keepFolder.fd, path) && succeed();
    }
    const auto abandon = [&](bool) {
        ::unlinkat(place.folder.fd, temp.constData(), 0);
        return false;
    };
    if (exists) {
        // The new file takes the old one's owners, access list and attributes,
        // or the new bytes go into the old file, which has them.
        const Descriptor old{::openat(place.folder.fd, place.name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
        struct stat made;
        const bool opened = old.fd >= 0 && ::fstat(old.fd, &st) == 0 && ::fstat(file.fd, &made) == 0;
        const bool ownersKept = opened
            && ((made.st_uid == st.st_uid && made.st_gid == st.st_gid)
                || (!detail::ownerChangeRefused() && ::fchown(file.fd, st.st_uid, st.st_gid) == 0));
        if (!ownersKept || ::fchmod(file.fd, st.st_mode & 07777) != 0 || !copyAttributes(old.fd, file.fd)) {
            abandon(true);
            return writeInPlace(place, content, expected, keepFolder.fd, path) && succeed();
        }
    } else if (::fchmod(file.fd, defaultMode()) != 0) {
        return abandon(fail(failureOf(errno)));
    }
    if (!writeAll(file.fd, content.constData(), content.size()) || !detail::flush(file.fd))
        return abandon(false);
    struct stat made;
    ::fstat(file.fd, &made);
    detail::beforeReplacing(path);
    const Swap swap = expected ? swapIfExpected(place.folder.fd, temp, place.name, *expected, detail::stampOf(made), path)
                               : Swap::ByRename;
    if (swap == Swap::Failed)
        return abandon(false);
    if (swap == Swap::Stranded)
        return false;
    if (swap == Swap::ByRename) {
        if (expected && !sameFile(*expected, stampAt(place.folder.fd, place.name)))
            return abandon(fail(Failure::Changed));
        // Without an exchange the old file is kept before it is replaced: a
        // second name on one file system, else a copy.
        const bool keeping = exists && keepFolder.fd >= 0;
        if (keeping && ::linkat(place.folder.fd, place.name.constData(), keepFolder.fd, place.keptName.constData(), 0) != 0) {
            if (errno != EXDEV)
                return abandon(fail(failureOf(errno)));
            const Descriptor old{::openat(place.folder.fd, place.name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
            if (old.fd < 0)
                return abandon(fail(failureOf(errno)));
            if (!detail::keepCopy(old.fd, keepFolder.fd, place.keptName))
                return abandon(false);
        }
        if (::renameat(place.folder.fd, temp.constData(), place.folder.fd, place.name.constData()) != 0) {
            const int error = errno;
            if (keeping)
                ::unlinkat(keepFolder.fd, place.keptName.constData(), 0);
            return abandon(fail(failureOf(error)));
        }
        if (keeping && !detail::syncFolder(keepFolder.fd))
            return false;
    } else if (exists && expected && expected->exists) {
        if (!settle(place.folder.fd, temp, place.name, keepFolder.fd, place.keptName, *expected, detail::stampOf(made)))
            return false;
        return succeed();
    }
    // The rename is on the disk before the write counts as done.
    if (!detail::syncFolder(place.folder.fd))
        return false;
    return succeed();
}

#endif

}  // namespace fsys
