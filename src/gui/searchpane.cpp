// The search frame's commands; their runs go on a worker, shown by a RunView.
#include "searchpane.h"

#include "commandrun.h"
#include "controls.h"
#include "distributionmenu.h"
#include "edgelayout.h"
#include "keepingrun.h"
#include "keylist.h"
#include "messagebox.h"
#include "namelists.h"
#include "runcounts.h"
#include "runview.h"
#include "taskrunner.h"
#include "twips.h"
#include "windowcolumns.h"
#include "windowshared.h"
#include "windowtexts.h"
#include "files/failuretext.h"
#include "runs/bulkrun.h"
#include "runs/rowfate.h"
#include "runs/rundescription.h"
#include "platform/fsys.h"
#include "search/condition.h"

#include <QComboBox>
#include <QGroupBox>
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


runs::RowFile rowFile(const WindowShared& w, int row)
{
    QString name = w.lvwFiles->name(row - 1);
    QString path = platform::filePath(w.sCHRPath, name);
    return runs::RowFile(row, std::move(name), std::move(path));
}


// Every row's file, for reading ahead.
search::FileList rowFiles(const WindowShared& w)
{
    return {w.sCHRPath, w.lvwFiles->names()};
}


}  // namespace

SearchPane::SearchPane(WindowShared& shared, EdgeLayout& layout) : QObject(&shared.window()), m_shared(shared)
{
    build();
    layout.add(Frame1, windowcolumns::top, windowcolumns::bottom);
    shared.lockWhileCommandsRun(Frame1);
    shared.defaultButton.setDefault(btnSearch);
    for (QLineEdit* edit : {searchText, replaceText})
        shared.defaultButton.attach(edit);
    connect(Section, &QComboBox::activated, this, [this] { Section_Click(); });
    connect(searchText, &QLineEdit::textChanged, this, [this] { searchText_Change(); });
    connect(replaceText, &QLineEdit::textChanged, this, [this] { replaceText_Change(); });
    connect(cmbBusOpts, &QComboBox::activated, this, [this] { cmbBusOpts_Click(); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearch_Click(); });
    connect(btnSerRep, &QPushButton::clicked, this, [this] { btnSerRep_Click(); });
    Key->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Key, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { keyListMenu(at); });
}

void SearchPane::build()
{
    Frame1 = place<QGroupBox>(&m_shared.window(), twipsRect(60, 4320, 6675, 1035));
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setTitle(windowtexts::searchFrameTitle());
    Section = place<QComboBox>(Frame1, twipsRect(120, 240, 1455, 315));
    Section->setObjectName(QStringLiteral("Section"));
    Key = place<QComboBox>(Frame1, twipsRect(120, 600, 1455, 315));
    Key->setObjectName(QStringLiteral("Key"));
    lblABus = label(Frame1, windowtexts::searchLabel(), twipsRect(1620, 300, 795, 255));
    lblABus->setObjectName(QStringLiteral("lblABus"));
    lblARemp = label(Frame1, windowtexts::replaceLabel(), twipsRect(1620, 660, 795, 255));
    lblARemp->setObjectName(QStringLiteral("lblARemp"));
    searchText = place<QLineEdit>(Frame1, twipsRect(2400, 240, 2355, 285));
    searchText->setObjectName(QStringLiteral("searchText"));
    searchText->setToolTip(windowtexts::searchTextTip());
    replaceText = place<QLineEdit>(Frame1, twipsRect(2400, 600, 2355, 285));
    replaceText->setObjectName(QStringLiteral("replaceText"));
    replaceText->setToolTip(windowtexts::replaceTextTip());
    btnSearch = button(Frame1, windowtexts::searchCaption(), windowtexts::searchTip(), twipsRect(4800, 240, 1755, 315));
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setEnabled(false);
    btnSerRep = button(Frame1, windowtexts::searchAndCaption(), windowtexts::searchAndTip(),
                       twipsRect(4800, 600, 795, 315));
    btnSerRep->setObjectName(QStringLiteral("btnSerRep"));
    btnSerRep->setEnabled(false);
    // 998 wide, not 915: "Cambiar" beside the style's drop-down arrow.
    cmbBusOpts = place<QComboBox>(Frame1, twipsRect(5640, 600, 998, 315));
    cmbBusOpts->setObjectName(QStringLiteral("cmbBusOpts"));
    cmbBusOpts->addItems(windowtexts::searchAndModes());
}

void SearchPane::start(const QStringList& sections)
{
    {
        const QSignalBlocker block(Section);
        Section->addItems(sections);
        Section->setCurrentIndex(0);
    }
    Section_Click();
    cmbBusOpts->setCurrentIndex(0);
    cmbBusOpts_Click();
}

