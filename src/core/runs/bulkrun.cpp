#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/quietperiod.h"
#include "runs/bulkrun.h"

#include "files/failuretext.h"
#include "files/namerules.h"
#include "runs/rowfate.h"
#include "search/columnrows.h"
#include "search/condition.h"
#include "search/keycolumns.h"
#include "search/pipeline.h"

#include <QDateTime>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace runs {

void RunSink::matched(const QString&, int) {}
void RunSink::changed(const QString&, bool) {}
void RunSink::deleted(const QString&) {}
void RunSink::failed(const QString&, const QString&) {}
void RunSink::unreadable(const QString&, const QString&) {}
void RunSink::deferred(const QString&) {}
void RunSink::rowDone(const RunProgress&) {}
void RunSink::waitingForSaves(int) {}
void RunSink::yield() {}

namespace {

using Mode = RunDescription::Mode;

// How long a wait goes without the sink's yield.
constexpr std::chrono::milliseconds kYieldEvery{20};

// A file the server was saving at its row is come back to after the other
// rows, once its save has had the quiet period to end, a few times at most.
constexpr int kComebacks = 3;

// The run's test; nothing where a condition does not read. `given`: the
// condition as the caller read it.
std::optional<search::FileTest> testOf(const RunDescription& run, const std::optional<search::Condition>& given)
{
    const std::optional<search::Condition> condition = given ? given : search::parseCondition(run.condition);
    if (!condition)
        return std::nullopt;
    std::vector<search::KeyCondition> also;
    for (const FurtherCondition& further : run.also) {
        std::optional<search::Condition> read = search::parseCondition(further.condition);
        if (!read)
            return std::nullopt;
        also.push_back(search::keyCondition(further.section, further.key, std::move(*read)));
    }
    return search::fileTest(run.section, run.keys, *condition, std::move(also));
}

}  // namespace

BulkRun::BulkRun(Over over, RunDescription run, search::FileList files, RunSink& sink, RunFolder* kept)
    : m_over(over), m_run(std::move(run)), m_files(std::move(files)), m_sink(sink), m_kept(kept)
{
    m_result.progress.total = m_files.size();
    // However the run folder is ended (a quit in the middle of the run too),
    // the files changed so far get their lines first.
    if (m_kept)
        m_kept->setBeforeEnd([this] {
            std::vector<Deferred> leftAsTheyAre;
            settle(leftAsTheyAre);
        });
}

BulkRun::~BulkRun()
{
    if (m_kept)
        m_kept->setBeforeEnd({});
}

RunResult BulkRun::exec()
{
    const bool findsNames = m_over == Over::Names && !(m_run.mode == Mode::Delete && m_kept);
    if (!findsNames) {
        m_folder = platform::stamp(m_files.folder);
        if (folderGone())
            return endAsFolderGone();
    }
    if (m_over == Over::Names)
        return overNames();
    const std::optional<search::FileTest> test = testOf(m_run, m_condition);
    if (!test)
        return compareNothing();
    return m_run.mode == Mode::List ? listValues(*test) : actOnValues(*test);
}

// "!" alone is no comparison: it fails at the first key tested, and so the
// run at its first file. A listing of every key of a section whose key list
// is empty tests no key: it goes through every row and matches none.
RunResult BulkRun::compareNothing()
{
    if (m_run.mode != Mode::List || !m_run.allKeys || !m_run.keys.isEmpty())
        return finish(m_files.size() == 0 ? RunFolder::End::Finished : RunFolder::End::Failed);
    RunProgress& progress = m_result.progress;
    while (progress.done < progress.total && !stopped()) {
        ++progress.done;
        m_sink.rowDone(progress);
    }
    return finish(stopped() ? RunFolder::End::Stopped : RunFolder::End::Finished);
}

