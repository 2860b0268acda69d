// Reading a file whole, by its path or by its name in a folder.
#include "platform/readfile.h"

#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/osfile.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

QString Folder::path(const QString& name) const
{
    return filePath(m_path, name);
}

using detail::fail;
using detail::failureOf;
using detail::setFailure;

#ifdef _WIN32

namespace {
struct Handle {
    HANDLE h;
    ~Handle()
    {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};
}  // namespace

bool readFile(const QString& path, QByteArray& out, FileStamp* read)
{
    if (detail::readFails(path)) {
        setFailure(Failure::Denied);
        return false;
    }
    // Others may go on reading, writing and replacing it, as the server does.
    const Handle file{CreateFileW(detail::osPath(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) {
        setFailure(failureOf(int(GetLastError())));
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file.h, &info)) {
        setFailure(failureOf(int(GetLastError())));
        return false;
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        setFailure(Failure::NotAFile);
        return false;
    }
    const qint64 size = qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    out.resize(size);
    qint64 done = 0;
    while (done < size) {
        DWORD got = 0;
        const DWORD want = DWORD(std::min<qint64>(size - done, 1 << 30));
        if (!ReadFile(file.h, out.data() + done, want, &got, nullptr)) {
            setFailure(failureOf(int(GetLastError())));
            return false;
        }
        if (got == 0)
            break;
        done += got;
    }
    out.truncate(done);
    if (read) {
        const quint64 ticks = (quint64(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
        constexpr qint64 k1601To1970 = 116444736000000000LL;
        *read = {true, false, size, (qint64(ticks) - k1601To1970) * 100, 0, 0,
                 quint32(info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)};   // as stamp() gives it
    }
    setFailure(Failure::None);
    return true;
}

Folder::Folder(const QString& path) : m_path(path) {}

Folder::~Folder() = default;

bool Folder::readFile(const QString& name, QByteArray& out, FileStamp* read, bool* linked) const
{
    // Without change notices every row is looked at anyway.
    if (linked)
        *linked = false;
    return platform::readFile(path(name), out, read);
}

FileStamp Folder::stamp(const QString& name) const
{
    return platform::stamp(path(name));
}

#else

using detail::Descriptor;

namespace {

// Opened without waiting: a FIFO put in a file's place would hold the open
// until a writer came, a device might too, and readOpened refuses both. A
// regular file ignores O_NONBLOCK. A link is followed only to a file of its
// own folder (`folderPath`), which is then opened by its own path, never
// through a link: Failure::Outside for one elsewhere. `linked`, when given,
// tells whether the name was a link.
bool openToRead(int folder, const QByteArray& folderPath, const QByteArray& name, bool* linked, Descriptor& file)
{
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    file.fd = ::openat(folder, name.constData(), kFlags | O_NOFOLLOW);
    const bool link = file.fd < 0 && errno == ELOOP;
    if (linked)
        *linked = link;
    if (!link)
        return file.fd >= 0 || fail(failureOf(errno));
    const QByteArray target = detail::realPath(name.startsWith('/') ? name : folderPath + '/' + name);
    if (target.isEmpty())
        return fail(failureOf(errno));
    if (detail::folderOf(target) != detail::realPath(folderPath))
        return fail(Failure::Outside);
    file.fd = ::open(target.constData(), kFlags | O_NOFOLLOW);
    return file.fd >= 0 || fail(failureOf(errno));
}

// The whole file behind an open descriptor; nothing but a regular file.
bool readOpened(const Descriptor& file, QByteArray& out, FileStamp* read)
{
    struct stat st;
    if (::fstat(file.fd, &st) != 0)
        return fail(failureOf(errno));
    if (!S_ISREG(st.st_mode))
        return fail(detail::notRegular(st));
    // The size is a first guess: a file may grow while it is read.
    out.resize(qsizetype(st.st_size) + 1);
    qsizetype done = 0;
    for (;;) {
        if (done == out.size())
            out.resize(out.size() * 2);
        const ssize_t got = ::read(file.fd, out.data() + done, size_t(out.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(failureOf(errno));
        if (got == 0)
            break;
        done += got;
    }
    out.truncate(done);
    if (read)
        *read = detail::stampOf(st);
    setFailure(Failure::None);
    return true;
}

bool readPath(const QString& path, QByteArray& out, FileStamp* read, bool* linked)
{
    if (detail::readFails(path))
        return fail(Failure::Denied);
    const QByteArray os = detail::osPath(path);
    Descriptor file{-1};
    return openToRead(AT_FDCWD, detail::folderOf(os), os, linked, file) && readOpened(file, out, read);
}

}  // namespace

bool readFile(const QString& path, QByteArray& out, FileStamp* read)
{
    return readPath(path, out, read, nullptr);
}

Folder::Folder(const QString& path)
    : m_path(path), m_osPath(detail::osPath(path)), m_fd(::open(m_osPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    struct stat st;
    if (m_fd >= 0 && ::fstat(m_fd, &st) == 0) {
        m_device = quint64(st.st_dev);
        m_inode = quint64(st.st_ino);
    }
}

bool Folder::stillAtItsPath() const
{
    // Followed as the folder was when it was opened.
    struct stat atPath;
    return m_fd >= 0 && ::stat(m_osPath.constData(), &atPath) == 0
        && quint64(atPath.st_dev) == m_device && quint64(atPath.st_ino) == m_inode;
}

Folder::~Folder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

namespace {

// A name's bytes by the rule of osPath, looked up in the open folder.
QByteArray nameIn(int folder, const QString& name)
{
    return detail::osName(name, [&](const QByteArray& bytes) {
        struct stat st;
        return ::fstatat(folder, bytes.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    });
}

}  // namespace

bool Folder::readFile(const QString& name, QByteArray& out, FileStamp* read, bool* linked) const
{
    if (m_fd < 0 || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return readPath(path(name), out, read, linked);
    if (detail::readFaultsSet() && detail::readFails(path(name)))
        return fail(Failure::Denied);
    Descriptor file{-1};
    return openToRead(m_fd, m_osPath, nameIn(m_fd, name), linked, file) && readOpened(file, out, read);
}

QByteArray Folder::nameOnDisk(const QString& name) const
{
    return nameIn(m_fd, name);
}

FileStamp Folder::stamp(const QString& name) const
{
    if (m_fd < 0 || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return platform::stamp(path(name));
    struct stat st;
    return ::fstatat(m_fd, nameIn(m_fd, name).constData(), &st, 0) == 0 ? detail::stampOf(st) : FileStamp{};
}

#endif

}  // namespace platform
