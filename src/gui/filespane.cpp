// The file-name commands, and the window's sink of their runs.
#include "filespane.h"

#include "frmMain.h"
#include "messagebox.h"
#include "namelists.h"
#include "paintpacer.h"
#include "runcounts.h"
#include "windowtexts.h"
#include "files/failuretext.h"
#include "files/namerules.h"
#include "runs/bulkrun.h"
#include "runs/rundescription.h"
#include "platform/fsys.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringBuilder>

#include <functional>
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

// A run by name as the window shows it: its progress in the status line and
// the names it finds in the results. Painting them at every row would cost
// far more than comparing the names (and every insertion into the results
// lays the whole list out again), so they are painted, and the names found
// put in, now and then. Between rows the window gets its events, and Stop
// or Quit end the run after the file. A deleting run passes over a file it
// cannot delete (read-only, in use, no permission), named to the operator
// at the end, and stops at a file it cannot keep.
class NamesRun : public runs::RunSink {
public:
    // The progress text for the rows done, "done/total".
    using ProgressText = std::function<QString(QStringView count)>;

    NamesRun(frmMain& w, int total, const QString& opening, ProgressText progress, bool listsFound)
        : m_window(w), m_progress(std::move(progress)), m_listsFound(listsFound), m_total(QString::number(total)),
          m_pacer({w.lblStatus, w.ResFiles})
    {
        w.lblStatus->setText(opening);
        if (listsFound)
            w.ResFiles->clear();
        w.bStop = false;
        m_pacer.paint();   // the opening text and the emptied results at once
    }

    NamesRun(const NamesRun&) = delete;
    NamesRun& operator=(const NamesRun&) = delete;

    // `counted`: what the counts line tells of the run; `kept`, its run folder.
    Deletions exec(runs::BulkRun& run, RunCounts::Of counted, const runs::RunFolder* kept)
    {
        m_run = &run;
        const runs::RunResult result = run.exec();
        m_window.ResFiles->addItems(std::exchange(m_found, {}));
        m_window.lvwFiles->viewport()->update();   // rows of deleted files greyed
        const QString folderGone = windowtexts::characterFolderGone(platform::nativePath(m_window.sCHRPath));
        const bool stopped = result.end == runs::RunFolder::End::Stopped;
        return {result.progress.matches,
                m_notDeleted,
                result.folderGone ? folderGone : result.failure,
                stopped ? QStringList() : result.stillSaving,
                stopped,
                {counted, result.progress.done, m_matched, m_deleted, kept ? kept->folder() : QString()}};
    }

    void matched(const QString& name, int) override
    {
        ++m_matched;
        if (m_listsFound)
            m_found.append(name);
    }
    void deleted(const QString& name) override
    {
        ++m_deleted;
        m_window.lvwFiles->markDeleted(name);
    }
    void failed(const QString& name, const QString&) override { m_notDeleted.append(name); }
    // Between rows, and while the run waits out the saves of files it came
    // to as they were saved: the window gets its events, and Stop is heard.
    void yield() override
    {
        QCoreApplication::processEvents();
        if (m_window.shouldStop())
            m_run->stop();
    }

    void rowDone(const runs::RunProgress& done) override
    {
        frmMain& w = m_window;
        w.lblStatus->setText(m_progress(QString(QString::number(done.done) % u'/' % m_total)));
        if (m_pacer.due()) {
            w.ResFiles->addItems(std::exchange(m_found, {}));
            m_pacer.paint();
        }
        yield();
    }

private:
    frmMain& m_window;
    const ProgressText m_progress;
    const bool m_listsFound;
    const QString m_total;
    PaintPacer m_pacer;
    runs::BulkRun* m_run = nullptr;
    QStringList m_found;
    QStringList m_notDeleted;
    int m_matched = 0;
    int m_deleted = 0;
};

// After the closing text: a deletion that left files behind must not read
// as done. A command stopped on a file it could not keep has no closing
// text; one stopped by Stop says so, with how many files it deleted.
void tellNotDeleted(frmMain& w, const Deletions& deletions, const QString& closing)
{
    showCounts(w.ResFiles, deletions.counts);
    if (!deletions.stoppedOn.isEmpty()) {
        MsgBox(&w, windowtexts::processingError() + u'\n' + deletions.stoppedOn);
        return;
    }
    w.lblStatus->setText(deletions.stopped ? windowtexts::stoppedAfterDeleting(deletions.done) : closing);
    if (!deletions.failed.isEmpty())
        MsgBox(&w, files::notDeletedText(deletions.failed));
    if (!deletions.stillSaving.isEmpty())
        MsgBox(&w, files::beingSavedText(deletions.stillSaving, files::Action::Delete));
}

