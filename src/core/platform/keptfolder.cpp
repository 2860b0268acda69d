// Folders that keep files before a bulk run changes or deletes them: copies
// whole under their name or not there, and folders that a run holds locked
// and that are emptied by name, never through a link.
#include "platform/keptfolder.h"

#include "platform/osfile.h"

#include <QDir>

#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fsys {

using detail::fail;
using detail::failureOf;
using detail::setFailure;
using detail::succeed;

namespace {

const QString kLockName = QStringLiteral(".velmora-lock");

}  // namespace

bool makeFolder(const QString& path)
{
    return QDir().mkpath(nativePath(path)) ? succeed() : fail(Failure::Other);
}

bool mayRemove(const QString& path)
{
    return detail::mayDelete(detail::osPath(path));
}

KeptFolder::~KeptFolder()
{
    close();
}

bool KeptFolder::intact() const
{
    return m_broken == Failure::None || fail(m_broken);
}

void KeptFolder::discard()
{
    const Failure failure = lastFailure();
    unlock();
    remove();
    close();
    setFailure(failure);
}

#ifdef _WIN32

namespace {

std::wstring inFolder(const QString& folder, const QString& name)
{
    return detail::osPath(filePath(folder, name));
}

bool isPlainFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
        && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool isPlainFile(DWORD attributes)
{
    return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

// Each entry of a folder but "." and "..", with its attributes.
template <typename Visit>
void eachEntry(const QString& folder, Visit visit)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((detail::osPath(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const QString name = QString::fromWCharArray(found.cFileName);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            visit(name, found);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

FileStamp stampOf(const WIN32_FIND_DATAW& found)
{
    const quint64 ticks = (quint64(found.ftLastWriteTime.dwHighDateTime) << 32) | found.ftLastWriteTime.dwLowDateTime;
    constexpr qint64 k1601To1970 = 116444736000000000LL;
    return {true, false, qint64((quint64(found.nFileSizeHigh) << 32) | found.nFileSizeLow),
            (qint64(ticks) - k1601To1970) * 100};
}

bool isTemporary(const QString& name)
{
    return detail::isTemporaryName(name.toUtf8());
}

}  // namespace

QStringList foldersHolding(const QString& folder, const QString& file)
{
    QStringList names;
    eachEntry(folder, [&](const QString& name, const WIN32_FIND_DATAW& found) {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            const DWORD held = GetFileAttributesW(inFolder(filePath(folder, name), file).c_str());
            if (held != INVALID_FILE_ATTRIBUTES && isPlainFile(held))
                names.append(name);
        }
    });
    return names;
}

void KeptFolder::close()
{
    unlock();
    m_path.clear();
}

bool KeptFolder::isOpen() const
{
    return !m_path.isEmpty();
}

KeptFolder::Made KeptFolder::make(const QString& parent, const QString& name)
{
    close();
    if (!CreateDirectoryW(inFolder(parent, name).c_str(), nullptr)) {
        const DWORD error = GetLastError();
        fail(failureOf(int(error)));
        return error == ERROR_ALREADY_EXISTS ? Made::Taken : Made::Failed;
    }
    m_parent = parent;
    m_name = name;
    m_path = filePath(parent, name);
    return Made::Made;
}

bool KeptFolder::open(const QString& parent, const QString& name)
{
    close();
    if (!isPlainFolder(inFolder(parent, name)))
        return fail(Failure::NotAFile);
    m_parent = parent;
    m_name = name;
    m_path = filePath(parent, name);
    return succeed();
}

bool KeptFolder::lock()
{
    if (m_lock)
        return succeed();
    const HANDLE file = CreateFileW(inFolder(m_path, kLockName).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return fail(GetLastError() == ERROR_SHARING_VIOLATION ? Failure::InUse : failureOf(int(GetLastError())));
    m_lock = file;
    return succeed();
}

void KeptFolder::unlock()
{
    if (!m_lock)
        return;
    CloseHandle(HANDLE(std::exchange(m_lock, nullptr)));
    DeleteFileW(inFolder(m_path, kLockName).c_str());
}

bool KeptFolder::create(const QString& name, const QByteArray& bytes)
{
    const std::wstring temp = inFolder(m_path, QString::fromUtf8(detail::temporaryName(name.toUtf8())));
    const HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return fail(failureOf(int(GetLastError())));
    DWORD wrote = 0;
    bool ok = WriteFile(file, bytes.constData(), DWORD(bytes.size()), &wrote, nullptr) && wrote == DWORD(bytes.size())
           && FlushFileBuffers(file);
    CloseHandle(file);
    // Without MOVEFILE_REPLACE_EXISTING: never over a file there.
    ok = ok && MoveFileExW(temp.c_str(), inFolder(m_path, name).c_str(), MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        const Failure failure = wrote < DWORD(bytes.size()) ? Failure::DiskFull : failureOf(int(GetLastError()));
        DeleteFileW(temp.c_str());
        return fail(failure);
    }
    return succeed();
}

bool KeptFolder::append(const QString& name, const QByteArray& bytes)
{
    if (!intact())
        return false;
    const HANDLE file = CreateFileW(inFolder(m_path, name).c_str(), FILE_APPEND_DATA | GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return fail(m_broken = failureOf(int(GetLastError())));
    LARGE_INTEGER before;
    GetFileSizeEx(file, &before);
    DWORD wrote = 0;
    const bool ok = WriteFile(file, bytes.constData(), DWORD(bytes.size()), &wrote, nullptr) && wrote == DWORD(bytes.size());
    const DWORD error = GetLastError();
    if (!ok) {   // the lines before it stay whole
        SetFilePointerEx(file, before, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
    }
    CloseHandle(file);
    return ok ? succeed() : fail(m_broken = wrote < DWORD(bytes.size()) ? Failure::DiskFull : failureOf(int(error)));
}

bool KeptFolder::read(const QString& name, QByteArray& out, FileStamp* read) const
{
    const DWORD attributes = GetFileAttributesW(inFolder(m_path, name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !isPlainFile(attributes))
        return fail(Failure::NotAFile);
    return readFile(filePath(m_path, name), out, read);
}

bool KeptFolder::ownAndClosed() const
{
    return isOpen();   // owners are not told apart here
}

KeptFolder::Held KeptFolder::look(const QString& name) const
{
    Held held;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(inFolder(m_path, name).c_str(), GetFileExInfoStandard, &data)) {
        fail(failureOf(int(GetLastError())));
        return held;
    }
    held.exists = true;
    held.regular = isPlainFile(data.dwFileAttributes);
    held.own = true;   // owners are not told apart here
    held.stamp = stamp(filePath(m_path, name));
    return held;
}

bool KeptFolder::holdsUnfinished(const QString& name) const
{
    const QString start = QLatin1Char('.') + name + QLatin1Char('.');
    bool found = false;
    eachEntry(m_path, [&](const QString& entry, const WIN32_FIND_DATAW& data) {
        found = found || (isPlainFile(data.dwFileAttributes) && entry.startsWith(start) && isTemporary(entry));
    });
    return found;
}

bool KeptFolder::copyOut(const QString& name, const FileStamp& expected, const QString& folder, bool& ownersKept) const
{
    if (look(name).stamp != expected)
        return fail(Failure::Other);
    // Without overwriting: never over a file there. The copy keeps the time.
    if (!CopyFileW(inFolder(m_path, name).c_str(), inFolder(folder, name).c_str(), TRUE)) {
        const DWORD error = GetLastError();
        return fail(error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Failure::Changed
                                                                                 : failureOf(int(error)));
    }
    ownersKept = true;
    return succeed();
}

bool setModifiedIfHolding(const QString& path, const QByteArray& bytes, qint64 modifiedNs)
{
    const HANDLE file = CreateFileW(detail::osPath(path).c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return fail(failureOf(int(GetLastError())));
    QByteArray held(bytes.size() + 1, '\0');
    DWORD got = 0;
    const bool same = ReadFile(file, held.data(), DWORD(held.size()), &got, nullptr) && got == DWORD(bytes.size())
                   && held.first(got) == bytes;
    constexpr qint64 k1601To1970 = 116444736000000000LL;
    const quint64 ticks = quint64(modifiedNs / 100 + k1601To1970);
    const FILETIME time{DWORD(ticks), DWORD(ticks >> 32)};
    const bool set = same && SetFileTime(file, nullptr, nullptr, &time);
    const DWORD error = GetLastError();
    CloseHandle(file);
    return set ? succeed() : fail(same ? failureOf(int(error)) : Failure::Changed);
}

QList<KeptFolder::Entry> KeptFolder::files() const
{
    QList<Entry> files;
    eachEntry(m_path, [&](const QString& name, const WIN32_FIND_DATAW& found) {
        if (isPlainFile(found.dwFileAttributes) && name != kLockName && !isTemporary(name))
            files.append({name, stampOf(found)});
    });
    return files;
}

void KeptFolder::removeTemporaries() const
{
    eachEntry(m_path, [&](const QString& name, const WIN32_FIND_DATAW& found) {
        if (isPlainFile(found.dwFileAttributes) && isTemporary(name))
            DeleteFileW(inFolder(m_path, name).c_str());
    });
}

bool KeptFolder::remove()
{
    // An open lock handle shares no deletion: a live run's folder stays.
    const HANDLE lock = CreateFileW(inFolder(m_path, kLockName).c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (lock == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND)
        return fail(Failure::InUse);
    QStringList names;
    bool onlyFiles = true;
    eachEntry(m_path, [&](const QString& name, const WIN32_FIND_DATAW& found) {
        onlyFiles = onlyFiles && isPlainFile(found.dwFileAttributes);
        if (name != kLockName)
            names.append(name);
    });
    bool ok = onlyFiles;
    for (qsizetype i = 0; ok && i < names.size(); ++i)
        ok = DeleteFileW(inFolder(m_path, names[i]).c_str());
    if (lock != INVALID_HANDLE_VALUE)
        CloseHandle(lock);
    if (!ok || !RemoveDirectoryW(detail::osPath(m_path).c_str()))
        return fail(onlyFiles ? failureOf(int(GetLastError())) : Failure::NotAFile);
    return succeed();
}

#else

using detail::Descriptor;

namespace {

int openFolderAt(int parent, const QByteArray& name)
{
    return ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Each entry of an open folder but "." and "..", with what it is (a link
// is looked at, never what it leads to); the folder's position is its own.
template <typename Visit>
bool eachEntry(int folder, Visit visit)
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
        const QByteArray name(entry->d_name);
        struct stat st;
        if (name != "." && name != ".." && ::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            visit(name, st);
    }
    ::closedir(dir);
    return true;
}

bool isOwnFile(const QByteArray& name)
{
    return name == kLockName.toLatin1() || detail::isTemporaryName(name);
}

}  // namespace

QStringList foldersHolding(const QString& folder, const QString& file)
{
    QStringList names;
    const Descriptor dir{::open(detail::osPath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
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

bool KeptFolder::isOpen() const
{
    return m_fd >= 0;
}

KeptFolder::Made KeptFolder::make(const QString& parent, const QString& name)
{
    close();
    const Descriptor up{::open(detail::osPath(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    const QByteArray os = name.toUtf8();
    // Never open to others: what a run folder holds is put back as it is.
    if (up.fd < 0 || ::mkdirat(up.fd, os.constData(), 0755) != 0) {
        const int error = errno;
        fail(failureOf(error));
        return error == EEXIST ? Made::Taken : Made::Failed;
    }
    m_fd = openFolderAt(up.fd, os);
    if (m_fd < 0) {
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
    if (m_fd < 0)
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
    Descriptor file{::openat(m_fd, kLockName.toLatin1().constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (file.fd < 0)
        return fail(failureOf(errno));
    if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0)
        return fail(errno == EWOULDBLOCK ? Failure::InUse : failureOf(errno));
    m_lock = std::exchange(file.fd, -1);
    return succeed();
}

void KeptFolder::unlock()
{
    if (m_lock < 0)
        return;
    ::unlinkat(m_fd, kLockName.toLatin1().constData(), 0);
    ::close(std::exchange(m_lock, -1));
}

bool KeptFolder::create(const QString& name, const QByteArray& bytes)
{
    const QByteArray os = name.toUtf8();
    const QByteArray temp = detail::temporaryName(os);
    Descriptor file{::openat(m_fd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
    if (file.fd < 0)
        return fail(failureOf(errno));
    bool ok = detail::writeAll(file.fd, bytes.constData(), bytes.size());
    if (ok && ::fsync(file.fd) != 0)
        ok = fail(failureOf(errno));
    if (ok && ::close(std::exchange(file.fd, -1)) != 0)
        ok = fail(failureOf(errno));
    if (ok && detail::renameNoReplace(m_fd, temp, m_fd, os) != 0)
        ok = fail(failureOf(errno));
    if (!ok) {
        ::unlinkat(m_fd, temp.constData(), 0);
        return false;
    }
    return detail::syncFolder(m_fd) && succeed();
}

bool KeptFolder::append(const QString& name, const QByteArray& bytes)
{
    if (!intact())
        return false;
    const Descriptor file{::openat(m_fd, name.toUtf8().constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC)};
    struct stat before;
    if (file.fd < 0 || ::fstat(file.fd, &before) != 0)
        return fail(m_broken = failureOf(errno));
    if (!detail::writeAll(file.fd, bytes.constData(), bytes.size())) {
        m_broken = lastFailure();
        // A line cut short would read as a whole one.
        if (::ftruncate(file.fd, before.st_size) != 0)
            m_broken = failureOf(errno);
        return fail(m_broken);
    }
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
    return S_ISREG(st.st_mode) || fail(Failure::NotAFile);
}

}  // namespace

bool KeptFolder::read(const QString& name, QByteArray& out, FileStamp* read) const
{
    Descriptor file{-1};
    struct stat st;
    struct stat after;
    out.clear();
    if (!openRegular(m_fd, name.toUtf8(), file, st) || !detail::readAll(file.fd, out))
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

KeptFolder::Held KeptFolder::look(const QString& name) const
{
    Held held;
    struct stat st;
    if (m_fd < 0 || ::fstatat(m_fd, name.toUtf8().constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        fail(failureOf(errno));
        return held;
    }
    held.exists = true;
    held.regular = S_ISREG(st.st_mode);
    held.own = st.st_uid == ::geteuid();
    held.stamp = detail::stampOf(st);
    return held;
}

bool KeptFolder::holdsUnfinished(const QString& name) const
{
    const QByteArray start = '.' + name.toUtf8() + '.';
    bool found = false;
    eachEntry(m_fd, [&](const QByteArray& entry, const struct stat& st) {
        found = found || (S_ISREG(st.st_mode) && entry.startsWith(start) && detail::isTemporaryName(entry));
    });
    return found;
}

bool KeptFolder::copyOut(const QString& name, const FileStamp& expected, const QString& folder, bool& ownersKept) const
{
    Descriptor source{-1};
    struct stat st;
    if (!openRegular(m_fd, name.toUtf8(), source, st))
        return false;
    if (detail::stampOf(st) != expected)
        return fail(Failure::Other);
    const QByteArray target = detail::fileName(detail::osPath(filePath(folder, name)));
    const Descriptor into{::open(detail::osPath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (into.fd < 0)
        return fail(failureOf(errno));
    struct stat made;
    if (!detail::keepCopy(source.fd, into.fd, target, &made)) {
        struct stat there;
        return ::fstatat(into.fd, target.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 ? fail(Failure::Changed) : false;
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

QList<KeptFolder::Entry> KeptFolder::files() const
{
    QList<Entry> files;
    eachEntry(m_fd, [&](const QByteArray& name, const struct stat& st) {
        if (S_ISREG(st.st_mode) && !isOwnFile(name))
            files.append({detail::fromOsName(name), detail::stampOf(st)});
    });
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
    // Held while the files go, so that no run starts to use it meanwhile.
    const Descriptor lock{::openat(m_fd, kLockName.toLatin1().constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC)};
    if (lock.fd < 0 && errno != ENOENT)
        return fail(failureOf(errno));
    if (lock.fd >= 0 && ::flock(lock.fd, LOCK_EX | LOCK_NB) != 0)
        return fail(Failure::InUse);
    QList<QByteArray> names;
    bool onlyFiles = true;
    if (!eachEntry(m_fd, [&](const QByteArray& name, const struct stat& st) {
            onlyFiles = onlyFiles && S_ISREG(st.st_mode);
            names.append(name);
        }))
        return false;
    if (!onlyFiles)
        return fail(Failure::NotAFile);
    for (const QByteArray& name : names)
        if (::unlinkat(m_fd, name.constData(), 0) != 0 && errno != ENOENT)
            return fail(failureOf(errno));
    const Descriptor up{::open(detail::osPath(m_parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (up.fd < 0 || ::unlinkat(up.fd, m_name.toUtf8().constData(), AT_REMOVEDIR) != 0)
        return fail(failureOf(errno));
    return succeed();
}

#endif

}  // namespace fsys
