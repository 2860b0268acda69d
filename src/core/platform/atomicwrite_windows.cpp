// The one way the program changes a file, on Windows: the platform's
// replace, which keeps the file's attributes and security settings.
#include "platform/osfile.h"
#include "platform/atomicwrite.h"
#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/quietperiod.h"
#include "platform/settling.h"

#include <QRandomGenerator>

#include <windows.h>

namespace platform {

using detail::fail;
using detail::failureOf;
using detail::setFailure;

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

// The platform's replace is whole when it returns: nothing waits to settle.
struct Settling::Waiting {};
Settling::Settling() = default;
Settling::~Settling() = default;
bool Settling::due() const
{
    return false;
}
void Settling::add(std::unique_ptr<Waiting>) {}
std::vector<Failure> Settling::settle()
{
    return {};
}

bool writeFileAtomic(const QString& path, const QByteArray& content, const FileStamp* expected, const QString& keepIn,
                     Settling*)
{
    const std::wstring target = detail::osPath(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return fail(Failure::NotAFile);
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY))
        return fail(Failure::ReadOnly);
    if (expected && !platform::sameFile(*expected, stamp(path)))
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
    if (ok && expected && !platform::sameFile(*expected, stamp(path)))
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
        ok = fail(expected && !platform::sameFile(*expected, stamp(path)) ? Failure::Changed : failureOf(int(error)));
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

}  // namespace platform