// Until the quiet period has passed since the latest of those saves, or a
// stop; a millisecond more, as the save's time is finer than the clock.
void BulkRun::waitOutSaves(const std::vector<Deferred>& files)
{
    m_sink.waitingForSaves(int(files.size()));
    qint64 latestNs = 0;
    for (const Deferred& file : files)
        latestNs = std::max(latestNs, file.savedNs);
    const qint64 untilMs = latestNs / 1000000 + platform::quietPeriod() + 1;
    for (qint64 left = untilMs - QDateTime::currentMSecsSinceEpoch(); left > 0 && !stopped();
         left = untilMs - QDateTime::currentMSecsSinceEpoch()) {
        m_sink.yield();
        QThread::msleep(quint64(std::min<qint64>(left, 10)));
    }
}

// The batch's folder flush, then what became of each file in it: changed
// and noted, or come back to later where a save landed meanwhile; then the
// sink hears of the batch's rows in order. False when the run ends with one
// of them.
bool BulkRun::settle(std::vector<Deferred>& later)
{
    const std::vector<platform::Failure> outcome = m_settling.settle();
    // Taken whole, and every line written before the sink hears of any: the
    // sink may end the run folder meanwhile (a quit), which settles again.
    const std::vector<Unsettled> batch = std::exchange(m_unsettled, {});
    enum class Heard { Changed, AlreadySet, Deferred, Failed };
    std::vector<std::pair<Heard, QString>> heard;   // and the reason of a failure
    std::size_t next = 0;
    bool goesOn = true;
    for (const Unsettled& file : batch) {
        if (file.told != Unsettled::Told::Written) {
            heard.push_back({file.told == Unsettled::Told::WrittenAlone ? Heard::Changed
                             : file.told == Unsettled::Told::AlreadySet ? Heard::AlreadySet
                                                                        : Heard::Deferred,
                             {}});
            continue;
        }
        const platform::Failure result = next < outcome.size() ? outcome[next++] : platform::Failure::Other;
        if (result == platform::Failure::Changed || result == platform::Failure::Busy) {
            later.push_back({file.row, platform::stamp(m_files.path(file.row)).modifiedNs});
            heard.push_back({Heard::Deferred, {}});
            continue;
        }
        QString reason;
        if (result != platform::Failure::None)
            reason = files::failureReason(result, files::Action::Write);
        else if (goesOn && m_kept && !m_kept->changed(file.name, file.tested, file.written))
            reason = files::notNotedReason();
        if (result == platform::Failure::None)
            ++m_result.progress.matches;
        if (reason.isEmpty()) {
            heard.push_back({Heard::Changed, {}});
            continue;
        }
        if (goesOn)
            endOn(file.name, reason);
        goesOn = false;
        heard.push_back({Heard::Failed, reason});
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        switch (heard[i].first) {
        case Heard::Changed:
            m_sink.changed(batch[i].name, true);
            break;
        case Heard::AlreadySet:
            m_sink.changed(batch[i].name, false);
            break;
        case Heard::Deferred:
            m_sink.deferred(batch[i].name);
            break;
        case Heard::Failed:
            m_sink.failed(batch[i].name, heard[i].second);
            break;
        }
    }
    return goesOn;
}

RunResult BulkRun::finish(RunFolder::End how)
{
    if (m_kept)
        m_kept->end(how);
    m_result.end = how;
    return m_result;
}

// Not the folder the run started on: gone, or another in its place (the
// empty mount point of an unmounted folder).
bool BulkRun::folderGone() const
{
    const platform::FileStamp now = platform::stamp(m_files.folder);
    return !now.exists || !now.isDir || now.device != m_folder.device || now.file != m_folder.file;
}

RunResult BulkRun::endAsFolderGone()
{
    m_result.folderGone = true;
    return finish(RunFolder::End::Failed);
}

void BulkRun::endOn(const QString& name, const QString& reason)
{
    m_result.failedFile = name;
    m_result.failure = files::failureLine(name, reason);
}

