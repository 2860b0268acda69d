// The file-name operations of the main window.
#include "frmMain.h"

#include "messagebox.h"
#include "namelists.h"
#include "paintpacer.h"
#include "windowtexts.h"
#include "files/failuretext.h"
#include "files/namerules.h"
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

// Deletes one row's file, keeping it in the run's folder. One still there
// afterwards (read-only, in use, no permission) is named to the operator at
// the end; one already gone, or a folder in its place, is no file to delete.
// False when the file could not be kept: the command stops there.
bool deleteRowFile(RunFolder& kept, const QString& folder, const QString& name, Deletions& deletions)
{
    switch (kept.remove(folder + name, name)) {
    case RunFolder::Removal::Removed:
        ++deletions.done;
        return true;
    case RunFolder::Removal::Refused:
    case RunFolder::Removal::Changed:   // written or replaced meanwhile: left for the operator to look at
        if (const fsys::Failure why = fsys::lastFailure(); why != fsys::Failure::Missing && why != fsys::Failure::NotAFile)
            deletions.failed.append(name);
        return true;
    case RunFolder::Removal::NotKept:
        break;
    }
    deletions.stoppedOn = files::failureLine(name, files::notKeptReason());
    kept.end(RunFolder::End::Failed);
    return false;
}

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
// click. Names found go into the results when the window is painted: every
// insertion lays the whole list out again, and an empty text finds every row.
// Returns what a deleting walk deleted and what it had to leave.
Deletions walkNames(frmMain& w, const RunDescription& run, NamesProgress opening, RunFolder* deleting)
{
    const QString& text = run.condition;
    w.lblStatus->setText(opening(text, windowtexts::notYetCounted()));
    w.ResFiles->clear();
    const int total = w.lvwFiles->count();
    const QString totalText = QString::number(total);
    w.bStop = false;
    Deletions deletions;
    // Painting the status line and the results at every row would cost far
    // more than comparing the names.
    PaintPacer pacer({w.lblStatus, w.ResFiles});
    pacer.paint();   // the opening text and the emptied results at once
    QStringList found;
    for (int position = 1; position <= total && !w.shouldStop(); ++position) {
        const QString name = w.lvwFiles->name(position - 1);
        if (files::nameMatches(text, name)) {
            found.append(name);
            if (deleting && !deleteRowFile(*deleting, w.sCHRPath, name, deletions))
                break;
        }
        w.lblStatus->setText(windowtexts::searchingNames(text, QString(QString::number(position) % u'/' % totalText)));
        if (pacer.due()) {
            w.ResFiles->addItems(std::exchange(found, {}));
            pacer.paint();
        }
        QCoreApplication::processEvents();
    }
    w.ResFiles->addItems(found);
    if (deleting)
        deleting->end(w.shouldStop() ? RunFolder::End::Stopped : RunFolder::End::Finished);
    return deletions;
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
    tellNotDeleted(*this, deletions, windowtexts::filesDeletedCount(deletions.done));
}

void frmMain::cmdDelSel_Click()
{
    const CommandRun command(*this);
    if (!command.started())
        return;
    // One step without a yield; a file that cannot be deleted is passed
    // over, and named once the closing text is shown.
    const int total = lvwFiles->count();
    KeepingRun keeping(*this, {windowtexts::deleteSelectedCaption(), {}, {}, {}, {}});
    Deletions deletions;
    for (int i = 0; i < total; ++i) {
        if (lvwFiles->isRowSelected(i) && !deleteRowFile(keeping.folder(), sCHRPath, lvwFiles->name(i), deletions))
            break;
    }
    keeping.folder().end(RunFolder::End::Finished);
    tellNotDeleted(*this, deletions, windowtexts::selectedFilesDeleted());
}

void frmMain::cmdAddToRes_Click()
{
    // The results are a run's while it goes.
    const CommandRun command(*this);
    if (!command.started())
        return;
    ResFiles->addItem(files::handEntryName(txtNewFile->text()));
}
