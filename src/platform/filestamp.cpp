// One system call per look: the caches look at their files before every
// report, and a full file-info query costs several calls and a local-time
// conversion.
#include "platform/fsys.h"

#include <QFile>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace fsys {

#ifdef _WIN32

FileStamp stamp(const QString& path)
{
    const QString native = nativePath(path);
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExW(reinterpret_cast<LPCWSTR>(native.utf16()), GetFileExInfoStandard, &a))
        return {};
    const quint64 ticks = (quint64(a.ftLastWriteTime.dwHighDateTime) << 32) | a.ftLastWriteTime.dwLowDateTime;
    constexpr qint64 k1601To1970 = 116444736000000000LL;   // in the 100 ns ticks of the file times
    return {true, (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
            qint64((quint64(a.nFileSizeHigh) << 32) | a.nFileSizeLow), (qint64(ticks) - k1601To1970) * 100};
}

#else

FileStamp stamp(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(nativePath(path)).constData(), &st) != 0)
        return {};
    return {true, S_ISDIR(st.st_mode), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

#endif

}  // namespace fsys
