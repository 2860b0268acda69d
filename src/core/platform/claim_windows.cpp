// Deleting a file a bulk run keeps: moved into the run's folder, or copied
// there and then deleted, only while it is the file tested.
#include "platform/claim.h"

#include "platform/osfile.h"

#include <windows.h>

namespace fsys {

using detail::fail;
using detail::failureOf;
using detail::succeed;

namespace {

// A save that could not go back to its path keeps this mark after its name.
const QString kDisplacedMark = QStringLiteral(".reemplazado");
constexpr int kMostDisplaced = 100;

QString displacedName(const QString& name, int n)
{
    return name + kDisplacedMark + (n > 1 ? QLatin1Char('-') + QString::number(n) : QString());
}

std::wstring inFolder(const QString& folder, const QString& name)
{
    return detail::osPath(filePath(folder, name));
}

}  // namespace

Moved moveInto(const QString& path, KeptFolder& folder, const FileStamp* expected)
{
    Moved moved;
    const std::wstring os = detail::osPath(path);
    if (!detail::mayDelete(os)) {
        moved.result = Moved::Result::Refused;
        return moved;
    }
    const QString name = QString::fromStdWString(os.substr(os.find_last_of(L"\\/") + 1));
    const std::wstring kept = inFolder(folder.path(), name);
    detail::beforeReplacing(path);
    // A move across volumes is a copy, then the deletion of the file, only
    // once the path is seen to hold the file tested still: a copy whose
    // source stays is no deletion.
    bool movedHere = MoveFileExW(os.c_str(), kept.c_str(), MOVEFILE_WRITE_THROUGH);
    if (!movedHere && GetLastError() == ERROR_NOT_SAME_DEVICE && CopyFileW(os.c_str(), kept.c_str(), TRUE)) {
        const HANDLE copy = CreateFileW(kept.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        const bool flushed = copy != INVALID_HANDLE_VALUE && FlushFileBuffers(copy);
        if (copy != INVALID_HANDLE_VALUE)
            CloseHandle(copy);
        const FileStamp now = stamp(path);
        if (flushed && expected && (now.size != expected->size || now.modifiedNs != expected->modifiedNs)) {
            DeleteFileW(kept.c_str());
            moved.result = Moved::Result::Changed;
            fail(Failure::Changed);
            return moved;
        }
        movedHere = flushed && DeleteFileW(os.c_str());
        if (!movedHere) {
            const DWORD error = GetLastError();
            DeleteFileW(kept.c_str());
            SetLastError(error);
        }
    }
    if (!movedHere) {
        const DWORD error = GetLastError();
        fail(failureOf(int(error)));
        moved.result = error == ERROR_ALREADY_EXISTS || error == ERROR_DISK_FULL ? Moved::Result::NotKept
                                                                                  : Moved::Result::Refused;
        return moved;
    }
    detail::afterExchanging(path);
    moved.kept = stamp(filePath(folder.path(), name));
    if (!expected || (moved.kept.size == expected->size && moved.kept.modifiedNs == expected->modifiedNs)) {
        moved.result = Moved::Result::Moved;
        succeed();
        return moved;
    }
    // Not the file tested: back it goes, never over a save made since.
    if (!MoveFileExW(kept.c_str(), os.c_str(), MOVEFILE_WRITE_THROUGH)) {
        for (int n = 1; n <= kMostDisplaced; ++n) {
            if (MoveFileExW(kept.c_str(), inFolder(folder.path(), displacedName(name, n)).c_str(), 0)) {
                moved.displaced = displacedName(name, n);
                break;
            }
        }
    }
    moved.result = Moved::Result::Changed;
    fail(Failure::Changed);
    return moved;
}
}  // namespace fsys
