#pragma once
// Reading a file whole: by its path, or by its name in a folder looked up
// once, not again for every file (a million reads spare a million walks of
// the same path, and no path is joined or converted for each).
#include "platform/filestamp.h"

#include <QByteArray>
#include <QString>

namespace platform {

// Whole file into memory. False for a missing or unreadable file, a folder,
// and anything else that is no file (a FIFO, a device: Failure::Special),
// which is never waited for. `read`, when given, is the stamp of the file
// that was read.
bool readFile(const QString& path, QByteArray& out, FileStamp* read = nullptr);

class Folder {
public:
    explicit Folder(const QString& path);
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // As platform::readFile and platform::stamp of the file `name` in the folder,
    // from any thread. `name` as listMatching gives it. `linked`, when
    // given, tells whether the name was a link once it was opened: the
    // folder's change notices miss a save to the file it leads to.
    bool readFile(const QString& name, QByteArray& out, FileStamp* read = nullptr, bool* linked = nullptr) const;
    FileStamp stamp(const QString& name) const;

    // The path readFile would have been given: the folder, a separator, the name.
    QString path(const QString& name) const;

#ifndef _WIN32
    // The folder as the system holds it open (-1 where it could not be),
    // and the bytes of the name it holds the file `name` under, as paths
    // find a file: for what removes the folder's files by name.
    int descriptor() const { return m_fd; }
    QByteArray nameOnDisk(const QString& name) const;
    // The folder held is still the one its path names: what a run removes
    // goes from the folder the operator sees, never from one moved away.
    bool stillAtItsPath() const;
#endif

private:
    QString m_path;
#ifndef _WIN32
    QByteArray m_osPath;   // the path in the system's form, made once, not for every file
#endif
    int m_fd = -1;   // open on the folder where the system reads relative to one
    quint64 m_device = 0;
    quint64 m_inode = 0;
};

}  // namespace platform
