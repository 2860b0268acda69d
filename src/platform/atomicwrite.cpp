// The one way the program changes a file. The temporary file is checked to
// hold every byte on the disk before it replaces anything: a full disk must
// leave the old file, never an empty or cut one.
#include "platform/osfile.h"

#include <QDateTime>
#include <QMutex>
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
#include <unistd.h>
#endif

namespace fsys {

using detail::fail;
using detail::failureOf;
using detail::setFailure;

namespace {

QMutex journalLock;
QString journalFolder;
std::atomic<qint64> quietMs{0};

QString randomSuffix()
{
    return QString::number(QRandomGenerator::global()->generate64(), 16);
}

// Identity is compared only where both sides know it.
bool sameFile(const FileStamp& a, const FileStamp& b)
{
    return a.exists == b.exists && a.size == b.size && a.modifiedNs == b.modifiedNs
        && (a.file == 0 || b.file == 0 || (a.device == b.device && a.file == b.file));
}

// A server that writes a file in pieces changes its time with each piece:
// a file changed within the quiet period may be between two of them.
bool tooRecent(const FileStamp& read)
{
    const qint64 quiet = quietMs;
    if (quiet <= 0 || !read.exists)
        return false;
    const qint64 sinceMs = (QDateTime::currentMSecsSinceEpoch() * 1000000 - read.modifiedNs) / 1000000;
    return sinceMs > -quiet && sinceMs < quiet;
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

void setJournalFolder(const QString& folder)
{
    const QMutexLocker lock(&journalLock);
    journalFolder = folder;
}

#ifdef _WIN32

namespace {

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
    if (expected && tooRecent(*expected))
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
    if (ok && exists && !ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        ok = fail(failureOf(int(GetLastError())));
    if (ok && !exists && !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
        ok = fail(failureOf(int(GetLastError())));
    if (!ok) {
        DeleteFileW(temp.c_str());
        return false;
    }
    setFailure(Failure::None);
    return true;
}

QStringList recoverInterruptedWrites(const QString&)
{
    return {};   // the replace keeps owners and settings here: nothing is written in place
}

#else

namespace {

constexpr char kRecordMark[] = "VELMORA-KEEP 1\n";
constexpr char kRecordPrefix[] = ".velmora-keep-";
constexpr char kUnfinished[] = ".part";

using detail::Descriptor;
using detail::writeAll;

bool syncAndClose(Descriptor& file);

}  // namespace

bool detail::writeAll(int fd, const char* data, qint64 size)
{
    const qint64 allowance = detail::writeAllowance();
    const qint64 allowed = allowance >= 0 ? std::min(allowance, size) : size;
    qint64 done = 0;
    while (done < allowed) {
        const ssize_t wrote = ::write(fd, data + done, size_t(allowed - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0) {
            detail::consumeAllowance(done, true);
            return fail(failureOf(errno));
        }
        done += wrote;
    }
    detail::consumeAllowance(done, done == size);
    return done == size || fail(Failure::DiskFull);
}

namespace {

bool syncAndClose(Descriptor& file)
{
    const bool synced = ::fsync(file.fd) == 0;
    const int syncError = errno;
    const bool closed = ::close(file.fd) == 0;
    const int closeError = errno;
    file.fd = -1;
    if (!synced)
        return fail(failureOf(syncError));
    return closed || fail(failureOf(closeError));
}

void syncFolder(const QByteArray& folder)
{
    const Descriptor dir{::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0)
        ::fsync(dir.fd);
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype cut = path.lastIndexOf('/');
    return cut < 0 ? QByteArray(".") : cut == 0 ? QByteArray("/") : path.left(cut);
}

QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// Created with no access for others, as the file it takes the place of
// may have none.
int createTemporary(const QByteArray& stem, const char* suffix, QByteArray& made)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        made = stem + randomSuffix().toLatin1() + suffix;
        const int fd = ::open(made.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

mode_t defaultMode()
{
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

QByteArray journalFor(const QByteArray& target)
{
    const QMutexLocker lock(&journalLock);
    return journalFolder.isEmpty() ? folderOf(target) : detail::osPath(journalFolder);
}

// The old bytes and the target's path, whole on the disk under their final
// name before the target is touched. A record cut off keeps its unfinished
// name and is never put back.
bool keepRecord(const QByteArray& target, const QByteArray& old, QByteArray& record)
{
    const QByteArray folder = journalFor(target);
    QByteArray unfinished;
    Descriptor file{createTemporary(folder + '/' + kRecordPrefix, kUnfinished, unfinished)};
    if (file.fd < 0)
        return fail(failureOf(errno));
    record = unfinished.chopped(qsizetype(sizeof(kUnfinished)) - 1);
    const QByteArray head = QByteArray(kRecordMark) + target + '\n';
    bool ok = writeAll(file.fd, head.constData(), head.size()) && writeAll(file.fd, old.constData(), old.size())
        && syncAndClose(file);
    if (ok && ::rename(unfinished.constData(), record.constData()) != 0)
        ok = fail(failureOf(errno));
    if (!ok) {
        ::unlink(unfinished.constData());
        return false;
    }
    syncFolder(folder);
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

bool overwrite(const QByteArray& target, const QByteArray& content)
{
    Descriptor file{::open(target.constData(), O_WRONLY | O_CLOEXEC)};
    if (file.fd < 0)
        return fail(failureOf(errno));
    return rewrite(file.fd, content) && syncAndClose(file);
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

// The temporary name is ours alone: what an exchange put there is looked at
// by it, not by the path a save may change again.
FileStamp stampAt(const QByteArray& name)
{
    struct stat st;
    return ::lstat(name.constData(), &st) == 0 ? detail::stampOf(st) : FileStamp{};
}

bool sameInode(const FileStamp& a, const FileStamp& b)
{
    return a.exists && b.exists && a.device == b.device && a.file == b.file;
}

#ifndef __linux__
constexpr unsigned RENAME_NOREPLACE = 1;
constexpr unsigned RENAME_EXCHANGE = 2;
#endif

int renameWith(const QByteArray& from, const QByteArray& to, unsigned flags)
{
#ifdef __linux__
    if (!detail::exchangeMissing())
        return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags);
#else
    (void)from, (void)to, (void)flags;
#endif
    errno = ENOSYS;
    return -1;
}

// An older kernel, or a file system without it (some network ones).
bool noExchange(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// ByRename: no exchange to be had, or none needed: the caller checks the
// target and renames. Stranded: a save could not be put back and is left
// under the temporary name, never deleted.
enum class Swap { Done, Failed, ByRename, Stranded };

// A check of the target and then a rename leave a gap in which a save put
// there would be replaced unseen. So the temporary file and the target are
// exchanged in one step, and only then is what came out of the path looked
// at: a save found there goes back. A save that lands while it does is newer
// still, and goes back in its turn.
Swap swapIfExpected(const QByteArray& temp, const QByteArray& target, const FileStamp& expected, const FileStamp& ours,
                    const QString& path)
{
    if (!expected.exists) {   // nothing was there: nothing may be replaced
        if (renameWith(temp, target, RENAME_NOREPLACE) == 0)
            return Swap::Done;
        if (noExchange(errno))
            return Swap::ByRename;
        fail(errno == EEXIST ? Failure::Changed : failureOf(errno));
        return Swap::Failed;
    }
    if (renameWith(temp, target, RENAME_EXCHANGE) != 0) {
        if (noExchange(errno))
            return Swap::ByRename;
        fail(errno == ENOENT ? Failure::Changed : failureOf(errno));   // the file read is gone
        return Swap::Failed;
    }
    detail::afterExchanging(path);
    FileStamp inTemp = stampAt(temp);
    if (sameFile(expected, inTemp)) {
        ::unlink(temp.constData());
        return Swap::Done;
    }
    // Each swap is to bring out what the one before left at the path; any
    // other file is a save that landed in between, and it goes back.
    FileStamp atTarget = ours;
    for (;;) {
        if (renameWith(temp, target, RENAME_EXCHANGE) != 0) {
            if (errno == ENOENT) {   // the path is gone: what the temporary name holds is older
                fail(Failure::Changed);
                return Swap::Failed;
            }
            fail(failureOf(errno));
            return Swap::Stranded;
        }
        const FileStamp cameOut = stampAt(temp);
        if (sameInode(cameOut, atTarget))
            break;
        atTarget = inTemp;
        inTemp = cameOut;
    }
    fail(Failure::Changed);
    return Swap::Failed;
}

// The file keeps its owner by keeping its inode: the new bytes go into it.
// One descriptor serves the check, the copy of the old bytes and the write,
// so all three are of the same file even if a save puts another at the path.
bool writeInPlace(const QByteArray& target, const QByteArray& content, const FileStamp* expected, const QString& path)
{
    Descriptor file{::open(target.constData(), O_RDWR | O_CLOEXEC)};
    if (file.fd < 0)
        return fail(failureOf(errno));
    struct stat st;
    if (::fstat(file.fd, &st) != 0)
        return fail(failureOf(errno));
    const FileStamp held = detail::stampOf(st);
    if (expected && !sameFile(*expected, held))
        return fail(Failure::Changed);
    QByteArray old;
    QByteArray record;
    if (!readAll(file.fd, old) || !keepRecord(target, old, record))
        return false;
    detail::beforeReplacing(path);
    if (!rewrite(file.fd, content)) {
        const Failure failure = lastFailure();
        // The old bytes are still at hand: the file goes back at once.
        if (rewrite(file.fd, old) && ::fsync(file.fd) == 0)
            ::unlink(record.constData());
        return fail(failure);
    }
    // A save that put another file at the path meanwhile stands: the write
    // went into the file it replaced, and is to be made again on the new one.
    const FileStamp now = stamp(path);
    const bool stillThere = now.device == held.device && now.file == held.file;
    const bool closed = syncAndClose(file);
    ::unlink(record.constData());
    if (!closed)
        return false;
    return stillThere || fail(Failure::Changed);
}

}  // namespace

bool writeFileAtomic(const QString& path, const QByteArray& content, const FileStamp* expected, const QString& keepIn)
{
    QByteArray target = detail::osPath(path);
    if (char* real = ::realpath(target.constData(), nullptr)) {
        target = real;   // through a link to the file it leads to
        std::free(real);
    }
    struct stat st;
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (!exists && errno != ENOENT)
        return fail(failureOf(errno));
    if (exists && S_ISDIR(st.st_mode))
        return fail(Failure::NotAFile);
    if (exists && (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) || ::access(target.constData(), W_OK) != 0))
        return fail(Failure::ReadOnly);
    if (expected && !sameFile(*expected, stamp(path)))
        return fail(Failure::Changed);
    if (expected && tooRecent(*expected))
        return fail(Failure::Busy);
    if (exists && !keepIn.isEmpty()) {
        const Descriptor old{::open(target.constData(), O_RDONLY | O_CLOEXEC)};
        const Descriptor folder{::open(detail::osPath(keepIn).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        if (old.fd < 0 || folder.fd < 0)
            return fail(failureOf(errno));
        if (!detail::keepCopy(old.fd, folder.fd, nameOf(detail::osPath(path))))
            return false;
    }

    QByteArray temp;
    Descriptor file{createTemporary(folderOf(target) + "/." + nameOf(target) + ".velmora-", "", temp)};
    if (file.fd < 0)
        return fail(failureOf(errno));
    const auto abandon = [&temp](bool) {
        ::unlink(temp.constData());
        return false;
    };
    struct stat made;
    if (::fstat(file.fd, &made) != 0)
        return abandon(fail(failureOf(errno)));
    if (exists) {
        const bool sameOwners = made.st_uid == st.st_uid && made.st_gid == st.st_gid;
        if (!sameOwners && (detail::ownerChangeRefused() || ::fchown(file.fd, st.st_uid, st.st_gid) != 0)) {
            abandon(true);
            if (!writeInPlace(target, content, expected, path))
                return false;
            setFailure(Failure::None);
            return true;
        }
    }
    if (::fchmod(file.fd, exists ? st.st_mode & 07777 : defaultMode()) != 0)
        return abandon(fail(failureOf(errno)));
    if (!writeAll(file.fd, content.constData(), content.size()) || !syncAndClose(file))
        return abandon(false);
    detail::beforeReplacing(path);
    const Swap swap = expected ? swapIfExpected(temp, target, *expected, detail::stampOf(made), path) : Swap::ByRename;
    if (swap == Swap::Failed)
        return abandon(false);
    if (swap == Swap::Stranded)
        return false;
    if (swap == Swap::ByRename) {
        if (expected && !sameFile(*expected, stamp(path)))
            return abandon(fail(Failure::Changed));
        if (::rename(temp.constData(), target.constData()) != 0)
            return abandon(fail(failureOf(errno)));
    }
    setFailure(Failure::None);
    return true;
}

QStringList recoverInterruptedWrites(const QString& journal)
{
    QStringList restored;
    const QByteArray folder = detail::osPath(journal);
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return restored;
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir))
        if (QByteArray name(entry->d_name); name.startsWith(kRecordPrefix))
            names.append(name);
    ::closedir(dir);
    for (const QByteArray& name : names) {
        const QByteArray record = folder + '/' + name;
        if (name.endsWith(kUnfinished)) {   // cut off before the target was touched
            ::unlink(record.constData());
            continue;
        }
        QByteArray bytes;
        if (!readFile(journal + QLatin1Char('\\') + QString::fromLatin1(name), bytes) || !bytes.startsWith(kRecordMark))
            continue;
        const qsizetype end = bytes.indexOf('\n', qsizetype(sizeof(kRecordMark)) - 1);
        if (end < 0)
            continue;
        const QByteArray target = bytes.mid(qsizetype(sizeof(kRecordMark)) - 1, end - qsizetype(sizeof(kRecordMark)) + 1);
        if (overwrite(target, bytes.mid(end + 1))) {
            ::unlink(record.constData());
            restored.append(detail::fromOsName(target));
        }
    }
    return restored;
}

#endif

}  // namespace fsys
