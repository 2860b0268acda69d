// The search frame's commands, and the window's sink of their runs.
#include "searchpane.h"

#include "frmMain.h"

#include "messagebox.h"
#include "namelists.h"
#include "paintpacer.h"
#include "runcounts.h"
#include "yieldpacer.h"
#include "windowtexts.h"
#include "files/failuretext.h"
#include "runs/bulkrun.h"
#include "runs/rowfate.h"
#include "runs/rundescription.h"
#include "platform/fsys.h"
#include "search/condition.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringBuilder>
#include <QTreeWidget>

#include <algorithm>
#include <optional>
#include <utility>

namespace {


runs::RowFile rowFile(const frmMain& w, int row)
{
    QString name = w.lvwFiles->name(row - 1);
    QString path = platform::filePath(w.sCHRPath, name);
    return runs::RowFile(row, std::move(name), std::move(path));
}


// Every row's file, for reading ahead.
search::FileList rowFiles(const frmMain& w)
{
    return {w.sCHRPath, w.lvwFiles->names()};
}


// What a command keeps while the core run walks the rows, as the run's
// sink: the matches not yet shown; the pacer of the controls that change at
// every file; and the files a listing could not read. Every insertion into
// the results list lays the whole list out again, so matches go in by
// batches at paints: at each while the list has room to show them, and past
// that once they are a quarter of those listed, so that a long listing (all
// keys) costs about one layout of the whole list, not one at every paint.
// Between rows the window gets its events, and Stop or Quit end the run
// after the file.
class SearchRun : public runs::RunSink {
public:
    SearchRun(frmMain& w, const runs::RunDescription& run) : m_window(w), m_run(run), m_pacer({w.lblStatus, w.Key, w.ResFiles})
    {
        m_pacer.paint();   // the emptied results at once; clearing a long list takes a while
    }

    ~SearchRun() override { flush(Batch::Whole); }

    SearchRun(const SearchRun&) = delete;
    SearchRun& operator=(const SearchRun&) = delete;

    // The run whose stop the window's Stop and Quit ask for.
    runs::RunResult exec(runs::BulkRun& bulk)
    {
        m_bulk = &bulk;
        return bulk.exec();
    }

    const QStringList& unreadable() const { return m_unreadable; }
    // Files matched, and files whose bytes the run changed or that it deleted.
    int filesMatched() const { return m_filesMatched; }
    int filesActedOn() const { return m_actedOn; }

    void matched(const QString& name, int count) override
    {
        ++m_filesMatched;
        for (int m = 0; m < count; ++m)
            m_matches.append(name);
    }
    void changed(const QString& name, bool written) override
    {
        actedOn(name, written);
    }
    void deleted(const QString& name) override
    {
        m_window.lvwFiles->markDeleted(name);
        actedOn(name, true);
    }
    void failed(const QString& name, const QString&) override { actedOn(name, false); }
    // A listing goes on past a file it cannot read and names it at the end.
    void unreadable(const QString& name, const QString&) override
    {
        if (listing())
            m_unreadable.append(name);
    }

    void rowDone(const runs::RunProgress& progress) override
    {
        if (listing())
            listed(progress.done);
        else
            replaced(progress.done);
    }

    void waitingForSaves(int files) override
    {
        // Said in the status line: the rows are all done, and the run is not.
        m_window.lblStatus->setText(windowtexts::waitingForServerSaves(std::size_t(files)));
        m_waitedForSaves = true;
    }

    // The window stays alive while a slow disk has not given the row yet.
    void yield() override
    {
        if (listing())
            showYield();
        else
            QCoreApplication::processEvents();
        tick();
        stopIfAsked();
    }

    // After every file: now and then the window catches up.
    void tick()
    {
        if (!m_pacer.due())
            return;
        flush(Batch::AtPaint);
        showProgress();
        m_pacer.paint();
    }

private:
    bool listing() const { return m_run.mode == runs::RunDescription::Mode::List; }

    // A match a change or deletion came to; once the saves waited for are
    // over, the status line tells the run's progress again.
    void actedOn(const QString& name, bool acted)
    {
        m_matches.append(name);
        ++m_filesMatched;
        if (acted)
            ++m_actedOn;
        if (std::exchange(m_waitedForSaves, false))
            m_window.lblStatus->setText(windowtexts::searchingAndReplacing(m_lastRow, m_total));
    }