// Files read and tested ahead on worker threads, each finished when its row
// comes up: one changed since it was read is read and tested again.
RunResult BulkRun::listValues(const search::FileTest& test)
{
    // A change's trial reads the section it would write: more than the column holds.
    if (m_columns && !m_run.writesAnotherKey())
        if (const auto fromColumn = m_columns->read(m_files, test))
            return listColumn(test, fromColumn->rows());
    RunProgress& progress = m_result.progress;
    search::Pipeline ahead(m_files, test);
    while (progress.done < progress.total && !stopped()) {
        std::optional<search::FileResult> result = ahead.next(kYieldEvery);
        if (!result) {   // a slow disk
            m_sink.yield();
            continue;
        }
        ahead.freshen(*result);
        if (!result->exists && folderGone())
            return endAsFolderGone();
        if (result->readFailed()) {
            m_sink.unreadable(result->name, files::failureReason(result->failure, files::Action::Read));
        } else if (result->exists && result->matches > 0) {
            // A change's trial stops where the change would; not at a file
            // the server is saving, which the change would come back to.
            if (const QString why = unwritable(m_run, result->text);
                !why.isEmpty() && !platform::withinQuietPeriod(result->stamp)) {
                m_sink.failed(result->name, why);
                endOn(result->name, why);
                return finish(RunFolder::End::Failed);
            }
            progress.matches += result->matches;
            m_sink.matched(result->name, result->matches);
        }
        ++progress.done;
        m_sink.rowDone(progress);
    }
    // The readers hold the folder open: a folder moved away meanwhile was
    // read through to the end, and is still told.
    if (stopped())
        return finish(RunFolder::End::Stopped);
    return folderGone() ? endAsFolderGone() : finish(RunFolder::End::Finished);
}

// The listing answered from the key's column: its rows read again come in
// as the pipeline reads them, the others at once.
RunResult BulkRun::listColumn(const search::FileTest& test, search::ColumnRows& rows)
{
    RunProgress& progress = m_result.progress;
    while (progress.done < progress.total && !stopped()) {
        const std::optional<search::ColumnRow> row = rows.next(kYieldEvery);
        if (!row) {   // a slow disk
            m_sink.yield();
            continue;
        }
        const search::ColumnEntry& entry = row->entry;
        const QString& name = m_files.names.at(row->row);
        if (!entry.exists && folderGone())
            return endAsFolderGone();
        if (entry.readFailed) {
            m_sink.unreadable(name, files::failureReason(entry.failure, files::Action::Read));
        } else if (entry.exists && search::matches(test.condition, entry.value.value_or(QByteArrayView()))) {
            ++progress.matches;
            m_sink.matched(name, 1);
        }
        ++progress.done;
        m_sink.rowDone(progress);
    }
    if (stopped())
        return finish(RunFolder::End::Stopped);
    return folderGone() ? endAsFolderGone() : finish(RunFolder::End::Finished);
}

std::optional<RowFile> BulkRun::columnFile(search::ColumnRows& rows, const search::FileTest& test, int row)
{
    for (;;) {
        if (std::optional<search::ColumnRow> next = rows.next(kYieldEvery)) {
            const search::ColumnEntry& entry = next->entry;
            // A missing file is looked for at its row, where a folder gone is told.
            if (entry.exists && !entry.readFailed
                && !search::matches(test.condition, entry.value.value_or(QByteArrayView())))
                return std::nullopt;
            // Its read was the column's, not the run's test: counted again, not read again.
            if (next->read)
                return RowFile(row, m_files.path(row), std::move(*next->read), nullptr);
            return RowFile(row, m_files.names.at(row), m_files.path(row));
        }
        m_sink.yield();
        if (stopped())   // the row is left unread: the run ends before it
            return RowFile(row, m_files.names.at(row), m_files.path(row));
    }
}

// The row's file as a worker read and tested it ahead, read and tested
// again where it may no longer be the file read; read here once the
// workers are done.
RowFile BulkRun::take(search::Pipeline& ahead, int row)
{
    for (;;) {
        std::optional<search::FileResult> read = ahead.next(kYieldEvery);
        if (read) {
            if (read->row < row)   // a row passed over
                continue;
            // A file saved since its read is told by the folder's notices;
            // one they miss, the write's or deletion's own look finds.
            ahead.freshen(*read);
            // The run's test reads no value: the result's count is matchCount's.
            return RowFile(row, m_files.path(row), std::move(*read), &ahead.test());
        }
        if (ahead.atEnd())
            return RowFile(row, m_files.names.at(row), m_files.path(row));
        m_sink.yield();
    }
}