// A find by name's opening text in the status line.
using NamesOpening = QString (*)(QStringView text, QStringView count);

// The walk both finds share, looking for the text the run took at its
// click; both tell their rows as the plain find does. Returns what a
// deleting walk deleted and what it had to leave.
Deletions walkNames(frmMain& w, const runs::RunDescription& run, NamesOpening opening, runs::RunFolder* deleting)
{
    const QString& text = run.condition;
    const QStringList& rows = w.lvwFiles->names();
    NamesRun shown(w, int(rows.size()), opening(text, windowtexts::notYetCounted()),
                   [&text](QStringView count) { return windowtexts::searchingNames(text, count); }, true);
    runs::BulkRun names(runs::BulkRun::Over::Names, run, {w.sCHRPath, rows}, shown, deleting);
    return shown.exec(names, deleting ? RunCounts::Of::Deletions : RunCounts::Of::Matches, deleting);
}

// What a find by name does, as the text box holds it at the click.
runs::RunDescription nameFind(const frmMain& w, runs::RunDescription::Mode mode)
{
    runs::RunDescription run;
    run.command = mode == runs::RunDescription::Mode::Delete ? windowtexts::findAndDeleteNamesRun()
                                                       : windowtexts::findNamesRun();
    run.mode = mode;
    run.condition = w.txtFileBus->text();
    return run;
}

}  // namespace

FilesPane::FilesPane(frmMain& window) : QObject(&window), m_window(window)
{
    connect(window.cmdFileBus, &QPushButton::clicked, this, [this] { cmdFileBus_Click(); });
    connect(window.cmdBusDel, &QPushButton::clicked, this, [this] { cmdBusDel_Click(); });
    connect(window.cmdDelSel, &QPushButton::clicked, this, [this] { cmdDelSel_Click(); });
    connect(window.cmdAddToRes, &QPushButton::clicked, this, [this] { cmdAddToRes_Click(); });
}

void FilesPane::cmdFileBus_Click()
{
    frmMain& w = m_window;
    const frmMain::CommandRun command(w);
    if (!command.started())
        return;
    const Deletions found = walkNames(w, nameFind(w, runs::RunDescription::Mode::List), windowtexts::searchingNames, nullptr);
    showCounts(w.ResFiles, found.counts);
    w.lblStatus->setText(windowtexts::searchFinished());
}

void FilesPane::cmdBusDel_Click()
{
    frmMain& w = m_window;
    const frmMain::CommandRun command(w);
    if (!command.started())
        return;
    const runs::RunDescription run = nameFind(w, runs::RunDescription::Mode::Delete);
    // The empty text matches every row: deleting them all is never meant.
    if (run.condition.isEmpty()) {
        MsgBox(&w, windowtexts::textNeededToDelete());
        return;
    }
    frmMain::KeepingRun keeping(w, run.record());
    const Deletions deletions = walkNames(w, run, windowtexts::searchingAndDeletingNames, &keeping.folder());
    tellNotDeleted(w, deletions, windowtexts::filesDeletedCount(deletions.done));
}

void FilesPane::cmdDelSel_Click()
{
    frmMain& w = m_window;
    const frmMain::CommandRun command(w);
    if (!command.started())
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
    frmMain::KeepingRun keeping(w, run.record());
    NamesRun shown(w, int(selected.size()), windowtexts::deletingSelected(windowtexts::notYetCounted()),
                   windowtexts::deletingSelected, false);
    runs::BulkRun deleting(runs::BulkRun::Over::Names, run, {w.sCHRPath, selected}, shown, &keeping.folder());
    tellNotDeleted(w, shown.exec(deleting, RunCounts::Of::SelectedDeletions, &keeping.folder()),
                   windowtexts::selectedFilesDeleted());
}

void FilesPane::cmdAddToRes_Click()
{
    frmMain& w = m_window;
    // The results are a run's while it goes.
    const frmMain::CommandRun command(w);
    if (!command.started())
        return;
    w.ResFiles->addItem(files::handEntryName(w.txtNewFile->text()));
}