    void stopIfAsked()
    {
        if (m_window.shouldStop())
            m_bulk->stop();
    }

    // A listing's rows done are put in the status line only where it can
    // be seen: at a yield or a paint, as it would be after every row.
    void listed(int row)
    {
        frmMain& w = m_window;
        // The key list steps through the keys tested, where it can be seen.
        if (m_pacer.due() && m_run.allKeys && !m_run.keys.isEmpty()) {
            w.Key->setCurrentIndex(1 + row % int(m_run.keys.size()));
            tick();
            w.Key->setCurrentIndex(0);
        }
        if (m_yields.due()) {
            showYield();
            stopIfAsked();
            if (w.bQuit)
                return;
        }
        m_done = row;
        tick();
    }

    void replaced(int row)
    {
        m_lastRow = row;
        QCoreApplication::processEvents();
        if (m_window.shouldStop()) {
            m_bulk->stop();
            return;
        }
        m_window.lblStatus->setText(windowtexts::searchingAndReplacing(row, m_total));
        tick();
    }

    void showYield()
    {
        showProgress();
        m_yields.yield();
    }

    enum class Batch { AtPaint, Whole };
    void flush(Batch batch)
    {
        ResultListView* results = m_window.ResFiles;
        const int listed = results->count();
        const int room = results->viewport()->height() / std::max(1, results->fontMetrics().height());
        if (batch == Batch::AtPaint && listed > room && m_matches.size() < listed / 4)
            return;
        results->addItems(std::exchange(m_matches, {}));
    }

    void showProgress()
    {
        if (m_done == m_shown)
            return;
        m_window.lblStatus->setText(windowtexts::searchingFiles(m_done, m_total));
        m_shown = m_done;
    }

    frmMain& m_window;
    const runs::RunDescription& m_run;
    runs::BulkRun* m_bulk = nullptr;
    PaintPacer m_pacer;
    YieldPacer m_yields;
    const QString m_total = QString::number(m_window.lvwFiles->count());
    int m_done = 0;
    int m_shown = 0;
    int m_lastRow = 0;
    int m_filesMatched = 0;
    int m_actedOn = 0;
    bool m_waitedForSaves = false;
    QStringList m_matches;
    QStringList m_unreadable;
};

}  // namespace

SearchPane::SearchPane(frmMain& window) : QObject(&window), m_window(window)
{
    frmMain& w = window;
    connect(w.searchText, &QLineEdit::textChanged, this, [this] { searchText_Change(); });
    connect(w.replaceText, &QLineEdit::textChanged, this, [this] { replaceText_Change(); });
    connect(w.cmbBusOpts, &QComboBox::activated, this, [this] { cmbBusOpts_Click(); });
    connect(w.btnSearch, &QPushButton::clicked, this, [this] { btnSearch_Click(); });
    connect(w.btnSerRep, &QPushButton::clicked, this, [this] { btnSerRep_Click(); });
}

// The enabling rules of the frame, and the default button they choose.

void SearchPane::searchText_Change()
{
    frmMain& w = m_window;
    w.btnSearch->setEnabled(true);
    w.defaultButton.setDefault(w.btnSearch);
    if (w.searchText->text().isEmpty())
        w.btnSearch->setEnabled(false);
}

void SearchPane::replaceText_Change()
{
    frmMain& w = m_window;
    if (w.searchText->text().isEmpty())
        return;
    w.btnSerRep->setEnabled(true);
    w.defaultButton.setDefault(w.btnSerRep);
    w.cmbBusOpts->setCurrentIndex(0);
    cmbBusOpts_Click();
}

void SearchPane::cmbBusOpts_Click()
{
    frmMain& w = m_window;
    if (w.cmbBusOpts->currentIndex() == 1) {
        w.btnSerRep->setEnabled(true);
        w.replaceText->setEnabled(false);
        return;
    }
    if (w.replaceText->text().isEmpty())
        w.btnSerRep->setEnabled(false);
    w.replaceText->setEnabled(true);
}

