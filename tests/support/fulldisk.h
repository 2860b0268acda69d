#pragma once
// A small file system of its own, mounted for one test (as root), so that a
// test can fill it up and see what a write does on a full disk, or use it as
// another file system or a read-only one; and folders that refuse changes.
#include <QString>
#include <QTemporaryDir>

class FullDisk {
public:
    FullDisk();
    // Unmounts; a window's start-up may have left the current folder inside,
    // so it is moved out first. A file system still in use after that fails
    // the running test: something the test made still holds it.
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // False where this account may not mount (tests then skip).
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    // Takes all the room left with one file.
    void fill() const;
    // Gives the room back.
    void empty() const;
    // Mounted again read-only: nothing in it may change from then on.
    bool makeReadOnly() const;

private:
    void leaveIfCurrent() const;

    QTemporaryDir m_dir;
    QString m_currentBefore;
    bool m_mounted = false;
};

// A folder nothing may be added to or removed from, even by an
// administrator (chattr +i), for as long as this lives.
class ImmutableFolder {
public:
    explicit ImmutableFolder(const QString& path);
    ~ImmutableFolder();
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;

    // False where the file system or the account does not allow it (tests then skip).
    bool set() const { return m_set; }

private:
    QString m_path;
    bool m_set;
};