QStringList SearchPane::sections() const
{
    QStringList names;
    for (int i = 0; i < Section->count(); ++i)
        names.append(Section->itemText(i));
    return names;
}

void SearchPane::Section_Click()
{
    Key->clear();
    bool ok = false;
    Key->addItems(keyList(Section->currentText(), &ok));
    if (!ok) {
        MsgBox(&m_shared.window(), windowtexts::processingError());
        return;
    }
    Key->setCurrentIndex(0);
}

// One key is needed: not the entry that stands for all of them.
void SearchPane::keyListMenu(const QPoint& at)
{
    const QString key = Key->currentText();
    if (key.isEmpty() || key == windowtexts::allKeys())
        return;
    if (distributionChosen(Key, at, key))
        emit distributionAsked(Section->currentText(), key);
}

// The enabling rules of the frame, and the default button they choose.

void SearchPane::searchText_Change()
{
    WindowShared& w = m_shared;
    btnSearch->setEnabled(true);
    w.defaultButton.setDefault(btnSearch);
    if (searchText->text().isEmpty())
        btnSearch->setEnabled(false);
}

void SearchPane::replaceText_Change()
{
    WindowShared& w = m_shared;
    if (searchText->text().isEmpty())
        return;
    btnSerRep->setEnabled(true);
    w.defaultButton.setDefault(btnSerRep);
    cmbBusOpts->setCurrentIndex(0);
    cmbBusOpts_Click();
}

void SearchPane::cmbBusOpts_Click()
{
    if (cmbBusOpts->currentIndex() == 1) {
        btnSerRep->setEnabled(true);
        replaceText->setEnabled(false);
        return;
    }
    if (replaceText->text().isEmpty())
        btnSerRep->setEnabled(false);
    replaceText->setEnabled(true);
}

namespace {

using Mode = runs::RunDescription::Mode;

// The condition typed, read once: the run takes it as read. A comparison
// whose number does not read whole is refused before any file is read (none
// then, the operator told): taken for what it would read as, it may hold for
// nearly every file. "!" alone runs, and fails at the first key tested.
std::optional<search::TypedCondition> acceptedCondition(WindowShared& w, const QString& typed)
{
    search::TypedCondition read = search::readCondition(typed);
    if (read.reading != search::TypedCondition::NoNumber && read.reading != search::TypedCondition::NotWhole)
        return read;
    MsgBox(&w.window(), windowtexts::conditionNotWhole(typed, search::conditionText(read.condition)));
    w.lblStatus->setText(windowtexts::waitingForWork());
    return std::nullopt;
}

}  // namespace

runs::RunDescription SearchPane::description(Mode mode) const
{
    runs::RunDescription run;
    run.command = mode == Mode::Change   ? windowtexts::searchAndChangeRun()
                : mode == Mode::Delete ? windowtexts::searchAndDeleteRun()
                                       : windowtexts::searchRun();
    run.mode = mode;
    run.section = Section->currentText();
    run.keys = QStringList{Key->currentText()};
    run.condition = searchText->text();
    if (mode == Mode::Change)
        run.newValue = replaceText->text();
    return run;
}

bool SearchPane::Searcher(const QString& sPutStr, int X, quint8 iMod)
{
    WindowShared& w = m_shared;
    const std::optional<search::Condition> condition = search::parseCondition(sPutStr);
    if (!condition || X < 1 || X > w.lvwFiles->count())
        return false;
    runs::RunDescription run = description(iMod == 1 ? Mode::Change : iMod == 2 ? Mode::Delete : Mode::List);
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

QString folderGoneText(const WindowShared& w)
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
    ContentJob(WindowShared& w, runs::RunDescription described, const search::TypedCondition& read, RunView::Shape shape)
        : run(std::move(described)), command(w),
          keeping(run.mode == Mode::List ? nullptr : std::make_unique<KeepingRun>(w, run.record())),
          view(std::move(shape)),
          bulk(runs::BulkRun::Over::Values, run, rowFiles(w), view.relay(), keeping ? &keeping->folder() : nullptr)
    {
        bulk.answerFrom(w.keyColumns);
        if (read.reading == search::TypedCondition::Accepted)
            bulk.useCondition(read.condition);
    }

    const runs::RunDescription run;
    CommandRun command;
    std::unique_ptr<KeepingRun> keeping;
    RunView view;
    runs::BulkRun bulk;
    runs::RunResult result;
};

// The status line and lists of a content run as the window shows them.
RunView::Shape contentShape(WindowShared& w, QComboBox* keyBox, const runs::RunDescription& run)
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
        shape.atBatch = [key = keyBox, keys = int(run.keys.size())](int done) { key->setCurrentIndex(1 + done % keys); };
    return shape;
}