namespace {

using Mode = runs::RunDescription::Mode;

// What a search command does, as the controls stand at its click: the
// section, the one key shown, the search text and, for a change, the new value.
runs::RunDescription searchDescription(const frmMain& w, Mode mode)
{
    runs::RunDescription run;
    run.command = mode == Mode::Change   ? windowtexts::searchAndChangeRun()
                : mode == Mode::Delete ? windowtexts::searchAndDeleteRun()
                                       : windowtexts::searchRun();
    run.mode = mode;
    run.section = w.Section->currentText();
    run.keys = QStringList{w.Key->currentText()};
    run.condition = w.searchText->text();
    if (mode == Mode::Change)
        run.newValue = w.replaceText->text();
    return run;
}

// A comparison whose number does not read whole is refused before any file
// is read: taken for what it would read as, it may hold for nearly every file.
// "!" alone runs, and fails at the first key tested.
bool refusedCondition(frmMain& w, const QString& typed)
{
    const search::TypedCondition read = search::readCondition(typed);
    if (read.reading != search::TypedCondition::NoNumber && read.reading != search::TypedCondition::NotWhole)
        return false;
    MsgBox(&w, windowtexts::conditionNotWhole(typed, search::conditionText(read.condition)));
    w.lblStatus->setText(windowtexts::waitingForWork());
    return true;
}

}  // namespace

bool SearchPane::Searcher(const QString& sPutStr, int X, quint8 iMod)
{
    frmMain& w = m_window;
    const std::optional<search::Condition> condition = search::parseCondition(sPutStr);
    if (!condition || X < 1 || X > w.lvwFiles->count())
        return false;
    runs::RunDescription run = searchDescription(w, iMod == 1 ? Mode::Change : iMod == 2 ? Mode::Delete : Mode::List);
    run.condition = sPutStr;
    const search::FileTest test = search::fileTest(run.section, run.keys, *condition);
    runs::RowFile file = rowFile(w, X);
    const platform::Folder folder(w.sCHRPath);
    const runs::RowFate fate = runs::actOn({run, test, folder, nullptr}, file);
    if (fate.fate == runs::Fate::Done || fate.fate == runs::Fate::Failed)
        w.ResFiles->addItem(file.name());
    if (fate.fate == runs::Fate::Done && run.mode == Mode::Delete) {
        w.lvwFiles->markDeleted(file.name());
        w.lvwFiles->viewport()->update();
    }
    return fate.fate == runs::Fate::Done || fate.fate == runs::Fate::NoMatch;
}

