// The search frame's commands; their runs go on a worker, shown by a RunView.
#include "searchpane.h"

#include "frmMain.h"

#include "messagebox.h"
#include "namelists.h"
#include "runcounts.h"
#include "runview.h"
#include "taskrunner.h"
#include "windowtexts.h"
#include "files/failuretext.h"
#include "runs/bulkrun.h"
#include "runs/rowfate.h"
#include "runs/rundescription.h"
#include "platform/fsys.h"
#include "search/condition.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringBuilder>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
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

// The condition typed, read once: the run takes it as read. A comparison
// whose number does not read whole is refused before any file is read (none
// then, the operator told): taken for what it would read as, it may hold for
// nearly every file. "!" alone runs, and fails at the first key tested.
std::optional<search::TypedCondition> acceptedCondition(frmMain& w, const QString& typed)
{
    search::TypedCondition read = search::readCondition(typed);
    if (read.reading != search::TypedCondition::NoNumber && read.reading != search::TypedCondition::NotWhole)
        return read;
    MsgBox(&w, windowtexts::conditionNotWhole(typed, search::conditionText(read.condition)));
    w.lblStatus->setText(windowtexts::waitingForWork());
    return std::nullopt;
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

enum class RunEnd { Done, Stopped, Failed };

// How a run ended and what it has to tell.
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

// A content run under way on a worker, and what its end is shown from, held
// until then. The run holds every file to what it took at its click; a change
// or deletion keeps what it touches in a run folder. The listing reads and
// tests its files ahead on further workers; a file changed since it was read
// ahead is read and tested again when its row comes up. A run on one key
// answers from its column in the window's key columns, which nothing else
// touches while the command runs.
struct ContentJob {
    ContentJob(frmMain& w, runs::RunDescription described, const search::TypedCondition& read, RunView::Shape shape)
        : run(std::move(described)), command(w),
          keeping(run.mode == Mode::List ? nullptr : std::make_unique<frmMain::KeepingRun>(w, run.record())),
          view(std::move(shape)),
          bulk(runs::BulkRun::Over::Values, run, rowFiles(w), view.relay(), keeping ? &keeping->folder() : nullptr)
    {
        bulk.answerFrom(w.keyColumns);
        if (read.reading == search::TypedCondition::Accepted)
            bulk.useCondition(read.condition);
    }

    const runs::RunDescription run;
    frmMain::CommandRun command;
    std::unique_ptr<frmMain::KeepingRun> keeping;
    RunView view;
    runs::BulkRun bulk;
    runs::RunResult result;
};

// The status line and lists of a content run as the window shows them.
RunView::Shape contentShape(frmMain& w, const runs::RunDescription& run)
{
    const bool listing = run.mode == Mode::List;
    RunView::Shape shape;
    shape.status = w.lblStatus;
    shape.results = w.ResFiles;
    shape.files = w.lvwFiles;
    shape.progress = [listing, total = QString::number(w.lvwFiles->count())](int done) {
        return listing ? windowtexts::searchingFiles(done, total) : windowtexts::searchingAndReplacing(done, total);
    };
    // Said in the status line: the rows are all done, and the run is not.
    shape.waiting = [](int files) { return windowtexts::waitingForServerSaves(std::size_t(files)); };
    shape.lists = listing ? RunView::Shape::Lists::Matches : RunView::Shape::Lists::Outcomes;
    // The key list steps through the keys tested, where it can be seen.
    if (listing && run.allKeys && !run.keys.isEmpty())
        shape.atBatch = [key = w.Key, keys = int(run.keys.size())](int done) { key->setCurrentIndex(1 + done % keys); };
    return shape;
}

// Starts the run on a worker; `ended` tells what it did once it is over.
// Stop ends it after the file it is on.
void startContent(frmMain& w, std::shared_ptr<ContentJob> job, std::function<void(ContentJob&)> ended)
{
    w.ResFiles->clear();
    showCounts(w.ResFiles, {});
    w.bStop = false;
    w.tasks().start([job] { job->result = job->bulk.exec(); },
                    [job, ended = std::move(ended)] {
                        job->view.finish();
                        ended(*job);
                    },
                    [job] { job->bulk.stop(); });
}

RunOutcome listingOutcome(frmMain& w, const ContentJob& job)
{
    const runs::RunResult& result = job.result;
    if (job.run.allKeys)
        w.Key->setCurrentIndex(0);
    if (result.folderGone)
        return {RunEnd::Failed, folderGoneText(w), {}, {}};
    if (result.end == runs::RunFolder::End::Failed) {
        // Failed on no file's line: at the first key it tested, which the key list shows.
        if (job.run.allKeys)
            w.Key->setCurrentIndex(1);
        return {RunEnd::Failed, result.failure, {}, {}};
    }
    const QStringList& unread = job.view.unreadable();
    const RunCounts counts{RunCounts::Of::Matches, result.progress.done, job.view.matched(), 0, {}};
    return {RunEnd::Done, {}, unread.isEmpty() ? QString() : files::notReadText(unread), counts};
}

// Files left because the server was saving them are named only when the
// run was not stopped before it came back to them.
RunOutcome replacingOutcome(const frmMain& w, ContentJob& job)
{
    const runs::RunResult& result = job.result;
    const RunEnd how = result.end == runs::RunFolder::End::Failed    ? RunEnd::Failed
                     : result.end == runs::RunFolder::End::Stopped ? RunEnd::Stopped
                                                                   : RunEnd::Done;
    const bool told = how == RunEnd::Done && !result.stillSaving.isEmpty();
    const bool deleting = job.run.mode == Mode::Delete;
    const files::Action action = deleting ? files::Action::Delete : files::Action::Write;
    const RunCounts counts{deleting ? RunCounts::Of::Deletions : RunCounts::Of::Changes, result.progress.done,
                           job.view.matched() + int(result.stillSaving.size()), job.view.actedOn(),
                           job.keeping ? job.keeping->folder().folder() : QString()};
    return {how, result.folderGone ? folderGoneText(w) : result.failure,
            told ? files::beingSavedText(result.stillSaving, action) : QString(), counts};
}

// The status line keeps its texts; what went wrong with single files is
// told in a message after them. A stopped run says so, with what it did.
void endRun(frmMain& w, const RunOutcome& run, const QString& closing, const QString& stopped = {})
{
    const QString error = windowtexts::processingError();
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
    }
}

}  // namespace

