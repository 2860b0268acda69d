#pragma once
// Folders that keep files before a bulk run changes or removes them. A
// folder is reached through its open handle for as long as it is used, and
// nothing in it is followed: a link planted in place of a folder or a file
// is never written through, emptied or read. The files in it are named by
// the bytes the disk holds (UTF-8 on Windows), so a name in no encoding is
// kept and found again as it is.
#include "platform/filestamp.h"
#include "platform/fsys.h"

#include <QList>

#include <functional>

namespace platform {

// The folder that holds run folders, made 0755 whatever the umask; one
// there already must be a folder, never a link to one (Failure::NotAFile).
bool makeFolder(const QString& path);

// The names of the folders in `folder` (not links to folders) that hold a
// file `file` (not a link to one).
QStringList foldersHolding(const QString& folder, const QString& file);

// Whether deleteFile would refuse the file: missing, a folder, read-only.
// True when none holds; otherwise false with the failure set.
bool mayRemove(const QString& path);

// Gives the file at `path` the modification time `modifiedNs`, only while
// it holds `bytes` (read through the handle the time is set on, never
// through a link): a save made since keeps its own time.
bool setModifiedIfHolding(const QString& path, const QByteArray& bytes, qint64 modifiedNs);

// A kept file's name as the file list shows it: a name in no encoding in
// its Windows-1252 reading.
QString shownName(const QByteArray& name);

class KeptFolder {
public:
    enum class Made { Made, Taken, Failed };
    struct Entry {
        QByteArray name;   // the bytes the disk holds
        FileStamp stamp;
    };

    KeptFolder() = default;
    ~KeptFolder();
    KeptFolder(const KeptFolder&) = delete;
    KeptFolder& operator=(const KeptFolder&) = delete;

    // Makes the folder `name` in `parent` and opens it. Taken: a folder or
    // anything else has that name already; it is never shared.
    Made make(const QString& parent, const QString& name);
    // Opens the folder `name` in `parent`; false for a link or a file.
    bool open(const QString& parent, const QString& name);
    bool isOpen() const;
#ifndef _WIN32
    // The open folder, for what is moved into it, and the disk it is on.
    int descriptor() const { return m_fd; }
    quint64 device() const { return m_device; }
#endif
    // The parent and the name, as make or open had them.
    QString path() const { return m_path; }

    // Held by one user at a time, across processes, until unlock or the end
    // of the process that took it: false while another holds it (InUse).
    bool lock();
    // The lock given up and its file removed.
    void unlock();

    // A new file whose whole content is there under its name or no file at
    // all: written under a temporary name, flushed, then named, never over a
    // file already there.
    bool create(const QByteArray& name, const QByteArray& bytes);
    // Adds the bytes at the end of an existing file at once, so a killed
    // program leaves every line it wrote whole; a failed append leaves the
    // file as it was and the folder no longer intact.
    bool append(const QByteArray& name, const QByteArray& bytes);
    // False, with the failure of the append that failed, once one has: a
    // record with a hole in it must not go on.
    bool intact() const;
    // The folder held is still the one its path names: one moved, or
    // another put in its place, takes no more copies by that path; what it
    // holds and its record stay together.
    bool stillAtItsPath();
    // A regular file's bytes, never through a link; `read`, when given, is
    // the stamp of the file read.
    bool read(const QByteArray& name, QByteArray& out, FileStamp* read = nullptr) const;

    // What the folder holds under `name`, looked at, never through a link.
    struct Held {
        bool exists = false;
        bool regular = false;   // a file: no link, folder or device
        bool own = false;       // made by the account running this
        FileStamp stamp;
    };
    Held look(const QByteArray& name) const;
    // The folder is this account's and no other may add to it: what it
    // holds was put there by this account (not told apart on Windows).
    bool ownAndClosed() const;
    // A copy of `name` not finished: its temporary file is there.
    bool holdsUnfinished(const QByteArray& name) const;
    // The kept file `name` as a new file of that name in `folder`, with its
    // bytes, mode, time, owner and group, only while it is the regular file
    // `expected`, and never over a file there (Failure::Changed then).
    // `ownersKept` is false where the account could not give the owner or group.
    bool copyOut(const QByteArray& name, const FileStamp& expected, const QString& folder, bool& ownersKept) const;

    // The bytes of the name the folder holds the file `name` under, as
    // the file list shows names: its UTF-8 form, or where only that is
    // there its Windows-1252 one (as fsys paths find a file).
    QByteArray heldName(const QString& name) const;

    // The files it keeps: files (not links), without its lock and the
    // temporary files of copies not finished; with `looked`, only those
    // whose names it wants, none other looked at (a run's own folder holds
    // as many files as it acted on).
    QList<Entry> files(const std::function<bool(const QByteArray& name)>& looked = {}) const;
    // Those temporary files, left by a process killed while it copied.
    void removeTemporaries() const;

    // Its files one by one, then the folder itself, only while no one holds
    // its lock and it holds nothing but files: a folder or a link in it
    // keeps it as it is. The lock is taken for it, made where there is
    // none, so that no restore or run takes the folder meanwhile.
    bool remove();
    // Unlocks and removes a folder this process made, keeping the failure
    // that made it give up.
    void discard();

private:
    void close();

    static const QByteArray s_lockName;

    QString m_parent;
    QString m_name;
    QString m_path;
    Failure m_broken = Failure::None;
#ifdef _WIN32
    void* m_lock = nullptr;   // a handle that shares neither writing nor deleting
#else
    int m_fd = -1;
    // Who the open folder is, looked at once: a folder's identity stays.
    quint64 m_device = 0;
    quint64 m_inode = 0;
    bool identify();
    int m_lock = -1;
    // The file appended to last, kept open while the folder is held: a
    // run's record takes a line for each file.
    bool writeLine(int fd, qint64 size, const QByteArray& bytes);
    int m_appending = -1;
    QByteArray m_appendingName;
    FileStamp m_appendingStamp;   // as the last append left it
#endif

};

}  // namespace platform
