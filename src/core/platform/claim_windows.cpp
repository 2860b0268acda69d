// Deleting a file on Windows: moved into the run's folder (or copied there
// across volumes) and looked at there; one that is not the file tested goes
// back, never over a file, or aside.
#include "platform/claim.h"

#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/osfile.h"
#include "platform/quietperiod.h"

#include <QDateTime>

#include <windows.h>

namespace platform {

using detail::failureOf;
using detail::setFailure;

namespace {

Removed result(Removed::Result how, Failure failure, const FileStamp& kept = {})
{
    setFailure(failure);
    return {how, kept};
}

std::wstring inFolder(const QString& folder, const QString& name)
{
    return detail::osPath(filePath(folder, name));
}

// Back to the path without replacing anything, or beside it under a name
// that says what it is.
void putBack(const std::wstring& from, const std::wstring& path)
{
    if (MoveFileExW(from.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH))
        return;
    const std::wstring stem = path + L".guardado-"
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss")).toStdWString();
    for (int n = 1; n <= 1000; ++n)
        if (MoveFileExW(from.c_str(), (n == 1 ? stem : stem + L'-' + std::to_wstring(n)).c_str(), MOVEFILE_WRITE_THROUGH))
            return;
}

}  // namespace

Removed removeFile(const QString& path, KeptFolder* keepIn, const FileStamp* expected)
{
    using R = Removed::Result;
    const std::wstring os = detail::osPath(path);
    if (!detail::mayDelete(os))
        return result(R::Refused, lastFailure());
    const FileStamp held = stamp(path);
    if (expected && !sameFile(*expected, held))
        return result(R::Changed, Failure::Changed);
    if (withinQuietPeriod(held))
        return result(R::Busy, Failure::Busy);
    detail::beforeReplacing(path);
    if (!keepIn) {
        if (!DeleteFileW(os.c_str()))
            return result(R::Refused, failureOf(int(GetLastError())));
        return result(R::Removed, Failure::None, held);
    }
    const QString name = QString::fromStdWString(os.substr(os.find_last_of(L"\\/") + 1));
    const std::wstring kept = inFolder(keepIn->path(), name);
    // A move across volumes is a copy, then the deletion of the file, only
    // once the path is seen to hold the file tested still.
    bool moved = MoveFileExW(os.c_str(), kept.c_str(), MOVEFILE_WRITE_THROUGH);
    if (!moved && GetLastError() == ERROR_NOT_SAME_DEVICE && CopyFileW(os.c_str(), kept.c_str(), TRUE)) {
        const HANDLE copy = CreateFileW(kept.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        const bool flushed = copy != INVALID_HANDLE_VALUE && FlushFileBuffers(copy);
        if (copy != INVALID_HANDLE_VALUE)
            CloseHandle(copy);
        if (flushed && !sameFile(held, stamp(path))) {
            DeleteFileW(kept.c_str());
            return result(R::Changed, Failure::Changed);
        }
        moved = flushed && DeleteFileW(os.c_str());
        if (!moved) {
            const DWORD error = GetLastError();
            DeleteFileW(kept.c_str());
            SetLastError(error);
        }
    }
    if (!moved) {
        const DWORD error = GetLastError();
        return result(error == ERROR_ALREADY_EXISTS || error == ERROR_DISK_FULL ? R::NotKept : R::Refused,
                      failureOf(int(error)));
    }
    detail::afterExchanging(path);
    const FileStamp there = stamp(filePath(keepIn->path(), name));
    if (there.size == held.size && there.modifiedNs == held.modifiedNs)
        return result(R::Removed, Failure::None, there);
    putBack(kept, os);   // not the file tested
    return result(R::Changed, Failure::Changed);
}

Removed removeFile(const Folder& folder, const QString& name, KeptFolder* keepIn, const FileStamp* expected)
{
    return removeFile(folder.path(name), keepIn, expected);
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

bool deleteFile(const QString& path, const FileStamp* expected)
{
    return removeFile(path, nullptr, expected).result == Removed::Result::Removed;
}

}  // namespace platform