void SearchPane::btnSearch_Click()
{
    frmMain& w = m_window;
    if (w.runInProgress())
        return;
    runs::RunDescription run = searchDescription(w, Mode::List);
    std::optional<search::TypedCondition> read;
    {
        const frmMain::CommandRun checking(w);   // the controls as while the run goes, for the message
        read = acceptedCondition(w, run.condition);
        if (!read)
            return;
    }
    if (run.keys.front() == windowtexts::allKeys()) {
        run.allKeys = true;
        run.keys.clear();
        for (int j = 1; j < w.Key->count(); ++j)
            run.keys.append(w.Key->itemText(j));
    }
    RunView::Shape shape = contentShape(w, run);
    auto job = std::make_shared<ContentJob>(w, std::move(run), *read, std::move(shape));
    startContent(w, std::move(job), [this](ContentJob& job) {
        frmMain& w = m_window;
        endRun(w, listingOutcome(w, job), windowtexts::searchFinished());
    });
}

void SearchPane::btnSerRep_Click()
{
    frmMain& w = m_window;
    if (w.runInProgress())
        return;
    const int chosen = w.cmbBusOpts->currentIndex();
    const Mode mode = chosen == 0 ? Mode::Change : chosen == 1 ? Mode::Delete : Mode::List;
    runs::RunDescription run = searchDescription(w, mode);
    std::optional<search::TypedCondition> read;
    {
        const frmMain::CommandRun checking(w);   // the controls as while the run goes, for the messages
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
        read = acceptedCondition(w, run.condition);
        if (!read)
            return;
    }
    RunView::Shape shape = contentShape(w, run);
    auto job = std::make_shared<ContentJob>(w, std::move(run), *read, std::move(shape));
    startContent(w, std::move(job), [this](ContentJob& job) {
        frmMain& w = m_window;
        const RunOutcome outcome = replacingOutcome(w, job);
        const bool deleting = job.run.mode == Mode::Delete;
        if (deleting)
            w.lvwFiles->viewport()->update();   // the deleted files' rows stay listed, greyed
        const int acted = outcome.counts.acted;
        endRun(w, outcome, windowtexts::searchAndReplaceFinished(),
               deleting ? windowtexts::stoppedAfterDeleting(acted) : windowtexts::stoppedAfterChanging(acted));
    });
}
