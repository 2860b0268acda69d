#pragma once
// A bulk run over the character files, carried out by one object: the
// content runs (list, change or delete the files whose value meets a
// condition) and the runs by name (find, find-and-delete, delete a given
// list). It is described once, at its start (RunDescription), holds every
// file to that, and tells a sink what it does; the window and the command
// line are two sinks. A stop asked for from anywhere (another thread, a
// signal handler, the sink itself) ends it after the file it is on.
//
// A change or deletion run keeps every file it touches in its RunFolder
// first, writes or deletes a file only as it tested it (one saved since is
// tested again; one unchanged since a worker read and tested it ahead keeps
// that test), comes back at the end to files the server was saving at
// their row, and ends at the first file it cannot read, change or delete.
// A change run flushes the character folder once for a batch of files
// (platform::Settling); a file counts as changed, in run.txt and to the sink,
// once the flush that covers it is done.
//
// Every run but a find by name ends, as failed with folderGone, when the
// character folder is not there at its start, or is found gone (moved,
// deleted, unmounted: no longer the folder it started on) at a file missing
// from it: it then changes and deletes nothing more.
#include "platform/filestamp.h"
#include "platform/settling.h"
#include "runs/rundescription.h"
#include "runs/runfolder.h"
#include "search/condition.h"
#include "search/filelist.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>
#include <vector>

namespace search {
struct FileTest;
class ColumnRows;
class KeyColumns;
class Pipeline;
}

namespace runs {

class RowFile;

// A matching file the server may be saving: its row, and the time of the save seen.
struct Deferred {
    int row;
    qint64 savedNs;
};

struct RunProgress {
    int done = 0;      // rows done
    int total = 0;
    int matches = 0;   // matches listed, files changed or deleted
};

struct RunResult {
    RunFolder::End end = RunFolder::End::Finished;
    QString failedFile;        // the file a failed run ended on; empty when none did
    QString failure;           // the line that tells it: "b.chr: es de solo lectura."
    QStringList stillSaving;   // matches the server was saving each time the run came to them: left as they were
    bool folderGone = false;   // it failed as the character folder was gone; failure is empty then
    RunProgress progress;
};

// What a run tells as it goes. Every call comes from the thread running it.
class RunSink {
public:
    virtual ~RunSink() = default;
    // A match of a listing, `count` times for the all-keys listing; a name
    // a find by name found (a deleting one also before its deletion).
    virtual void matched(const QString& name, int count);
    // A change run set the value; `written` false when it was there already.
    virtual void changed(const QString& name, bool written);
    virtual void deleted(const QString& name);
    // A match the run could not change or delete: a content run ends with
    // it, a deletion by name goes on.
    virtual void failed(const QString& name, const QString& reason);
    // A file that could not be read: a listing passes over it, a change or
    // deletion ends with it.
    virtual void unreadable(const QString& name, const QString& reason);
    // A match the server may be saving now: come back to after the other rows.
    virtual void deferred(const QString& name);
    // After each row; a stop asked for here ends the run before the next.
    virtual void rowDone(const RunProgress& progress);
    // The rows are done; the run waits for the quiet period after the
    // saves of `files` it deferred.
    virtual void waitingForSaves(int files);
    // While the run waits for a file to be read or for a save's quiet
    // period: the window handles its events here.
    virtual void yield();
};

class BulkRun {
public:
    enum class Over { Values, Names };
    // `kept`: the run's folder, for a change or deletion (none: nothing is
    // kept; a deletion by name needs one). The run ends it.
    BulkRun(Over over, RunDescription run, search::FileList files, RunSink& sink, RunFolder* kept = nullptr);
    ~BulkRun();
    BulkRun(const BulkRun&) = delete;
    BulkRun& operator=(const BulkRun&) = delete;

    // A content run on one key answers its test from the key's column in
    // `columns` (search::KeyColumns), and keeps it there; a change or
    // deletion still reads and tests each file it writes. Before exec.
    void answerFrom(search::KeyColumns& columns) { m_columns = &columns; }

    // The run's condition as its caller has already read it from the
    // description's text (search::readCondition, accepted), so that it is
    // not read again. Before exec.
    void useCondition(search::Condition condition) { m_condition = std::move(condition); }

    RunResult exec();

    // Ends the run after the file it is on. Async-signal-safe, from any thread.
    void stop() noexcept { m_stop.store(true, std::memory_order_relaxed); }
    std::atomic<bool>& stopFlag() noexcept { return m_stop; }
    bool stopped() const noexcept { return m_stop.load(std::memory_order_relaxed); }

private:
    RunResult listValues(const search::FileTest& test);
    RunResult listColumn(const search::FileTest& test, search::ColumnRows& rows);
    // The next row, `row`, from the column: nothing where the column says
    // its file does not match (it is not read), else its file, as the column
    // read it again just now, or to be read. Stopped meanwhile: left unread.
    std::optional<RowFile> columnFile(search::ColumnRows& rows, const search::FileTest& test, int row);
    RunResult actOnValues(const search::FileTest& test);
    RunResult overNames();
    RunResult compareNothing();
    RowFile take(search::Pipeline& ahead, int row);
    bool folderGone() const;
    RunResult endAsFolderGone();
    void endOn(const QString& name, const QString& reason);
    RunResult finish(RunFolder::End how);
    void waitOutSaves(const std::vector<Deferred>& files);
    bool settle(std::vector<Deferred>& later);

    const Over m_over;
    const RunDescription m_run;
    const search::FileList m_files;
    RunSink& m_sink;
    RunFolder* const m_kept;
    search::KeyColumns* m_columns = nullptr;
    std::optional<search::Condition> m_condition;   // as the caller read it; none: read here
    platform::FileStamp m_folder;   // the character folder as the run found it at its start
    RunResult m_result;
    // A change run's files whose outcome waits for their batch's folder
    // flush (platform::Settling), and between them the rows the sink is to hear
    // of after them, so that it hears of every row in order.
    struct Unsettled {
        // Written: its outcome waits for the flush. WrittenAlone: written
        // and noted without waiting (in place, where no temporary fits).
        enum class Told { Written, WrittenAlone, AlreadySet, Deferred };
        Told told;
        int row;
        QString name;
        platform::FileStamp tested;   // Written: the stamp of the bytes kept,
        QByteArray written;       // and what replaced them
    };
    platform::Settling m_settling;
    std::vector<Unsettled> m_unsettled;
    std::atomic<bool> m_stop = false;
    static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets the stop flag");
};

}  // namespace runs
