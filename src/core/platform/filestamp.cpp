// One system call per look: the caches look at their files before every
// report, and a full file-info query costs several calls and a local-time
// conversion.
#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/osfile.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace platform {

bool sameFile(const FileStamp& a, const FileStamp& b)
{
    return a.exists == b.exists && a.size == b.size && a.modifiedNs == b.modifiedNs
        && (a.file == 0 || b.file == 0 || (a.device == b.device && a.file == b.file));
}

#ifdef _WIN32

FileStamp stamp(const QString& path)
{
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExW(detail::osPath(path).c_str(), GetFileExInfoStandard, &a))
        return {};
    const quint64 ticks = (quint64(a.ftLastWriteTime.dwHighDateTime) << 32) | a.ftLastWriteTime.dwLowDateTime;
    constexpr qint64 k1601To1970 = 116444736000000000LL;   // in the 100 ns ticks of the file times
    return {true, (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
            qint64((quint64(a.nFileSizeHigh) << 32) | a.nFileSizeLow), (qint64(ticks) - k1601To1970) * 100, 0, 0,
            quint32(a.dwFileAttributes & FILE_ATTRIBUTE_READONLY)};
}

#else

FileStamp stamp(const QString& path)
{
    struct stat st;
    if (::stat(detail::osPath(path).constData(), &st) != 0)
        return {};
    return detail::stampOf(st);
}

FileStamp detail::stampOf(const struct stat& st)
{
    return {true, S_ISDIR(st.st_mode), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec, quint64(st.st_dev), quint64(st.st_ino),
            quint32(st.st_mode)};
}

Failure detail::notRegular(const struct stat& st)
{
    return S_ISDIR(st.st_mode) ? Failure::NotAFile : Failure::Special;
}

FileStamp detail::stampAt(int folder, const QByteArray& name)
{
    struct stat st;
    return ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? stampOf(st) : FileStamp{};
}

#endif

}  // namespace platform