namespace {

enum class RunEnd { Done, Stopped, Failed, Quit };

// How a run ended and what it has to tell, kept past the run: its controls
// are painted again only once it is over.
struct RunOutcome {
    RunEnd end = RunEnd::Done;
    QString failure;    // the file that ended the run, and why
    QString lateNote;   // the files a run passed over, told after its closing text
    RunCounts counts;
};

QString folderGoneText(const frmMain& w)
{
    return windowtexts::characterFolderGone(platform::nativePath(w.sCHRPath));
}

// The listing reads and tests its files ahead on worker threads, all held
// to the test the run took at its click; a file changed since it was read
// ahead is read and tested again when its row comes up.
RunOutcome searchRows(frmMain& w, const runs::RunDescription& run)
{
    SearchRun shown(w, run);
    runs::BulkRun listing(runs::BulkRun::Over::Values, run, rowFiles(w), shown);
    listing.answerFrom(w.keyColumns);
    const runs::RunResult result = shown.exec(listing);
    if (result.folderGone)
        return {RunEnd::Failed, folderGoneText(w), {}, {}};
    if (result.end == runs::RunFolder::End::Failed) {
        // Failed on no file's line: at the first key it tested, which the key list shows.
        if (run.allKeys)
            w.Key->setCurrentIndex(1);
        return {RunEnd::Failed, result.failure, {}, {}};
    }
    const QStringList& unread = shown.unreadable();
    const RunCounts counts{RunCounts::Of::Matches, result.progress.done, shown.filesMatched(), 0, {}};
    return {w.bQuit ? RunEnd::Quit : RunEnd::Done, {}, unread.isEmpty() ? QString() : files::notReadText(unread),
            counts};
}

// Changes or deletes every matching file, held to what the run took at its
// click whatever the controls show meanwhile. Files left because the server
// was saving them are named only when the run was not stopped before it
// came back to them.
RunOutcome replaceRows(frmMain& w, const runs::RunDescription& run)
{
    SearchRun shown(w, run);
    frmMain::KeepingRun keeping(w, run.record());
    runs::BulkRun replacing(runs::BulkRun::Over::Values, run, rowFiles(w), shown, &keeping.folder());
    replacing.answerFrom(w.keyColumns);
    const runs::RunResult result = shown.exec(replacing);
    const RunEnd how = result.end == runs::RunFolder::End::Failed ? RunEnd::Failed
                     : w.bQuit                              ? RunEnd::Quit
                     : result.end == runs::RunFolder::End::Stopped ? RunEnd::Stopped
                                                             : RunEnd::Done;
    const bool told = how == RunEnd::Done && !result.stillSaving.isEmpty();
    const bool deleting = run.mode == Mode::Delete;
    const files::Action action = deleting ? files::Action::Delete : files::Action::Write;
    const RunCounts counts{deleting ? RunCounts::Of::Deletions : RunCounts::Of::Changes, result.progress.done,
                           shown.filesMatched() + int(result.stillSaving.size()), shown.filesActedOn(),
                           keeping.folder().folder()};
    return {how, result.folderGone ? folderGoneText(w) : result.failure,
            told ? files::beingSavedText(result.stillSaving, action) : QString(), counts};
}

// The status line keeps its texts; what went wrong with single files is
// told in a message after them. A stopped run says so, with what it did.
void endRun(frmMain& w, const RunOutcome& run, const QString& closing, const QString& stopped = {})
{
    const QString error = windowtexts::processingError();
    if (run.end != RunEnd::Quit)
        showCounts(w.ResFiles, run.counts);
    switch (run.end) {
    case RunEnd::Done:
    case RunEnd::Stopped:
        w.lblStatus->setText(run.end == RunEnd::Stopped && !stopped.isEmpty() ? stopped : closing);
        if (!run.lateNote.isEmpty())
            MsgBox(&w, run.lateNote);
        break;
    case RunEnd::Failed:
        MsgBox(&w, run.failure.isEmpty() ? error : QString(error % u'\n' % run.failure));
        break;
    case RunEnd::Quit:   // the program is ending
        break;
    }
}

}  // namespace

void SearchPane::btnSearch_Click()
{
    frmMain& w = m_window;
    const frmMain::CommandRun command(w);
    if (!command.started())
        return;
    runs::RunDescription run = searchDescription(w, Mode::List);
    if (refusedCondition(w, run.condition))
        return;
    if (run.keys.front() == windowtexts::allKeys()) {
        run.allKeys = true;
        run.keys.clear();
        for (int j = 1; j < w.Key->count(); ++j)
            run.keys.append(w.Key->itemText(j));
    }
    w.ResFiles->clear();
    showCounts(w.ResFiles, {});
    w.bStop = false;
    endRun(w, searchRows(w, run), windowtexts::searchFinished());
}

void SearchPane::btnSerRep_Click()
{
    frmMain& w = m_window;
    const frmMain::CommandRun command(w);
    if (!command.started())
        return;
    const int chosen = w.cmbBusOpts->currentIndex();
    const Mode mode = chosen == 0 ? Mode::Change : chosen == 1 ? Mode::Delete : Mode::List;
    const runs::RunDescription run = searchDescription(w, mode);
    // Nothing asks for confirmation before a change or deletion, so a run
    // that would act on the wrong key or on nearly every file never starts:
    // not on "[TODO]", which no file holds, nor on nothing when the key list
    // could not be read.
    if (const QString& key = run.keys.front(); key.isEmpty() || key == windowtexts::allKeys()) {
        MsgBox(&w, windowtexts::oneKeyNeeded());
        return;
    }
    if (run.condition.isEmpty()) {
        MsgBox(&w, windowtexts::searchTextNeeded());
        return;
    }
    if (refusedCondition(w, run.condition))
        return;
    w.ResFiles->clear();
    showCounts(w.ResFiles, {});
    w.bStop = false;
    const RunOutcome outcome = replaceRows(w, run);
    if (run.mode == Mode::Delete)
        w.lvwFiles->viewport()->update();   // the deleted files' rows stay listed, greyed
    const int acted = outcome.counts.acted;
    endRun(w, outcome, windowtexts::searchAndReplaceFinished(),
           run.mode == Mode::Delete ? windowtexts::stoppedAfterDeleting(acted) : windowtexts::stoppedAfterChanging(acted));
}