RunResult BulkRun::actOnValues(const search::FileTest& test)
{
    RunProgress& progress = m_result.progress;
    platform::Settling* const settling = m_run.mode == Mode::Change ? &m_settling : nullptr;
    std::vector<Deferred> deferred;
    // Tells what became of the file; false when the run ends with it.
    const auto follow = [&](const RowAction& action, RowFile& file, std::vector<Deferred>& later) {
        RowFate fate = actOn(action, file);
        // While files wait for their batch's flush, the sink hears of later
        // rows after them.
        const bool waiting = !m_unsettled.empty();
        switch (fate.fate) {
        case Fate::NoMatch:
            // No file at the row: the folder itself may be gone.
            if (!file.content() && !file.unreadable() && folderGone()) {
                m_result.folderGone = true;
                return false;
            }
            return true;
        case Fate::Done:
            ++progress.matches;
            if (m_run.mode != Mode::Change)
                m_sink.deleted(file.name());
            else if (waiting)
                m_unsettled.push_back({fate.alreadySet ? Unsettled::Told::AlreadySet : Unsettled::Told::WrittenAlone,
                                       file.row(), file.name(), {}, {}});
            else
                m_sink.changed(file.name(), !fate.alreadySet);
            return true;
        case Fate::Settling:
            m_unsettled.push_back({Unsettled::Told::Written, file.row(), file.name(), fate.tested, std::move(fate.written)});
            return !m_settling.due() || settle(later);
        case Fate::Busy:
            later.push_back({file.row(), file.stamp().modifiedNs});
            if (waiting)
                m_unsettled.push_back({Unsettled::Told::Deferred, file.row(), file.name(), {}, {}});
            else
                m_sink.deferred(file.name());
            return true;
        case Fate::Failed:
        case Fate::Unreadable:
            // The files before it first; where one of those ends the run, it ends there.
            if (!settle(later))
                return false;
            if (fate.fate == Fate::Failed)
                m_sink.failed(file.name(), fate.reason);
            else
                m_sink.unreadable(file.name(), fate.reason);
            break;
        }
        endOn(file.name(), fate.reason);
        return false;
    };
    const auto leftAsSaved = [&] {
        for (const Deferred& file : deferred)
            m_result.stillSaving.append(m_files.names.at(file.row));
    };
    // The batch waiting is settled before the run ends or waits, whatever ends it.
    const auto endWith = [&](RunFolder::End how) {
        if (!settle(deferred))
            how = RunFolder::End::Failed;
        if (how == RunFolder::End::Stopped)
            leftAsSaved();
        return finish(how);
    };

    // Looked up once for the run's deletions.
    const platform::Folder folder(m_files.folder);
    {
        // From a column, only the rows it says may match are read, here.
        const auto fromColumn = m_columns ? m_columns->read(m_files, test) : nullptr;
        std::optional<search::Pipeline> ahead;
        if (!fromColumn)
            ahead.emplace(m_files, test);
        // Held to the test the workers ran, so that a file unchanged since
        // its read keeps their count and is not tested again.
        const RowAction readAhead{m_run, ahead ? ahead->test() : test, folder, m_kept, settling};
        for (int row = 0; row < progress.total; ++row) {
            std::optional<RowFile> fromRow = fromColumn ? columnFile(fromColumn->rows(), test, row) : take(*ahead, row);
            if (!fromRow) {   // passed over
                ++progress.done;
                m_sink.rowDone(progress);
                if (stopped())
                    return endWith(RunFolder::End::Stopped);
                continue;
            }
            RowFile& file = *fromRow;
            if (stopped())   // asked for while the row was being read: it is not touched
                return endWith(RunFolder::End::Stopped);
            if (!follow(readAhead, file, deferred))
                return endWith(RunFolder::End::Failed);
            ++progress.done;
            m_sink.rowDone(progress);
            if (stopped())
                return endWith(RunFolder::End::Stopped);
        }
    }
    if (!settle(deferred))
        return finish(RunFolder::End::Failed);
    if (stopped())   // asked for as the sink heard of the last batch
        return endWith(RunFolder::End::Stopped);
    const RowAction comeBack{m_run, test, folder, m_kept, settling};
    for (int round = 0; round < kComebacks && !deferred.empty(); ++round) {
        waitOutSaves(deferred);
        if (stopped())
            return endWith(RunFolder::End::Stopped);
        std::vector<Deferred> again;
        for (std::size_t i = 0; i < deferred.size(); ++i) {
            if (stopped()) {   // the files not come back to yet stay as saved
                again.insert(again.end(), deferred.begin() + std::ptrdiff_t(i), deferred.end());
                deferred = std::move(again);
                return endWith(RunFolder::End::Stopped);
            }
            const Deferred& later = deferred[i];
            RowFile file(later.row, m_files.names.at(later.row), m_files.path(later.row));
            // Few files come back: each is settled at once, and told before the yield.
            if (!follow(comeBack, file, again) || !settle(again)) {
                deferred = std::move(again);
                return endWith(RunFolder::End::Failed);
            }
            m_sink.yield();
        }
        deferred = std::move(again);
        if (!settle(deferred))
            return finish(RunFolder::End::Failed);
    }
    leftAsSaved();
    return finish(RunFolder::End::Finished);
}

