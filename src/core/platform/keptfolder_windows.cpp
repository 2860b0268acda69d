// Kept folders on Windows: reached by path, names in UTF-8.
#include "platform/keptfolder.h"

#include <QDir>

#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/osfile.h"
#include "platform/readfile.h"

#include <windows.h>

#include <utility>

namespace platform {

// Builds every missing folder along the path, and succeeds when the folder is already there; any
// error collapses into Failure::Other.
bool makeFolder(const QString& path)
{
    return QDir().mkpath(nativePath(path)) ? detail::succeed() : detail::fail(Failure::Other);
}

using detail::fail;
using detail::failureOf;
using detail::succeed;

namespace {

// Joins folder and name, then gives the wide native path the Win32 calls below take.
std::wstring inFolder(const QString& folder, const QString& name)
{
    return detail::osPath(filePath(folder, name));
}

// The byte name is read as UTF-8, the form names take in this file.
std::wstring inFolder(const QString& folder, const QByteArray& name)
{
    return inFolder(folder, QString::fromUtf8(name));
}

// True only for a folder that is not a reparse point, so a junction or link to a folder is
// refused; a missing path yields INVALID_FILE_ATTRIBUTES and false.
bool isPlainFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
        && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Takes attributes already known valid: folders, reparse points and devices are not plain files.
bool isPlainFile(DWORD attributes)
{
    return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

// Each entry of a folder but "." and "..", with its attributes.
template <typename Visit>
void eachEntry(const QString& folder, Visit visit)
{
    // A missing folder leaves the search invalid and nothing is visited, so callers cannot tell it
    // from an empty folder; a failing FindNextFileW ends the listing like its end.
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

// Write time is in 100 ns ticks from the Windows origin; subtracting the constant moves it to the
// Unix epoch and ×100 gives ns, e.g. ticks = constant + 10,000,000 gives 1,000,000,000 ns.
FileStamp stampOf(const WIN32_FIND_DATAW& found)
{
    const quint64 ticks = (quint64(found.ftLastWriteTime.dwHighDateTime) << 32) | found.ftLastWriteTime.dwLowDateTime;
    constexpr qint64 k1601To1970 = 116444736000000000LL;
    return {true, false, qint64((quint64(found.nFileSizeHigh) << 32) | found.nFileSizeLow),
            (qint64(ticks) - k1601To1970) * 100};
}

// Temporary names are judged on their UTF-8 bytes, as detail keeps them.
bool isTemporary(const QString& name)
{
    return detail::isTemporaryName(name.toUtf8());
}

}  // namespace

// Names of the subfolders, not reparse points, that directly hold a plain file named `file`; a
// missing folder gives an empty list.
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

// No handle on the folder is kept: dropping the lock and clearing the path, which isOpen tests, is
// all closing takes.
void KeptFolder::close()
{
    unlock();
    m_path.clear();
}

bool KeptFolder::isOpen() const
{
    return !m_path.isEmpty();
}

// CreateDirectoryW makes only the last level, so the parent must exist; a name already there,
// folder or not, is reported as Taken.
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

// A missing path, a file or a reparse point is refused as NotAFile.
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

// The lock is the open handle itself: sharing only reading, it makes a second opener for writing
// fail with a sharing violation, read as InUse; OPEN_ALWAYS makes the file where there is none.
bool KeptFolder::lock()
{
    if (m_lock)
        return succeed();
    const HANDLE file = CreateFileW(inFolder(m_path, s_lockName).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return fail(GetLastError() == ERROR_SHARING_VIOLATION ? Failure::InUse : failureOf(int(GetLastError())));
    m_lock = file;
    return succeed();
}

// The handle is closed first, since a file open without delete sharing cannot be deleted; if
// another run opened it meanwhile, the delete fails and the file stays as its lock.
void KeptFolder::unlock()
{
    if (!m_lock)
        return;
    CloseHandle(HANDLE(std::exchange(m_lock, nullptr)));
    DeleteFileW(inFolder(m_path, s_lockName).c_str());
}

// CREATE_NEW fails where the temporary name is taken; the bytes are flushed before the move, and
// write-through returns only once the move is on disk.
bool KeptFolder::create(const QByteArray& name, const QByteArray& bytes)
{
    const std::wstring temp = inFolder(m_path, detail::temporaryName(name));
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
        // A short write is read as a full disk, e.g. 4 of 10 bytes; any other failure keeps its
        // system error.
        const Failure failure = wrote < DWORD(bytes.size()) ? Failure::DiskFull : failureOf(int(GetLastError()));
        DeleteFileW(temp.c_str());
        return fail(failure);
    }
    return succeed();
}

// Opened anew for each line: OPEN_EXISTING fails on a missing record, and FILE_APPEND_DATA puts
// every write at the end; each failure is recorded in m_broken.
bool KeptFolder::append(const QByteArray& name, const QByteArray& bytes)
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
    // Taken before the cut and close below can overwrite it.
    const DWORD error = GetLastError();
    if (!ok) {   // the lines before it stay whole
        // Cut back to the size before, e.g. a 120-byte file whose 30-byte line stopped at 12 goes
        // back to 120.
        SetFilePointerEx(file, before, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
    }
    CloseHandle(file);
    return ok ? succeed() : fail(m_broken = wrote < DWORD(bytes.size()) ? Failure::DiskFull : failureOf(int(error)));
}

// Only a plain file is read; the stamp, if asked for, comes from readFile.
bool KeptFolder::read(const QByteArray& name, QByteArray& out, FileStamp* read) const
{
    const DWORD attributes = GetFileAttributesW(inFolder(m_path, name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !isPlainFile(attributes))
        return fail(Failure::NotAFile);
    return readFile(filePath(m_path, QString::fromUtf8(name)), out, read);
}

bool KeptFolder::ownAndClosed() const
{
    return isOpen();   // owners are not told apart here
}

// On failure the default Held is returned and the failure recorded; the stamp is a separate query
// by path, after the attributes.
KeptFolder::Held KeptFolder::look(const QByteArray& name) const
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
    held.stamp = stamp(filePath(m_path, QString::fromUtf8(name)));
    return held;
}

// A temporary of `name` begins with a dot, the name and a dot, e.g. ".log." for "log", and must
// also pass the temporary-name test.
bool KeptFolder::holdsUnfinished(const QByteArray& name) const
{
    const QString start = QLatin1Char('.') + QString::fromUtf8(name) + QLatin1Char('.');
    bool found = false;
    eachEntry(m_path, [&](const QString& entry, const WIN32_FIND_DATAW& data) {
        found = found || (isPlainFile(data.dwFileAttributes) && entry.startsWith(start) && isTemporary(entry));
    });
    return found;
}

// The stamp is compared before copying, so bytes changed since `expected` are not copied; TRUE
// makes CopyFileW fail where the copy's name is taken, read as Changed.
bool KeptFolder::copyOut(const QByteArray& name, const FileStamp& expected, const QString& folder, bool& ownersKept) const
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

// FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, not what it leads to.
bool setModifiedIfHolding(const QString& path, const QByteArray& bytes, qint64 modifiedNs)
{
    const HANDLE file = CreateFileW(detail::osPath(path).c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return fail(failureOf(int(GetLastError())));
    // One byte more than expected is asked for, so a longer file shows: for 5 expected bytes a
    // 7-byte file gives 6 read, not 5, and fails as Changed.
    QByteArray held(bytes.size() + 1, '\0');
    DWORD got = 0;
    const bool same = ReadFile(file, held.data(), DWORD(held.size()), &got, nullptr) && got == DWORD(bytes.size())
                   && held.first(got) == bytes;
    constexpr qint64 k1601To1970 = 116444736000000000LL;
    // Nanoseconds to 100 ns ticks, then to the Windows origin, e.g. 1,000,000,000 ns gives
    // 10,000,000 plus the constant; less than 100 ns is dropped.
    const quint64 ticks = quint64(modifiedNs / 100 + k1601To1970);
    const FILETIME time{DWORD(ticks), DWORD(ticks >> 32)};
    const bool set = same && SetFileTime(file, nullptr, nullptr, &time);
    // Taken before CloseHandle can overwrite it.
    const DWORD error = GetLastError();
    CloseHandle(file);
    return set ? succeed() : fail(same ? failureOf(int(error)) : Failure::Changed);
}

// Plain files only, without the lock file and temporaries; an empty `looked` takes every name.
QList<KeptFolder::Entry> KeptFolder::files(const std::function<bool(const QByteArray& name)>& looked) const
{
    QList<Entry> files;
    eachEntry(m_path, [&](const QString& name, const WIN32_FIND_DATAW& found) {
        if (isPlainFile(found.dwFileAttributes) && name != QString::fromLatin1(s_lockName) && !isTemporary(name)
            && (!looked || looked(name.toUtf8())))
            files.append({name.toUtf8(), stampOf(found)});
    });
    return files;
}

// Failed deletions are ignored and the file stays.
void KeptFolder::removeTemporaries() const
{
    eachEntry(m_path, [&](const QString& name, const WIN32_FIND_DATAW& found) {
        if (isPlainFile(found.dwFileAttributes) && isTemporary(name))
            DeleteFileW(inFolder(m_path, name).c_str());
    });
}

bool KeptFolder::remove()
{
    // An open lock handle shares no deletion: a live run's folder stays. The
    // lock this holds serves; one is made where there is none, so that no
    // run or restore takes the folder while its files go.
    const bool held = m_lock != nullptr;
    // Sharing nothing, the made lock fails with a sharing violation while any run holds the lock
    // file; delete-on-close removes it once closed.
    const HANDLE lock = held ? HANDLE(m_lock)
                             : CreateFileW(inFolder(m_path, s_lockName).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (lock == INVALID_HANDLE_VALUE)
        return fail(GetLastError() == ERROR_SHARING_VIOLATION ? Failure::InUse : failureOf(int(GetLastError())));
    detail::beforeEmptying(m_path);
    QStringList names;
    bool onlyFiles = true;
    // Any entry that is not a plain file stops every deletion; otherwise deleting stops at the
    // first failure.
    eachEntry(m_path, [&](const QString& name, const WIN32_FIND_DATAW& found) {
        onlyFiles = onlyFiles && isPlainFile(found.dwFileAttributes);
        if (name != QString::fromLatin1(s_lockName))
            names.append(name);
    });
    bool ok = onlyFiles;
    for (qsizetype i = 0; ok && i < names.size(); ++i)
        ok = DeleteFileW(inFolder(m_path, names[i]).c_str());
    // Either way the lock file goes: unlock deletes it, and closing the made handle does through
    // delete-on-close.
    if (held)
        unlock();   // its lock file goes with it
    else
        CloseHandle(lock);
    // RemoveDirectoryW works only on an empty folder, so any file left fails here.
    if (!ok || !RemoveDirectoryW(detail::osPath(m_path).c_str()))
        return fail(onlyFiles ? failureOf(int(GetLastError())) : Failure::NotAFile);
    return succeed();
}

// Names are kept as UTF-8 bytes.
QString shownName(const QByteArray& name)
{
    return QString::fromUtf8(name);
}

// A folder held open here cannot be moved or removed: the handle shares
// neither.
bool KeptFolder::stillAtItsPath()
{
    return succeed();
}

}  // namespace platform
