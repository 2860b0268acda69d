#pragma once
// One row's file read and tested, as the search sees it when its row comes
// up: a missing file (or a folder in its place) is neither tested nor
// listed; one that is there but cannot be read is tested as empty, as the
// profile reader gives it.
#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/readfile.h"
#include "search/filetest.h"

#include <QByteArray>
#include <QString>

namespace search {

struct FileResult {
    int row = -1;                                   // in the list the run was given, from 0
    QString name;                                   // in the run's folder; set by the one who asked for the read
    bool exists = false;                            // a file, not a folder, is there
    bool readable = false;
    platform::Failure failure = platform::Failure::None;    // why it could not be read
    bool linked = false;                            // the name is a link (platform::Folder::readFile)
    // The file that was read; after a failed read, what the path showed
    // right after it, so that a file that appears later is not missed.
    platform::FileStamp stamp;
    QByteArray bytes;                               // the file as read
    QByteArray text;                                // as the profile layer reads it
    int matches = 0;                                // matchCount; for a summary's test, 1 where the file counts
    KeyReading reading;                             // a summary's test (FileTest::readsValue): the key's value
    quint64 readMoment = 0;                         // the folder's changes before the read (FolderChanges::now)

    // The memory it holds: an unmarked file's text shares its bytes.
    qint64 heldBytes() const;
    // A file is there but could not be read.
    bool readFailed() const { return exists && !readable; }
};

// Reads the file as platform::readFile does, with profile::markedtext::forReading, and
// tests it. The result's name is left to the caller: a worker that copied
// it would share the name's count with the consumer's thread, a cache line
// that goes back and forth between the cores a million times.
FileResult readAndTest(int row, const platform::Folder& folder, const QString& name, const FileTest& test);

// When the row comes up: a file that is no longer the one read (saved by the
// value editor or by the server since, made or removed, its permissions
// changed), and one whose read failed, is read and tested again, here. True
// when it was.
bool freshen(FileResult& result, const platform::Folder& folder, const FileTest& test);

}  // namespace search
