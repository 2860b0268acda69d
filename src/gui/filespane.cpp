// The file-name commands; their runs go on a worker, shown by a RunView.
#include "filespane.h"

#include "commandrun.h"
#include "controls.h"
#include "edgelayout.h"
#include "keepingrun.h"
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
#include "files/namerules.h"
#include "runs/bulkrun.h"
#include "runs/rundescription.h"
#include "platform/fsys.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringBuilder>

#include <functional>
#include <memory>
#include <utility>

namespace {

// The files a deleting command took away, those it had to leave, and the
// file it stopped before when that file could not be kept.
struct Deletions {
    int done = 0;
    QStringList failed;
    QString stoppedOn;   // the failure line, or that the character folder is gone
    QStringList stillSaving;   // being saved each time the run came to them: left as they were
    bool stopped = false;      // by Stop: the files still being saved were left for that
    RunCounts counts;
};

// A run by name under way on a worker, and what its end is shown from,
// held until then: a deleting one keeps its files in a run folder.
struct NamesJob {
    NamesJob(WindowShared& w, const runs::RunDescription& run, const QStringList& names, RunView::Shape shape, bool keeps)
        : command(w), keeping(keeps ? std::make_unique<KeepingRun>(w, run.record()) : nullptr),
          view(std::move(shape)),
          bulk(runs::BulkRun::Over::Names, run, {w.sCHRPath, names}, view.relay(), kept())
    {
    }
    runs::RunFolder* kept() { return keeping ? &keeping->folder() : nullptr; }

    CommandRun command;
    std::unique_ptr<KeepingRun> keeping;
    RunView view;
    runs::BulkRun bulk;
    runs::RunResult result;
};

// What a run by name did, `counted` as its counts line tells it.
Deletions namesDone(const WindowShared& w, NamesJob& job, RunCounts::Of counted)
{
    const runs::RunResult& result = job.result;
    const QString folderGone = windowtexts::characterFolderGone(platform::nativePath(w.sCHRPath));
    const bool stopped = result.end == runs::RunFolder::End::Stopped;
    return {result.progress.matches,
            job.view.notActedOn(),
            result.folderGone ? folderGone : result.failure,
            stopped ? QStringList() : result.stillSaving,
            stopped,
            {counted, result.progress.done, job.view.matched(), job.view.actedOn(),
             job.kept() ? job.kept()->folder() : QString()}};
}

// The run's status line and lists as the window shows them: `progress`, the
// text for the rows done as "done/total".
RunView::Shape namesShape(WindowShared& w, int total, std::function<QString(QStringView count)> progress, bool listsFound)
{
    RunView::Shape shape;
    shape.status = w.lblStatus;
    shape.results = w.ResFiles;
    shape.files = w.lvwFiles;
    shape.progress = [progress = std::move(progress), total = QString::number(total)](int done) {
        return progress(QString(QString::number(done) % u'/' % total));
    };
    shape.lists = listsFound ? RunView::Shape::Lists::Matches : RunView::Shape::Lists::Nothing;
    return shape;
}

// Starts the run on a worker, its opening text shown; `ended` tells what it
// did once it is over. Stop ends it after the file it is on.
void startNames(WindowShared& w, std::shared_ptr<NamesJob> job, const QString& opening, bool listsFound,
                std::function<void(NamesJob&)> ended)
{
    w.lblStatus->setText(opening);
    if (listsFound)
        w.ResFiles->clear();
    w.bStop = false;
    w.tasks().start([job] { job->result = job->bulk.exec(); },
                    [shared = &w, job, ended = std::move(ended)] {
                        job->view.finish();
                        shared->lvwFiles->viewport()->update();   // rows of deleted files greyed
                        ended(*job);
                    },
                    [job] { job->bulk.stop(); });
}

// After the closing text: a deletion that left files behind must not read
// as done. A command stopped on a file it could not keep has no closing
// text; one stopped by Stop says so, with how many files it deleted.
void tellNotDeleted(WindowShared& w, const Deletions& deletions, const QString& closing)
{
    showCounts(w.ResFiles, deletions.counts);
    if (!deletions.stoppedOn.isEmpty()) {
        MsgBox(&w.window(), windowtexts::processingError() + u'\n' + deletions.stoppedOn);
        return;
    }
    w.lblStatus->setText(deletions.stopped ? windowtexts::stoppedAfterDeleting(deletions.done) : closing);
    if (!deletions.failed.isEmpty())
        MsgBox(&w.window(), files::notDeletedText(deletions.failed));
    if (!deletions.stillSaving.isEmpty())
        MsgBox(&w.window(), files::beingSavedText(deletions.stillSaving, files::Action::Delete));
}

// A find by name's opening text in the status line.
using NamesOpening = QString (*)(QStringView text, QStringView count);

// The walk both finds share, looking for the text the run took at its
// click; both tell their rows as the plain find does. `ended` tells what a
// deleting walk deleted and what it had to leave.
void walkNames(WindowShared& w, const runs::RunDescription& run, NamesOpening opening, std::function<void(NamesJob&)> ended)
{
    const QString& text = run.condition;
    const QStringList& rows = w.lvwFiles->names();
    const bool deleting = run.mode == runs::RunDescription::Mode::Delete;
    auto job = std::make_shared<NamesJob>(
        w, run, rows,
        namesShape(w, int(rows.size()), [text](QStringView count) { return windowtexts::searchingNames(text, count); },
                   true),
        deleting);
    startNames(w, std::move(job), opening(text, windowtexts::notYetCounted()), true, std::move(ended));
}

}  // namespace

