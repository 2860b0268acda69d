// Reading, listing and deleting files, and the system's form of their paths.
#include "platform/osfile.h"

#include "platform/cp1252.h"
#include "platform/folder.h"

#include <QStringDecoder>

#include <algorithm>

#ifdef _WIN32
#include <filesystem>
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fsys {

QString filePath(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('\\') + name;
}

QString Folder::path(const QString& name) const
{
    return filePath(m_path, name);
}

using detail::fail;
using detail::failureOf;
using detail::setFailure;

#ifdef _WIN32

std::wstring detail::osPath(const QString& path)
{
    return nativePath(path).toStdWString();
}

QByteArray detail::osName(const QString& name, const std::function<bool(const QByteArray& bytes)>&)
{
    return name.toUtf8();   // names are Unicode here: one form
}

void detail::forEachFileName(const QString& folder, const std::function<void(QString&& name)>& found)
{
    std::error_code ec;
    std::filesystem::directory_iterator it(std::filesystem::path(osPath(folder)), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code kind;
        if (it->is_regular_file(kind))
            found(QString::fromStdWString(it->path().filename().wstring()));
    }
}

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
    return fsys::readFile(path(name), out, read);
}

FileStamp Folder::stamp(const QString& name) const
{
    return fsys::stamp(path(name));
}

bool detail::mayDelete(const std::wstring& os)
{
    const DWORD attributes = GetFileAttributesW(os.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return fail(failureOf(int(GetLastError())));
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return fail(Failure::NotAFile);
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return fail(Failure::ReadOnly);
    return true;
}

#else

using detail::Descriptor;

namespace {

bool isAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool present(const QByteArray& os)
{
    struct stat st;
    return ::lstat(os.constData(), &st) == 0;
}

}  // namespace

QByteArray detail::osName(const QString& name, const std::function<bool(const QByteArray& bytes)>& held)
{
    QByteArray utf8 = name.toUtf8();
    if (isAscii(name) || held(utf8))
        return utf8;
    // A name copied from a Windows server keeps its Windows-1252 bytes.
    bool encodable = false;
    QByteArray legacy = cp1252::encode(name, &encodable);
    return encodable && held(legacy) ? legacy : utf8;
}

QByteArray detail::osPath(const QString& path)
{
    const QString native = nativePath(path);
    if (isAscii(native))
        return native.toLatin1();
    const qsizetype cut = native.lastIndexOf(QLatin1Char('/'));
    const QByteArray folder = native.left(cut + 1).toUtf8();
    return folder + osName(native.mid(cut + 1), [&](const QByteArray& name) { return present(folder + name); });
}

void detail::forEachFileName(const QString& folder, const std::function<void(QString&& name)>& found)
{
    DIR* dir = ::opendir(osPath(folder).constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        // The entry's own type spares a look at the file; a link, or a file
        // system that does not tell, is looked at for what it leads to.
        bool file = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            file = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (file)
            found(fromOsName(QByteArray::fromRawData(entry->d_name, qsizetype(std::strlen(entry->d_name)))));
    }
    ::closedir(dir);
}

QString detail::fromOsName(const QByteArray& name)
{
    // Nearly every character file's name is ASCII: no decoder for those.
    if (std::all_of(name.cbegin(), name.cend(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(name);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(name);
    return utf8.hasError() ? cp1252::decode(name) : text;
}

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
    : m_path(path), m_fd(::open(detail::osPath(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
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
    return m_fd >= 0 && ::stat(detail::osPath(m_path).constData(), &atPath) == 0
        && quint64(atPath.st_dev) == m_device && quint64(atPath.st_ino) == m_inode;
}

Folder::~Folder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

namespace {

// A name's bytes by the rule of osPath, looked up in the open folder.
QByteArray osName(int folder, const QString& name)
{
    if (isAscii(name))
        return name.toLatin1();
    QByteArray utf8 = name.toUtf8();
    struct stat st;
    if (::fstatat(folder, utf8.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return utf8;
    bool encodable = false;
    QByteArray legacy = cp1252::encode(name, &encodable);
    return encodable && ::fstatat(folder, legacy.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? legacy : utf8;
}

}  // namespace

bool Folder::readFile(const QString& name, QByteArray& out, FileStamp* read, bool* linked) const
{
    if (m_fd < 0 || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return readPath(path(name), out, read, linked);
    if (detail::readFaultsSet() && detail::readFails(path(name)))
        return fail(Failure::Denied);
    Descriptor file{-1};
    return openToRead(m_fd, detail::osPath(m_path), osName(m_fd, name), linked, file) && readOpened(file, out, read);
}

QByteArray Folder::nameOnDisk(const QString& name) const
{
    return osName(m_fd, name);
}

FileStamp Folder::stamp(const QString& name) const
{
    if (m_fd < 0 || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return fsys::stamp(path(name));
    struct stat st;
    return ::fstatat(m_fd, osName(m_fd, name).constData(), &st, 0) == 0 ? detail::stampOf(st) : FileStamp{};
}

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

#endif

}  // namespace fsys
