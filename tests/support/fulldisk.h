#pragma once
// A small file system of its own, mounted for one test (as root), so that a
// test can fill it up and see what a write does on a full disk.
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

private:
    void leaveIfCurrent() const;

    QTemporaryDir m_dir;
    QString m_currentBefore;
    bool m_mounted = false;
};