FilesPane::FilesPane(WindowShared& shared, EdgeLayout& layout) : QObject(&shared.window()), m_shared(shared)
{
    QWidget* const window = &shared.window();
    cmdFileBus = button(window, windowtexts::findNamesCaption(), windowtexts::findNamesTip(), twipsRect(60, 3660, 675, 315));
    cmdFileBus->setObjectName(QStringLiteral("cmdFileBus"));
    // "y Eliminar" takes 38 twips from its right neighbour, which has them to spare.
    cmdBusDel = button(window, windowtexts::findAndDeleteNamesCaption(), windowtexts::findAndDeleteNamesTip(),
                       twipsRect(720, 3660, 833, 315));
    cmdBusDel->setObjectName(QStringLiteral("cmdBusDel"));
    cmdDelSel = button(window, windowtexts::deleteSelectedCaption(), windowtexts::deleteSelectedTip(),
                       twipsRect(1538, 3660, 997, 315));
    cmdDelSel->setObjectName(QStringLiteral("cmdDelSel"));
    txtFileBus = place<QLineEdit>(window, twipsRect(60, 3960, 2475, 315));
    txtFileBus->setObjectName(QStringLiteral("txtFileBus"));
    buildHandEntry();

    using namespace windowcolumns;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdFileBus, cmdBusDel, cmdDelSel})
        layout.add(w, top, bottom);
    layout.add(txtFileBus, fileColumn, bottom);
    layout.add(txtNewFile, resultsColumn, bottom);
    layout.add(cmdAddToRes, rightEdge, bottom);
    for (QWidget* control : std::initializer_list<QWidget*>{txtFileBus, cmdFileBus, cmdBusDel, cmdDelSel, cmdAddToRes})
        shared.lockWhileCommandsRun(control);
    const std::pair<QLineEdit*, QPushButton*> actsOn[] = {{txtFileBus, cmdFileBus}, {txtNewFile, cmdAddToRes}};
    for (const auto& [edit, target] : actsOn) {
        connect(edit, &QLineEdit::textChanged, this, [this, target = target] { m_shared.defaultButton.setDefault(target); });
        shared.defaultButton.attach(edit);
    }
    connect(cmdFileBus, &QPushButton::clicked, this, [this] { cmdFileBus_Click(); });
    connect(cmdBusDel, &QPushButton::clicked, this, [this] { cmdBusDel_Click(); });
    connect(cmdDelSel, &QPushButton::clicked, this, [this] { cmdDelSel_Click(); });
    connect(cmdAddToRes, &QPushButton::clicked, this, [this] { cmdAddToRes_Click(); });
}

