#pragma once
// run.txt, the record of a run folder (docs/run-record.md): its lines as
// they are written, and the one reader every caller uses. Names are the
// bytes the disk holds; names and values are escaped so that any byte
// survives and none makes a line read as two. A record written before the
// escaping (no format line) still reads, its fields as they stand.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace platform {
class KeptFolder;
}

namespace runs {

// The record's name in a run folder.
extern const QByteArray kRecordFile;
// What the record of a day's single edits, and that of a restore, says ran.
extern const QString kSingleEditsCommand;
extern const QString kRestoreCommand;

enum class FileAction {
    Changed,     // the copy is the file before the change
    Deleted,     // the copy is the file deleted
    Unnoted,     // a copy the run never wrote a line for
    Displaced,   // a save that stood in a deleted file's way back (older runs wrote it)
};

// A condition on another key that a run's files met as well, as typed.
struct FurtherCondition {
    QString section;
    QString key;
    QString condition;
};

// How a run ended, as its result line says.
enum class RecordResult { Finished, Stopped, Failed, Interrupted };

struct RecordHead {
    QString command;
    QString section;     // empty where the command has none
    QString key;
    QString condition;
    QString newValue;    // null where the run sets no value
    QDateTime started;
    std::vector<FurtherCondition> also;
    // A change that wrote another key than the one tested; empty otherwise.
    QString writtenSection;
    QString writtenKey;
};

struct FileLine {
    QByteArray name;     // the bytes the disk holds
    FileAction action = FileAction::Unnoted;
    qint64 size = -1;    // of the copy; -1 where the line does not tell
    QString time;        // the copy's time, as recordTime gives it
    // What a change wrote, where its line tells it.
    bool toldWritten = false;
    qint64 writtenSize = -1;
    QString writtenDigest;
};

// A record as read.
struct RecordText {
    bool escaped = false;   // written with escapes (format 2); false for an older record
    QString command;
    QString section;
    QString key;
    QString condition;
    QString newValue;
    bool hasNewValue = false;
    std::vector<FurtherCondition> also;
    // The key a change wrote where it was not the one tested; empty in any
    // other record, older ones too: the change wrote the tested key.
    QString writtenSection;
    QString writtenKey;
    QString started;        // the first start line's
    QString ended;          // the last end line's
    QString result;         // the last result line's word
    // The run ended, or was marked as cut off: a result line came after
    // the last start line.
    bool hasResult = false;
    // In the record's order, each line read. A file changed again in a
    // record taken up again has a line for each change: its last tells.
    std::vector<FileLine> files;
};

// The lines, each ended with CR LF: the head up to the column titles, one
// file's line, and the end.
QByteArray headLines(const RecordHead& head);
// The start line alone, for a record taken up again (a day of single
// edits): the record counts as ended again only after a result line.
QByteArray startLine(const QDateTime& started);
QByteArray fileLine(const FileLine& line);
QByteArray endLines(const QDateTime& ended, RecordResult result);
// The result line alone, for a run cut off: it has no end time.
QByteArray resultLine(RecordResult result);

// Any bytes: a record another account may have written is read, never
// trusted to be whole or well made.
RecordText readRecord(const QByteArray& bytes);

// The bytes a line's file is kept under in `folder`, its run folder: the
// line's name, or in an older record, whose names are as the window shows
// them, the name the folder holds for that text.
QByteArray keptName(const RecordText& record, const FileLine& line, const platform::KeptFolder& folder);

// A time as the record tells it: to the second, in UTC, said so.
QString recordTime(const QDateTime& time);

// The escaping of names and values, and its reverse (nothing for text
// whose escapes do not read).
QByteArray escaped(const QByteArray& bytes);
std::optional<QByteArray> unescaped(const QByteArray& text);

}  // namespace runs