// Starts the run on a worker; `ended` tells what it did once it is over.
// Stop ends it after the file it is on.
void startContent(WindowShared& w, std::shared_ptr<ContentJob> job, std::function<void(ContentJob&)> ended)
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

RunOutcome listingOutcome(WindowShared& w, QComboBox* keyBox, const ContentJob& job)
{
    const runs::RunResult& result = job.result;
    if (job.run.allKeys)
        keyBox->setCurrentIndex(0);
    if (result.folderGone)
        return {RunEnd::Failed, folderGoneText(w), {}, {}};
    if (result.end == runs::RunFolder::End::Failed) {
        // Failed on no file's line: at the first key it tested, which the key list shows.
        if (job.run.allKeys)
            keyBox->setCurrentIndex(1);
        return {RunEnd::Failed, result.failure, {}, {}};
    }
    const QStringList& unread = job.view.unreadable();
    const RunCounts counts{RunCounts::Of::Matches, result.progress.done, job.view.matched(), 0, {}};
    return {RunEnd::Done, {}, unread.isEmpty() ? QString() : files::notReadText(unread), counts};
}

// Files left because the server was saving them are named only when the
// run was not stopped before it came back to them.
RunOutcome replacingOutcome(const WindowShared& w, ContentJob& job)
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
void endRun(WindowShared& w, const RunOutcome& run, const QString& closing, const QString& stopped = {})
{
    const QString error = windowtexts::processingError();
    showCounts(w.ResFiles, run.counts);
    switch (run.end) {
    case RunEnd::Done:
    case RunEnd::Stopped:
        w.lblStatus->setText(run.end == RunEnd::Stopped && !stopped.isEmpty() ? stopped : closing);
        if (!run.lateNote.isEmpty())
            MsgBox(&w.window(), run.lateNote);
        break;
    case RunEnd::Failed:
        MsgBox(&w.window(), run.failure.isEmpty() ? error : QString(error % u'\n' % run.failure));
        break;
    }
}

}  // namespace

void SearchPane::btnSearch_Click()
{
    WindowShared& w = m_shared;
    if (w.runInProgress())
        return;
    runs::RunDescription run = description(Mode::List);
    std::optional<search::TypedCondition> read;
    {
        const CommandRun checking(w);   // the controls as while the run goes, for the message
        read = acceptedCondition(w, run.condition);
        if (!read)
            return;
    }
    if (run.keys.front() == windowtexts::allKeys()) {
        run.allKeys = true;
        run.keys.clear();
        for (int j = 1; j < Key->count(); ++j)
            run.keys.append(Key->itemText(j));
    }
    RunView::Shape shape = contentShape(w, Key, run);
    auto job = std::make_shared<ContentJob>(w, std::move(run), *read, std::move(shape));
    startContent(w, std::move(job), [this](ContentJob& job) {
        WindowShared& w = m_shared;
        endRun(w, listingOutcome(w, Key, job), windowtexts::searchFinished());
    });
}

void SearchPane::btnSerRep_Click()
{
    WindowShared& w = m_shared;
    if (w.runInProgress())
        return;
    const int chosen = cmbBusOpts->currentIndex();
    const Mode mode = chosen == 0 ? Mode::Change : chosen == 1 ? Mode::Delete : Mode::List;
    runs::RunDescription run = description(mode);
    std::optional<search::TypedCondition> read;
    {
        const CommandRun checking(w);   // the controls as while the run goes, for the messages
        // Nothing asks for confirmation before a change or deletion, so a run
        // that would act on the wrong key or on nearly every file never starts:
        // not on "[TODO]", which no file holds, nor on nothing when the key list
        // could not be read.
        if (const QString& key = run.keys.front(); key.isEmpty() || key == windowtexts::allKeys()) {
            MsgBox(&w.window(), windowtexts::oneKeyNeeded());
            return;
        }
        if (run.condition.isEmpty()) {
            MsgBox(&w.window(), windowtexts::searchTextNeeded());
            return;
        }
        read = acceptedCondition(w, run.condition);
        if (!read)
            return;
    }
    RunView::Shape shape = contentShape(w, Key, run);
    auto job = std::make_shared<ContentJob>(w, std::move(run), *read, std::move(shape));
    startContent(w, std::move(job), [this](ContentJob& job) {
        WindowShared& w = m_shared;
        const RunOutcome outcome = replacingOutcome(w, job);
        const bool deleting = job.run.mode == Mode::Delete;
        if (deleting)
            w.lvwFiles->viewport()->update();   // the deleted files' rows stay listed, greyed
        const int acted = outcome.counts.acted;
        endRun(w, outcome, windowtexts::searchAndReplaceFinished(),
               deleting ? windowtexts::stoppedAfterDeleting(acted) : windowtexts::stoppedAfterChanging(acted));
    });
}
