#pragma once
// An imitation of a game server saving character files while the tool works
// on the same folder, and the check of what the folder holds afterwards.
//
// Save number n of a file is the file's content as the saver found it at
// its start (its base) with "SAVE=n" as the first key of [STATS] (a [STATS]
// section is added at the end where there is none): every save is whole,
// distinct and tells its number. A save goes either into the file itself
// (truncated, then written a few lines at a time with a pause between, as a
// server that writes its profile lines one by one does) or into a new file
// renamed over the old one.
//
// The saver's log holds each base, then a line as each save begins and one
// as it completes, with the hash of the bytes it wrote; the checker rebuilds
// every save from it.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>

namespace serversaver {

// The saver as a program: the arguments after the program's name.
//   --folder DIR           the character folder
//   --files A,B,...        the files to save (names in the folder), or
//   --match *.chr          every file whose name matches, when the saver starts
//   --mode inplace|rename
//   --saves N              saves of each file; 0: until the stop file appears
//   --stop-file PATH       no save starts once this file exists
//   --lines N              lines written at a time in place (8)
//   --pause MIN-MAX        milliseconds between two pieces (5-20)
//   --writers N            files saved at once, each file by one writer (1),
//                          each writer's files in a new random order each round
//   --seed N               for the pauses (1)
//   --log FILE             the log; "ready" goes to standard output once
//                          every base is in it
// Exit code 0 when every save was made, 1 when one failed, 2 for bad
// arguments.
int run(const QStringList& arguments);

// Save `number` of a file whose base is `base`; save 0 is the base.
QByteArray saveContent(const QByteArray& base, int number);

// What a log tells: each file's base and the hashes of its saves, save 1
// first.
struct Log {
    std::map<QString, QByteArray> bases;
    std::map<QString, QList<QByteArray>> saves;
    int saveCount = 0;
    QString error;   // set when the log cannot be read or does not hold together
};
Log readLog(const QString& path);

// The change the tool was asked to make in every file: the first line of
// `key` in the first section `section` gets `value` (names without regard
// to ASCII case). No key: the tool changes nothing.
struct ValueEdit {
    QByteArray section;
    QByteArray key;
    QByteArray value;
};
// The content with the edit made; unchanged where the key is missing.
QByteArray withEdit(const QByteArray& content, const ValueEdit& edit);

// Each file the saver knew must hold its last save, with or without the
// edit. A file holding an older save (or the base) whole, or no file at all,
// lost a save; any other content (cut short, NUL bytes, pieces of two saves)
// is torn.
struct Check {
    QStringList lost;
    QStringList torn;
    int saves = 0;    // completed saves in the log
    QString error;    // the log's
};
Check check(const QString& folder, const QString& logPath, const ValueEdit& edit = {});

}  // namespace serversaver
