#pragma once
// A bulk run's way back. Before a change run writes a file, and before a
// deletion run, a find-and-delete or a delete-selected removes one, the
// file's bytes go into a folder of the run's own, respaldo\<yyyymmdd-hhmmss>
// beside velmora.ini (the start in UTC, with -2, -3... for runs of the same
// second), under the file's own name, and run.txt there tells what ran,
// when, how it ended and what was done to each file with its original size
// and time, and for a changed file the size and SHA-256 of what was written.
// - The folder is made, never taken over from another run, when the first
//   file is about to be kept, and counts as a run once its run.txt is there
//   whole. Once a file is kept in it, the oldest run folders go so that
//   `keep` remain; a run that kept nothing leaves no folder.
// - A run holds its folder locked while it goes: no other run removes it.
//   Old folders are emptied file by file through the folder itself: a link
//   in respaldo is never followed, a folder holding a folder stays.
// - With `keep` 0 nothing is kept: files are changed and deleted as they are.
// - run.txt (runrecordtext.h, docs/run-record.md) is written line by line as
//   the run goes, a file's line once its copy is whole: a killed program
//   leaves every line it wrote whole, and the next start marks the run as
//   cut off and lists the files kept that have no line. A line that cannot
//   be written stops the run.
// - Single values written one at a time (the value editor, escribir) share
//   one folder a day, respaldo\<yyyymmdd>-ediciones (UTC), counted as one
//   run however many files it keeps: each edit takes it up again (its own
//   start, line and end in run.txt), keeping a file's bytes before the
//   day's first edit of it. An edit whose file changed otherwise since the
//   day's last edit of it, or a folder held by another, takes a new folder
//   of the day (-2, -3...).
#include "platform/claim.h"
#include "platform/filestamp.h"
#include "runs/nameset.h"
#include "runs/runrecordtext.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace runs {

class RunFolder {
public:
    struct Run {
        QString command;
        QString section;     // empty where the command has none
        QString key;
        QString condition;
        QString newValue;
        std::vector<FurtherCondition> also;
        QString writtenSection;   // a change that writes another key than the one tested
        QString writtenKey;
    };
    enum class End { Finished, Stopped, Failed };
    enum class Removal { Removed, Refused, Changed, Busy, NotKept, NotNoted };
    // Which old runs go once this one has kept a file: the oldest, so that
    // `keep` remain, or none (a restore's run, which must not push out a
    // run it could be asked to undo next).
    enum class Retention { OldestGo, NoneGo };

    RunFolder(const QString& appFolder, Run run, int keep, Retention retention = Retention::OldestGo);
    // The day's folder of single edits.
    struct SingleEdits {};
    RunFolder(const QString& appFolder, SingleEdits, int keep);
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    ~RunFolder();   // a run not ended by then has failed

    // The folder a file is kept in as it is written (platform::writeFileAtomic's
    // `keepIn`), made at the first call: empty when nothing is kept, nothing
    // when it could not be made or its run.txt could not be written (the run
    // must stop before it touches the file).
    std::optional<QString> keepingFolder();
    // The same for a single edit (the day's folder of single edits) of the
    // file `name`, which holds `current`: empty also where the folder keeps
    // the file's bytes from an earlier edit whose written bytes `current`
    // still is (no copy is made; changed() tells that copy's size and time).
    std::optional<QString> keepingFolderFor(const QString& name, const QByteArray& current);
    // After the write that kept the file; `before` is the stamp of the
    // bytes kept, `written` the bytes that replaced them (their size and
    // digest go on the line). False when its line could not be written: the
    // run stops.
    [[nodiscard]] bool changed(const QString& name, const platform::FileStamp& before, const QByteArray& written);
    // Deletes the file, keeping it; with `tested`, only that very file.
    // Refused: the file's own refusal, as platform::deleteFile gives it, or its
    // folder's. Changed: the path holds another file than the one tested
    // (a save landed): nothing removed, test it again. Busy: saved moments
    // ago, or held by a program saving it: come back to it. NotKept: no copy
    // could be made, or run.txt could not be written, and the file is still
    // there; NotNoted: removed and kept, but its line could not be written.
    // The run must stop at either.
    Removal remove(const QString& path, const QString& name, const platform::FileStamp* tested = nullptr);
    // The same for the file `name` of the folder a run reads.
    Removal remove(const platform::Folder& folder, const QString& name, const platform::FileStamp* tested);
    // What a deletion without a run folder tells, as remove tells it.
    static Removal removalOf(platform::Removed::Result result);
    // Only the first end counts; it first calls what setBeforeEnd gave.
    void end(End how);
    // What must be done before the run ends, however it is ended: a bulk
    // run's lines still to write. Empty for nothing.
    void setBeforeEnd(std::function<void()> work) { m_beforeEnd = std::move(work); }

    // The folder, once made; empty before.
    QString folder() const { return m_kept.path(); }

    // The second a run started and its number within that second, from the
    // name of its folder (yyyymmdd-hhmmss, -n for the n-th of a second):
    // the order runs are numbered in; a day's single edits (yyyymmdd-
    // ediciones, -n) come after the day's runs. Nothing for a name that is
    // no run's.
    static std::optional<std::pair<QString, int>> runOrder(const QString& name);
    // The name is of a folder of a day's single edits.
    static bool holdsSingleEdits(const QString& name);

    // The run folders of this account's runs cut off before their end
    // (killed, the machine stopped): run.txt without an end and no run
    // holding the folder; another account's are never touched. Each
    // gets the files it holds without a line, then "Resultado: interrumpida";
    // copies cut off halfway go. For start-up; returns their paths.
    static QStringList markInterrupted(const QString& appFolder);

    // A file's time as run.txt tells it: to the second, in UTC.
    static QString timeOf(const platform::FileStamp& stamp);
    // The digest of written bytes as run.txt tells it: SHA-256 in hex.
    static QString digest(const QByteArray& bytes);

private:
    // remove's steps around `removing`, the deletion itself.
    template <typename Removing>
    Removal removeBy(const Removing& removing, const QString& path, const QString& name);
    bool open();
    bool make(const QString& stem, int firstNumber);
    QString dayStem() const;
    bool openDay();
    bool takeUp(const QString& name);
    bool startEdit();
    bool reusable(const QByteArray& held, const platform::KeptFolder::Held& copy, const QByteArray& current) const;
    void endFolder(End how);
    bool note(const QByteArray& name, FileAction what, const platform::FileStamp& before,
              const QByteArray* written = nullptr);
    void pruneOldRuns();

    QString m_root;
    Run m_run;
    int m_keep;
    Retention m_retention;
    QDateTime m_started;
    platform::KeptFolder m_kept;
    bool m_ended = false;
    bool m_unusable = false;
    std::function<void()> m_beforeEnd;
    // A day's single edits.
    bool m_singleEdits = false;
    int m_dayNumber = 0;                           // of the folder open: 1, 2...
    bool m_takenUp = false;                        // an earlier edit's folder
    bool m_editStarted = false;                    // this edit's start line is in its run.txt
    NameSet m_listed;                              // each name run.txt has a line for
    QHash<QByteArray, FileLine> m_editLines;       // single edits: each listed name's last line
    QHash<QByteArray, platform::FileStamp> m_reused;   // copies kept by an earlier edit, by name
};

}  // namespace runs
