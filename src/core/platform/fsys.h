#pragma once
// The few file-system operations the tool needs, on native paths built from
// the backslash-joined paths that the settings give. Every write and every
// deletion of the program goes through writeFileAtomic and deleteFile, or
// removeFile (claim.h), which also keeps the file a bulk run deletes.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace fsys {

// "\" becomes the native separator; doubled separators are harmless.
QString nativePath(const QString& path);

// Why the last call of this thread into fsys failed, in the few kinds that
// an operator can act on.
enum class Failure {
    None,
    Missing,    // no such file (or folder on the way)
    NotAFile,   // a folder where a file was meant
    Special,    // a FIFO, a device or a socket where a file was meant
    ReadOnly,   // no write permission on the file, or a read-only file system
    Denied,     // the account may not do it
    DiskFull,
    InUse,      // another program holds it
    Changed,    // the file changed since it was read
    Busy,       // saved moments ago: a save may still be going on
    Outside,    // a link to a file in another folder: never written through
    NoJournal,  // the copy that lets a write into the file be undone could not be made
    Other,
};
Failure lastFailure();

// What one look at a path tells, without opening it: cheap enough to make
// before every use of a cached file. Device and file identify the file
// itself, so that a file replaced by another of the same size and time is
// told apart (0 where the platform does not tell them so cheaply). The mode
// tells a change of permissions alone, as one that lets a file be read.
struct FileStamp {
    bool exists = false;
    bool isDir = false;
    qint64 size = -1;
    qint64 modifiedNs = 0;   // since 1970 UTC, as fine as the file system keeps it
    quint64 device = 0;
    quint64 file = 0;
    quint32 mode = 0;        // kind and permission bits; on Windows the read-only attribute
    bool operator==(const FileStamp&) const = default;
};
FileStamp stamp(const QString& path);
// Both stamps are of one file, unchanged: size and time alike, and its
// identity where both tell it. A change of permissions alone is no change.
bool sameFile(const FileStamp& a, const FileStamp& b);

// A file's path in a folder, as every command joins it: the folder, a
// separator, the name.
QString filePath(const QString& folder, const QString& name);

// A file, not a folder, is there.
bool fileExists(const QString& path);

// Whole file into memory. False for a missing or unreadable file, a folder,
// and anything else that is no file (a FIFO, a device: Failure::Special),
// which is never waited for. `read`, when given, is the stamp of the file
// that was read.
bool readFile(const QString& path, QByteArray& out, FileStamp* read = nullptr);

// Writes through a temporary file in the same folder and a rename over the
// target, so the target is either the old or the new content, never torn;
// nothing replaces the target unless every byte reached the disk. The file
// keeps its owner, group, permissions, access list and extended attributes.
// A link is followed: its target changes and the link stays. Fails for an
// existing read-only file (as deleteFile tells it).
// With `expected` given, the write is of that very file: it fails with
// Failure::Changed for a target that is no longer that file, checked as the
// replace is made (a save put at the path up to then stands, and a save
// made into the file that came out after it was read is put back), and with
// Failure::Busy while that file's time is within the quiet period, as a
// server may be in the middle of writing it in pieces.
// Where the account may not give the new file to the old file's owner (or
// its access list or attributes), the write goes into the file itself
// instead, after a whole copy of the old bytes has reached the disk in the
// journal folder; that copy is put back by recoverInterruptedWrites if the
// write was cut off.
// With `keepIn` given, the old bytes are kept in that folder under the
// file's own name before the write counts as done: the very file that came
// out of the path, or a copy where the bytes are written in place. Nothing
// is replaced unless they are kept.
// With `settling`, a replace leaves its last steps to Settling::settle
// (settling.h): true then means done but for those.
class Settling;
bool writeFileAtomic(const QString& path, const QByteArray& content, const FileStamp* expected = nullptr,
                     const QString& keepIn = QString(), Settling* settling = nullptr);

// How long after its last change a file is taken to be possibly in the
// middle of a save; 0 (the default) for no wait.
void setQuietPeriod(qint64 ms);
qint64 quietPeriod();
// The file was changed within the quiet period: a save may be going on.
bool withinQuietPeriod(const FileStamp& stamp);

// The folder for those copies; until it is set, a file's own folder.
void setJournalFolder(const QString& folder);

// What start-up did with the copies left by writes into files that were cut
// off (the program was killed, the machine stopped).
struct Recovery {
    QStringList restored;    // a cut-off write undone: the file is as it was before
    QStringList leftAside;   // saved by another program since: left as it is; the
                             // old bytes went to these files beside the copies
    QStringList ignored;     // copies not of this account, or open to others, or of
                             // a file outside the folders given: never acted on
};
// Only copies of files directly in `folders`, or of `files`, are put back,
// and only where the file is the one written and holds what a cut-off write
// leaves; a copy a running write holds is left to it.
Recovery recoverInterruptedWrites(const QString& journalFolder, const QStringList& folders, const QStringList& files);
// What start-up did with the files that cut-off writes and deletions left
// beside the files of a folder, by what their names prove they hold
// (docs/write-protocol.md); a file a running copy holds is left to it.
struct LeftFiles {
    int removed = 0;        // new bytes never given a path, and names of files kept under another
    QStringList putBack;    // files claimed for deletion, back at their path
    QStringList setAside;   // old bytes or saves that could not go back: <name>.guardado-<time>
};
LeftFiles tidyLeftFiles(const QString& folder);

// Fails for a missing file, a folder, and a read-only file: one the user
// cannot write or one without any write permission (unlinking alone would
// not look at the file's own permission).
// With `expected`, only that very file: Failure::Changed for another, looked
// at right before the deletion.
bool deleteFile(const QString& path, const FileStamp* expected = nullptr);

// Lists the files matching a pattern "folder\mask" where the mask may hold
// "*" and "?". Names compare without regard to case; a mask ending in "."
// also takes names without any dot. Only files (and links to files) are
// listed. Sorted by name, case-blind.
QStringList listMatching(const QString& pattern);
// The same files, each handed to `found` as the folder's listing comes to
// it, in the folder's own order: a caller that reads them need not wait for
// the whole folder, nor for its sort.
void forEachMatching(const QString& pattern, const std::function<void(QString&& name)>& found);
// Where each of `names` goes in listMatching's order: the positions of the
// names, first to last.
std::vector<qsizetype> nameOrder(const QStringList& names);

// The wildcard rule used by listMatching, on its own for tests.
bool maskMatches(const QString& mask, const QString& name);

}  // namespace fsys
