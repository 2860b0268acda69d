#pragma once
// What the platform files share and nothing above them sees: a path in the
// system's own form, the failure of this thread, and the faults tests set.
#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/sidefiles.h"

#include <functional>

#ifdef _WIN32
#include <string>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform::detail {

#ifdef _WIN32
std::wstring osPath(const QString& path);
#else
// The bytes of a path. A file name that is not valid in the system's
// encoding is listed in its Windows-1252 reading; that reading is turned
// back into the name's own bytes when no file has its UTF-8 form.
QByteArray osPath(const QString& path);
QString fromOsName(const QByteArray& name);
#endif
// The bytes of a file name as `held` finds it: its UTF-8 form, or on POSIX,
// where only that is held, its Windows-1252 form (osPath's rule).
QByteArray osName(const QString& name, const std::function<bool(const QByteArray& bytes)>& held);

// Each name of the files (and links to files) in a folder, as the system
// gives them, in no order: a folder or a device named like a file is none.
void forEachFileName(const QString& folder, const std::function<void(QString&& name)>& found);

void setFailure(Failure failure);
// Set the failure and give false; set none and give true.
bool fail(Failure failure);
bool succeed();
// From errno, or from GetLastError on Windows.
Failure failureOf(int systemError);

#ifndef _WIN32
// A file's stamp from what stat tells of it.
FileStamp stampOf(const struct stat& st);
// What a path that is no regular file is, as a failure: a folder, or a
// FIFO, device or socket.
Failure notRegular(const struct stat& st);
// The stamp of what a folder holds under a name, a link itself not followed.
FileStamp stampAt(int folder, const QByteArray& name);

// Closed when it goes.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Every byte, or false with the failure set; a write cut short is a full
// disk. Tests may make it stop short (faults.h).
bool writeAll(int fd, const char* data, qint64 size);

// fsync of a file being written, or a test's failure of it (faults.h).
bool flush(int fd);

// The whole file from where the descriptor stands.
bool readAll(int fd, QByteArray& out);

// The parts of a path in the system's form, and the path with every link
// and "." or ".." taken away (empty where there is no such file).
QByteArray folderOf(const QByteArray& path);
QByteArray fileName(const QByteArray& path);
QByteArray realPath(const QByteArray& path);

// The file open as `fd` is still the one named `name` in the folder open as
// `folder`. A lock is taken on what was opened: one taken on a file its
// holder removed as it let go, or one taken for left behind and removed, is
// no lock, as a new file may have that name and be locked by another.
bool stillNamed(int folder, const QByteArray& name, int fd);

// A new file beside `name` in the folder, under the side name of new bytes,
// open to write and locked, so that no other copy of the program takes it
// for one left behind by a kill; made with no access for others, as the file
// it stands in for may have none. False with the failure set.
bool createTemporary(int folder, const QByteArray& name, QByteArray& made, Descriptor& file);

// The bytes of the open file `source`, from its start, kept in the folder
// open as `folder` under `name`: written under a temporary name, flushed,
// given the source's mode, modification time, owner and group (owner and
// group where the account may), then given `name`, never over a file
// already there, and the folder flushed. False with the failure set and
// nothing left behind. `made`, when given, is the copy's.
bool keepCopy(int source, int folder, const QByteArray& name, struct stat* made = nullptr);

// The folder's entries on the disk, so that a rename or a new file in it
// outlives a power cut.
bool syncFolder(int folder);

// `from` in the folder open as `fromFolder` renamed to `to` in `toFolder`,
// never over a file there (EEXIST then); 0 or -1 with errno, as rename.
int renameNoReplace(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to);

// The folder that holds the records of writes into files (setJournalFolder).
QByteArray journalFor(const QByteArray& target);

// The record of one write into a file itself, whole on the disk under its
// final name before the file is touched, and locked for as long as this
// lives, so that no other copy of the program puts it back meanwhile. Left
// in place unless dropped: the next start then puts the old bytes back if
// the file holds what a cut-off write leaves.
class WriteRecord {
public:
    WriteRecord() = default;
    ~WriteRecord();
    WriteRecord(const WriteRecord&) = delete;
    WriteRecord& operator=(const WriteRecord&) = delete;
    // `st` is the target's: its identity is kept to be checked.
    bool open(const QByteArray& target, const struct stat& st, const QByteArray& old, const QByteArray& written);
    // The write is done, or undone.
    bool drop();

private:
    int m_folder = -1;
    int m_fd = -1;
    QByteArray m_name;
};
#endif

// What deleteFile refuses: a missing file, a folder, a read-only file.
// True when none holds; otherwise false with the failure set.
#ifdef _WIN32
bool mayDelete(const std::wstring& os);
#else
bool mayDelete(const QByteArray& os);
#endif

bool readFails(const QString& path);
// Whether any read may fail by a test's wish: spares building its path.
bool readFaultsSet();
// How many bytes a write may still store; negative without limit.
qint64 writeAllowance();
// `complete`: the write stored all it was given.
void consumeAllowance(qint64 bytes, bool complete);
bool ownerChangeRefused();
// A flush to fail now, by a test's wish.
bool flushFails();
void beforeReplacing(const QString& path);
void afterExchanging(const QString& path);
// A test watches folder flushes (faults::setBeforeFolderFlush).
bool folderFlushWatched();
void beforeFlushingFolder(const FileStamp& folder);
void beforeLockingNew(const QString& name);
void beforeEmptying(const QString& folder);
bool exchangeMissing();
// A catch-up of change notices is to lose them now, by a test's wish.
bool noticesLost();

}  // namespace platform::detail