void FilesPane::buildHandEntry()
{
    QWidget* const window = &m_shared.window();
    txtNewFile = place<QLineEdit>(window, twipsRect(7620, 4200, 1155, 285));
    txtNewFile->setObjectName(QStringLiteral("txtNewFile"));
    cmdAddToRes = button(window, windowtexts::addToResultsCaption(), windowtexts::addToResultsTip(),
                         twipsRect(8760, 4200, 555, 315));
    cmdAddToRes->setObjectName(QStringLiteral("cmdAddToRes"));
}

// What a find by name does, as the text box holds it at the click.
runs::RunDescription FilesPane::nameFind(runs::RunDescription::Mode mode) const
{
    runs::RunDescription run;
    run.command = mode == runs::RunDescription::Mode::Delete ? windowtexts::findAndDeleteNamesRun()
                                                       : windowtexts::findNamesRun();
    run.mode = mode;
    run.condition = txtFileBus->text();
    return run;
}

void FilesPane::cmdFileBus_Click()
{
    WindowShared& w = m_shared;
    if (w.runInProgress())
        return;
    walkNames(w, nameFind(runs::RunDescription::Mode::List), windowtexts::searchingNames, [this](NamesJob& job) {
        WindowShared& w = m_shared;
        showCounts(w.ResFiles, namesDone(w, job, RunCounts::Of::Matches).counts);
        w.lblStatus->setText(windowtexts::searchFinished());
    });
}

void FilesPane::cmdBusDel_Click()
{
    WindowShared& w = m_shared;
    if (w.runInProgress())
        return;
    const runs::RunDescription run = nameFind(runs::RunDescription::Mode::Delete);
    // The empty text matches every row: deleting them all is never meant.
    if (run.condition.isEmpty()) {
        const CommandRun command(w);   // the controls as while a command runs, for the message
        MsgBox(&w.window(), windowtexts::textNeededToDelete());
        return;
    }
    walkNames(w, run, windowtexts::searchingAndDeletingNames, [this](NamesJob& job) {
        WindowShared& w = m_shared;
        const Deletions deletions = namesDone(w, job, RunCounts::Of::Deletions);
        tellNotDeleted(w, deletions, windowtexts::filesDeletedCount(deletions.done));
    });
}

// The deletions go on a worker, the window painted and answering meanwhile.
void FilesPane::cmdDelSel_Click()
{
    WindowShared& w = m_shared;
    if (w.runInProgress())
        return;
    // A file that cannot be deleted is passed over, and named once the
    // closing text is shown.
    QStringList selected;
    for (int i = 0, total = w.lvwFiles->count(); i < total; ++i)
        if (w.lvwFiles->isRowSelected(i))
            selected.append(w.lvwFiles->name(i));
    runs::RunDescription run;
    run.command = windowtexts::deleteSelectedCaption();
    run.mode = runs::RunDescription::Mode::Delete;   // the empty text: every name given
    auto job = std::make_shared<NamesJob>(w, run, selected,
                                          namesShape(w, int(selected.size()), windowtexts::deletingSelected, false), true);
    startNames(w, std::move(job), windowtexts::deletingSelected(windowtexts::notYetCounted()), false, [this](NamesJob& job) {
        WindowShared& w = m_shared;
        tellNotDeleted(w, namesDone(w, job, RunCounts::Of::SelectedDeletions), windowtexts::selectedFilesDeleted());
    });
}

void FilesPane::cmdAddToRes_Click()
{
    WindowShared& w = m_shared;
    // The results are a run's while it goes.
    const CommandRun command(w);
    if (!command.started())
        return;
    w.ResFiles->addItem(files::handEntryName(txtNewFile->text()));
}
