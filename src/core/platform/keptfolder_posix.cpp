// Kept folders on POSIX: reached through open descriptors, named by bytes.
#include "platform/keptfolder.h"

#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/osfile.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace platform {

using detail::fail;
using detail::failureOf;
using detail::succeed;

using detail::Descriptor;

namespace {

int openFolderAt(int parent, const QByteArray& name)
{
    return ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Each entry of an open folder but "." and "..", with what it is (a link
// is looked at, never what it leads to); the folder's position is its own.
// Only the names `looked` wants are looked at and visited.
template <typename Visit, typename Looked = bool (*)(const QByteArray&)>
bool eachEntry(int folder, Visit visit, Looked looked = [](const QByteArray&) { return true; })
{
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        return fail(failureOf(error));
    }
    while (const dirent* entry = ::readdir(dir)) {
        // Not copied unless visited: a run's folder may hold a million names.
        const QByteArray seen = QByteArray::fromRawData(entry->d_name, qsizetype(std::strlen(entry->d_name)));
        struct stat st;
        if (seen != "." && seen != ".." && looked(seen) && ::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            visit(QByteArray(entry->d_name), st);
    }
    ::closedir(dir);
    return true;
}

bool isOwnFile(const QByteArray& name, const QByteArray& lockName)
{
    return name == lockName || detail::isTemporaryName(name);
}

}  // namespace

// Made with a fixed mode whatever the umask, on a folder that is there; one
// there already must be a folder, not a link to one.
bool makeFolder(const QString& path)
{
    const QByteArray os = detail::osPath(path);
    const bool made = ::mkdir(os.constData(), 0755) == 0;
    if (!made && errno != EEXIST)
        return fail(failureOf(errno));
    const Descriptor folder{::open(os.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (folder.fd < 0)
        return fail(errno == ELOOP || errno == ENOTDIR ? Failure::NotAFile : failureOf(errno));
    return !made || ::fchmod(folder.fd, 0755) == 0 || fail(failureOf(errno));
}

QStringList foldersHolding(const QString& folder, const QString& file)
{
    QStringList names;
    const Descriptor dir{::open(detail::osPath(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (dir.fd < 0)
        return names;
    const QByteArray held = file.toUtf8();
    eachEntry(dir.fd, [&](const QByteArray& name, const struct stat& st) {
        if (!S_ISDIR(st.st_mode))
            return;
        const Descriptor inside{openFolderAt(dir.fd, name)};
        struct stat heldSt;
        if (inside.fd >= 0 && ::fstatat(inside.fd, held.constData(), &heldSt, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(heldSt.st_mode))
            names.append(detail::fromOsName(name));
    });
    return names;
}

void KeptFolder::close()
{
    unlock();
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    m_path.clear();
}

bool KeptFolder::identify()
{
    struct stat st;
    if (::fstat(m_fd, &st) != 0) {
        const int error = errno;
        ::close(std::exchange(m_fd, -1));
        errno = error;
        return false;
    }
    m_device = quint64(st.st_dev);
    m_inode = quint64(st.st_ino);
    return true;
}

bool KeptFolder::isOpen() const
{
    return m_fd >= 0;
}

KeptFolder::Made KeptFolder::make(const QString& parent, const QString& name)
{
    close();
    // respaldo itself is never reached through a link either.
    const Descriptor up{::open(detail::osPath(parent).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    const QByteArray os = name.toUtf8();
    // Never open to others: what a run folder holds is put back as it is.
    if (up.fd < 0 || ::mkdirat(up.fd, os.constData(), 0755) != 0) {
        const int error = errno;
        fail(failureOf(error));
        return error == EEXIST ? Made::Taken : Made::Failed;
    }
    // The mode is fixed, whatever the umask.
    m_fd = openFolderAt(up.fd, os);
    if (m_fd < 0 || ::fchmod(m_fd, 0755) != 0 || !identify()) {
        fail(failureOf(errno));
        return Made::Failed;
    }
    m_parent = parent;
    m_name = name;
    m_path = filePath(parent, name);
    succeed();
    return Made::Made;
}

bool KeptFolder::open(const QString& parent, const QString& name)
{
    close();
    const Descriptor up{::open(detail::osPath(parent).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    m_fd = up.fd < 0 ? -1 : openFolderAt(up.fd, name.toUtf8());
    if (m_fd < 0 || !identify())
        return fail(failureOf(errno));
    m_parent = parent;
    m_name = name;
    m_path = filePath(parent, name);
    return succeed();
}

// flock, not fcntl: a lock of the open file, so that two runs of one
// process exclude each other too.
bool KeptFolder::lock()
{
    if (m_lock >= 0)
        return succeed();
    // The holder removes the lock file as it lets go: one opened just
    // before that is locked once it is gone, while the next comer makes and
    // locks a new one. Only the file still under the name is the lock.
    for (int attempt = 0; attempt < 16; ++attempt) {
        Descriptor file{::openat(m_fd, s_lockName.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)};
        if (file.fd < 0)
            return fail(failureOf(errno));
        detail::beforeLockingNew(detail::fromOsName(s_lockName));
        if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0)
            return fail(errno == EWOULDBLOCK ? Failure::InUse : failureOf(errno));
        if (detail::stillNamed(m_fd, s_lockName, file.fd)) {
            m_lock = std::exchange(file.fd, -1);
            return succeed();
        }
    }
    return fail(Failure::InUse);
}

void KeptFolder::unlock()
{
    if (m_appending >= 0)
        ::close(std::exchange(m_appending, -1));
    if (m_lock < 0)
        return;
    ::unlinkat(m_fd, s_lockName.constData(), 0);
    ::close(std::exchange(m_lock, -1));
}

bool KeptFolder::create(const QByteArray& name, const QByteArray& bytes)
{
    const QByteArray temp = detail::temporaryName(name);
    Descriptor file{::openat(m_fd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
    if (file.fd < 0)
        return fail(failureOf(errno));
    bool ok = detail::writeAll(file.fd, bytes.constData(), bytes.size());
    if (ok && ::fsync(file.fd) != 0)
        ok = fail(failureOf(errno));
    if (ok && ::close(std::exchange(file.fd, -1)) != 0)
        ok = fail(failureOf(errno));
    if (ok && detail::renameNoReplace(m_fd, temp, m_fd, name) != 0)
        ok = fail(failureOf(errno));
    if (!ok) {
        ::unlinkat(m_fd, temp.constData(), 0);
        return false;
    }
    return detail::syncFolder(m_fd) && succeed();
}

bool KeptFolder::append(const QByteArray& name, const QByteArray& bytes)
{
    if (!intact())
        return false;
    if (m_appending >= 0 && name == m_appendingName) {
        // Still the file appended to, under its name, as this left it: a
        // record moved, replaced or written by another is no longer this
        // run's, and the run must stop rather than lose lines.
        struct stat atName;
        if (::fstatat(m_fd, name.constData(), &atName, AT_SYMLINK_NOFOLLOW) != 0
            || detail::stampOf(atName) != m_appendingStamp)
            return fail(m_broken = Failure::Changed);
    } else {
        if (m_appending >= 0)
            ::close(std::exchange(m_appending, -1));
        // Never waiting on a pipe put in the record's place.
        Descriptor file{::openat(m_fd, name.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
        struct stat st;
        if (file.fd < 0 || ::fstat(file.fd, &st) != 0)
            return fail(m_broken = failureOf(errno));
        if (!S_ISREG(st.st_mode))
            return fail(m_broken = detail::notRegular(st));
        if (m_lock < 0)   // held open only by the folder's holder: no other process writes there
            return writeLine(file.fd, st.st_size, bytes);
        m_appending = std::exchange(file.fd, -1);
        m_appendingName = name;
        m_appendingStamp = detail::stampOf(st);
    }
    struct stat after;
    if (!writeLine(m_appending, m_appendingStamp.size, bytes))
        return false;
    if (::fstat(m_appending, &after) != 0)
        return fail(m_broken = failureOf(errno));
    m_appendingStamp = detail::stampOf(after);
    return succeed();
}

// At the end of a file `size` long; a line cut short would read as a whole
// one, and is taken back.
bool KeptFolder::writeLine(int fd, qint64 size, const QByteArray& bytes)
{
    if (!detail::writeAll(fd, bytes.constData(), bytes.size())) {
        m_broken = lastFailure();
        if (::ftruncate(fd, size) != 0)
            m_broken = failureOf(errno);
        return fail(m_broken);
    }
    return succeed();
}

bool KeptFolder::stillAtItsPath()
{
    struct stat atPath;
    if (m_fd < 0 || ::lstat(detail::osPath(m_path).constData(), &atPath) != 0
        || quint64(atPath.st_dev) != m_device || quint64(atPath.st_ino) != m_inode)
        return fail(Failure::Changed);
    return succeed();
}

namespace {

// A regular file of the folder open to read, never through a link and never
// waiting on a pipe put in its place; `st` is what it is.
bool openRegular(int folder, const QByteArray& name, Descriptor& file, struct stat& st)
{
    file.fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0)
        return fail(failureOf(errno));
    return S_ISREG(st.st_mode) || fail(detail::notRegular(st));
}

}  // namespace

bool KeptFolder::read(const QByteArray& name, QByteArray& out, FileStamp* read) const
{
    Descriptor file{-1};
    struct stat st;
    struct stat after;
    out.clear();
    if (!openRegular(m_fd, name, file, st) || !detail::readAll(file.fd, out))
        return false;
    // Bytes changed while they were read are no copy of anything.
    if (::fstat(file.fd, &after) != 0 || detail::stampOf(after) != detail::stampOf(st))
        return fail(Failure::Changed);
    if (read)
        *read = detail::stampOf(st);
    return succeed();
}

bool KeptFolder::ownAndClosed() const
{
    struct stat st;
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
}

KeptFolder::Held KeptFolder::look(const QByteArray& name) const
{
    Held held;
    struct stat st;
    if (m_fd < 0 || ::fstatat(m_fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        fail(failureOf(errno));
        return held;
    }
    held.exists = true;
    held.regular = S_ISREG(st.st_mode);
    held.own = st.st_uid == ::geteuid();
    held.stamp = detail::stampOf(st);
    return held;
}

bool KeptFolder::holdsUnfinished(const QByteArray& name) const
{
    const QByteArray start = '.' + name + '.';
    bool found = false;
    eachEntry(m_fd, [&](const QByteArray& entry, const struct stat& st) {
        found = found || (S_ISREG(st.st_mode) && entry.startsWith(start) && detail::isTemporaryName(entry));
    });
    return found;
}

bool KeptFolder::copyOut(const QByteArray& name, const FileStamp& expected, const QString& folder, bool& ownersKept) const
{
    Descriptor source{-1};
    struct stat st;
    if (!openRegular(m_fd, name, source, st))
        return false;
    if (detail::stampOf(st) != expected)
        return fail(Failure::Other);
    const Descriptor into{::open(detail::osPath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (into.fd < 0)
        return fail(failureOf(errno));
    struct stat made;
    if (!detail::keepCopy(source.fd, into.fd, name, &made)) {
        struct stat there;
        return ::fstatat(into.fd, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 ? fail(Failure::Changed) : false;
    }
    ownersKept = made.st_uid == st.st_uid && made.st_gid == st.st_gid;
    return succeed();
}

bool setModifiedIfHolding(const QString& path, const QByteArray& bytes, qint64 modifiedNs)
{
    const QByteArray os = detail::osPath(path);
    Descriptor file{-1};
    struct stat st;
    QByteArray held;
    if (!openRegular(AT_FDCWD, os, file, st) || !detail::readAll(file.fd, held))
        return false;
    if (held != bytes)
        return fail(Failure::Changed);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(modifiedNs / 1000000000), long(modifiedNs % 1000000000)}};
    return ::futimens(file.fd, times) == 0 ? succeed() : fail(failureOf(errno));
}

QList<KeptFolder::Entry> KeptFolder::files(const std::function<bool(const QByteArray& name)>& looked) const
{
    QList<Entry> files;
    eachEntry(
        m_fd,
        [&](const QByteArray& name, const struct stat& st) {
            if (S_ISREG(st.st_mode) && !isOwnFile(name, s_lockName))
                files.append({name, detail::stampOf(st)});
        },
        [&](const QByteArray& name) { return !looked || looked(name); });
    return files;
}

void KeptFolder::removeTemporaries() const
{
    eachEntry(m_fd, [&](const QByteArray& name, const struct stat& st) {
        if (S_ISREG(st.st_mode) && detail::isTemporaryName(name))
            ::unlinkat(m_fd, name.constData(), 0);
    });
}

bool KeptFolder::remove()
{
    if (m_fd < 0)
        return fail(Failure::Missing);
    // Held while the files go (the lock this holds, or one made where there
    // is none), so that no run or restore takes the folder meanwhile; its
    // file goes last.
    Descriptor lock{-1};
    if (m_lock < 0) {
        lock.fd = ::openat(m_fd, s_lockName.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lock.fd < 0)
            return fail(failureOf(errno));
        // A lock file its holder removed meanwhile is no lock (see lock()).
        if (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0 || !detail::stillNamed(m_fd, s_lockName, lock.fd))
            return fail(Failure::InUse);
    }
    detail::beforeEmptying(m_path);
    QList<QByteArray> names;
    bool onlyFiles = true;
    if (!eachEntry(m_fd, [&](const QByteArray& name, const struct stat& st) {
            onlyFiles = onlyFiles && S_ISREG(st.st_mode);
            if (name != s_lockName)
                names.append(name);
        }))
        return false;
    if (!onlyFiles)
        return fail(Failure::NotAFile);
    names.append(s_lockName);
    for (const QByteArray& name : names)
        if (::unlinkat(m_fd, name.constData(), 0) != 0 && errno != ENOENT)
            return fail(failureOf(errno));
    const Descriptor up{::open(detail::osPath(m_parent).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (up.fd < 0 || ::unlinkat(up.fd, m_name.toUtf8().constData(), AT_REMOVEDIR) != 0)
        return fail(failureOf(errno));
    return succeed();
}

QString shownName(const QByteArray& name)
{
    return detail::fromOsName(name);
}

}  // namespace platform
