// The file-name operations of the main window.
#include "frmMain.h"

#include "messagebox.h"
#include "namelists.h"
#include "paintpacer.h"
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

#include <utility>

namespace {

// The files a deleting command took away, those it had to leave, and the
// file it stopped before when that file could not be kept.
struct Deletions {
    int done = 0;
    QStringList failed;
    QString stoppedOn;   // the failure line
};

// What a run by name tells the window. A deleting run passes over a file
// it cannot delete (read-only, in use, no permission), named to the
// operator at the end, and stops at a file it cannot keep.
class NameSink : public runs::RunSink {
public:
    // Names found go into the results when the window is painted: every
    // insertion lays the whole list out again, and an empty text finds every row.
    QStringList found;
    QStringList notDeleted;

    void matched(const QString& name, int) override { found.append(name); }
    void failed(const QString& name, const QString&) override { notDeleted.append(name); }

    Deletions deletions(const runs::RunResult& result) const
    {
        return {result.progress.matches, notDeleted, result.failure};
    }
};

// After the closing text: a deletion that left files behind must not read
// as done. A command stopped on a file it could not keep has no closing text.
void tellNotDeleted(frmMain& w, const Deletions& deletions, const QString& closing)
{
    if (!deletions.stoppedOn.isEmpty()) {
        MsgBox(&w, windowtexts::processingError() + u'\n' + deletions.stoppedOn);
        return;
    }
    w.lblStatus->setText(closing);
    if (!deletions.failed.isEmpty())
        MsgBox(&w, files::notDeletedText(deletions.failed));
}

// A find by name's progress text in the status line.
using NamesProgress = QString (*)(QStringView text, QStringView count);

// The walk both finds share, looking for the text the run took at its
// click. Returns what a deleting walk deleted and what it had to leave.
Deletions walkNames(frmMain& w, const RunDescription& run, NamesProgress opening, RunFolder* deleting)
{
    const QString& text = run.condition;
    w.lblStatus->setText(opening(text, windowtexts::notYetCounted()));
    w.ResFiles->clear();
    const QString totalText = QString::number(w.lvwFiles->count());
    w.bStop = false;
    // Painting the status line and the results at every row would cost far
    // more than comparing the names.
    PaintPacer pacer({w.lblStatus, w.ResFiles});
    pacer.paint();   // the opening text and the emptied results at once

    struct Walk : NameSink {
        frmMain& w;
        const QString& text;
        const QString& totalText;
        PaintPacer& pacer;
        runs::BulkRun* run = nullptr;
        Walk(frmMain& window, const QString& t, const QString& total, PaintPacer& p)
            : w(window), text(t), totalText(total), pacer(p) {}
        void rowDone(const runs::RunProgress& done) override
        {
            w.lblStatus->setText(windowtexts::searchingNames(text, QString(QString::number(done.done) % u'/' % totalText)));
            if (pacer.due()) {
                w.ResFiles->addItems(std::exchange(found, {}));
                pacer.paint();
            }
            QCoreApplication::processEvents();
            if (w.shouldStop())
                run->stop();
        }
    } walk(w, text, totalText, pacer);
    runs::BulkRun names(runs::BulkRun::Over::Names, run, {w.sCHRPath, w.lvwFiles->names()}, walk, deleting);
    walk.run = &names;
    const runs::RunResult result = names.exec();
    w.ResFiles->addItems(walk.found);
    return walk.deletions(result);
}

// What a find by name does, as the text box holds it at the click.
RunDescription nameFind(const frmMain& w, RunDescription::Mode mode)
{
    RunDescription run;
    run.command = mode == RunDescription::Mode::Delete ? windowtexts::findAndDeleteNamesRun()
                                                       : windowtexts::findNamesRun();
    run.mode = mode;
    run.condition = w.txtFileBus->text();
    return run;
}

}  // namespace

void frmMain::wireFiles()
{
    connect(cmdFileBus, &QPushButton::clicked, this, [this] { cmdFileBus_Click(); });
    connect(cmdBusDel, &QPushButton::clicked, this, [this] { cmdBusDel_Click(); });
    connect(cmdDelSel, &QPushButton::clicked, this, [this] { cmdDelSel_Click(); });
    connect(cmdAddToRes, &QPushButton::clicked, this, [this] { cmdAddToRes_Click(); });
}

void frmMain::cmdFileBus_Click()
{
    const CommandRun command(*this);
    if (!command.started())
        return;
    walkNames(*this, nameFind(*this, RunDescription::Mode::List), windowtexts::searchingNames, nullptr);
    lblStatus->setText(windowtexts::searchFinished());
}

void frmMain::cmdBusDel_Click()
{
    const CommandRun command(*this);
    if (!command.started())
        return;
    const RunDescription run = nameFind(*this, RunDescription::Mode::Delete);
    // The empty text matches every row: deleting them all is never meant.
    if (run.condition.isEmpty()) {
        MsgBox(this, windowtexts::textNeededToDelete());
        return;
    }
    KeepingRun keeping(*this, run.record());
    const Deletions deletions = walkNames(*this, run, windowtexts::searchingAndDeletingNames, &keeping.folder());
    tellNotDeleted(*this, deletions,
                   windowtexts::filesDeletedCount(deletions.done));
}

void frmMain::cmdDelSel_Click()
{
    const CommandRun command(*this);
    if (!command.started())
        return;
    // One step without a yield; a file that cannot be deleted is passed
    // over, and named once the closing text is shown.
    QStringList selected;
    for (int i = 0, total = lvwFiles->count(); i < total; ++i)
        if (lvwFiles->isRowSelected(i))
            selected.append(lvwFiles->name(i));
    RunDescription run;
    run.command = windowtexts::deleteSelectedCaption();
    run.mode = RunDescription::Mode::Delete;   // the empty text: every name given
    KeepingRun keeping(*this, run.record());
    NameSink sink;
    runs::BulkRun deleting(runs::BulkRun::Over::Names, run, {sCHRPath, selected}, sink, &keeping.folder());
    tellNotDeleted(*this, sink.deletions(deleting.exec()),
                   windowtexts::selectedFilesDeleted());
}

void frmMain::cmdAddToRes_Click()
{
    // The results are a run's while it goes.
    const CommandRun command(*this);
    if (!command.started())
        return;
    ResFiles->addItem(files::handEntryName(txtNewFile->text()));
}