// A deletion by name needs the run's folder; a file it cannot delete is
// passed over and told, one it cannot keep ends the run, and one the server
// is saving is come back to after the other rows, as in a content run.
RunResult BulkRun::overNames()
{
    RunProgress& progress = m_result.progress;
    const bool deleting = m_run.mode == Mode::Delete && m_kept;
    std::vector<Deferred> deferred;
    // False when the run ends with the row.
    const auto deleteRow = [&](int row, std::vector<Deferred>& later) {
        const QString& name = m_files.names.at(row);
        switch (deleteNamed(*m_kept, m_files.path(row), name)) {
        case NameDeletion::Deleted:
            ++progress.matches;
            m_sink.deleted(name);
            return true;
        case NameDeletion::Busy:
            later.push_back({row, platform::stamp(m_files.path(row)).modifiedNs});
            m_sink.deferred(name);
            return true;
        case NameDeletion::Refused:
            m_sink.failed(name, files::failureReason(platform::lastFailure(), files::Action::Delete));
            return true;
        case NameDeletion::NotKept:
            endOn(name, files::notKeptReason());
            return false;
        case NameDeletion::NotNoted:
            endOn(name, files::notNotedReason());
            return false;
        case NameDeletion::Gone:
            break;
        }
        if (folderGone()) {
            m_result.folderGone = true;
            return false;
        }
        return true;
    };
    for (int row = 0; row < progress.total && !stopped(); ++row) {
        const QString& name = m_files.names.at(row);
        if (files::nameMatches(m_run.condition, name)) {
            m_sink.matched(name, 1);
            if (!deleting)
                ++progress.matches;
            else if (!deleteRow(row, deferred))
                return finish(RunFolder::End::Failed);
        }
        ++progress.done;
        m_sink.rowDone(progress);
    }
    for (int round = 0; round < kComebacks && !deferred.empty() && !stopped(); ++round) {
        waitOutSaves(deferred);
        std::vector<Deferred> again;
        for (std::size_t i = 0; i < deferred.size() && !stopped(); ++i)
            if (!deleteRow(deferred[i].row, again))
                return finish(RunFolder::End::Failed);
        deferred = std::move(again);
    }
    for (const Deferred& file : deferred)
        m_result.stillSaving.append(m_files.names.at(file.row));
    return finish(stopped() ? RunFolder::End::Stopped : RunFolder::End::Finished);
}

}  // namespace runs
