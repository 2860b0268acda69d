// The file-name operations of the main window.
#include "app/frmMain.h"

#include "app/messagebox.h"
#include "app/paintpacer.h"
#include "files/failuretext.h"
#include "files/namerules.h"
#include "platform/fsys.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringBuilder>
#include <QTreeWidget>

#include <utility>

namespace {

// The files a deleting command took away, and those it had to leave.
struct Deletions {
    int done = 0;
    QStringList failed;
};

// Deletes one row's file. One still there afterwards (read-only, in use, no
// permission) is named to the operator at the end; one already gone, or a
// folder in its place, is no file to delete.
void deleteRowFile(const QString& folder, const QString& name, Deletions& deletions)
{
    if (fsys::deleteFile(folder + name)) {
        ++deletions.done;
        return;
    }
    const fsys::Failure why = fsys::lastFailure();
    if (why != fsys::Failure::Missing && why != fsys::Failure::NotAFile)
        deletions.failed.append(name);
}

// After the closing text: a deletion that left files behind must not read as done.
void tellNotDeleted(frmMain& w, const Deletions& deletions)
{
    if (!deletions.failed.isEmpty())
        MsgBox(&w, files::notDeletedText(deletions.failed));
}

// Built in one allocation: it is made at every row.
QString progress(QStringView opening, const QString& text, const QString& count)
{
    return opening % text % u" en nombres de archivo... " % count;
}

// The walk both finds share. The search text is read afresh for every row,
// so an edit during the walk applies from the next row. A deleting walk
// deletes each file it lists and never acts on an empty text: with the text
// box cleared halfway it would otherwise delete every remaining file.
// Names found go into the results when the window is painted: every
// insertion lays the whole list out again, and an empty text finds every row.
// Returns what a deleting walk deleted and what it had to leave.
Deletions walkNames(frmMain& w, const QString& opening, bool deleting)
{
    w.lblStatus->setText(progress(opening, w.txtFileBus->text(), QStringLiteral("x/x")));
    w.ResFiles->clear();
    const int total = w.lvwFiles->topLevelItemCount();
    const QString totalText = QString::number(total);
    w.bStop = false;
    Deletions deletions;
    // Painting the status line and the results at every row would cost far
    // more than comparing the names.
    PaintPacer pacer({w.lblStatus, w.ResFiles});
    pacer.paint();   // the opening text and the emptied results at once
    QStringList found;
    for (int position = 1; position <= total && !w.shouldStop(); ++position) {
        const QString text = w.txtFileBus->text();
        const QString name = w.lvwFiles->topLevelItem(position - 1)->text(0);
        if (files::nameMatches(text, name) && !(deleting && text.isEmpty())) {
            found.append(name);
            if (deleting)
                deleteRowFile(w.sCHRPath, name, deletions);
        }
        w.lblStatus->setText(progress(u"Buscando ", text, QString::number(position) % u'/' % totalText));
        if (pacer.due()) {
            w.ResFiles->addItems(std::exchange(found, {}));
            pacer.paint();
        }
        QCoreApplication::processEvents();
    }
    w.ResFiles->addItems(found);
    return deletions;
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
    const ListRun run(*this);
    if (!run.started())
        return;
    walkNames(*this, QStringLiteral("Buscando "), false);
    lblStatus->setText(QStringLiteral("Busqueda terminada ... Esperando laburo..."));
}

void frmMain::cmdBusDel_Click()
{
    const ListRun run(*this);
    if (!run.started())
        return;
    // The empty text matches every row: deleting them all is never meant.
    if (txtFileBus->text().isEmpty()) {
        MsgBox(this, QStringLiteral("Escribí un texto para buscar los archivos a eliminar."));
        return;
    }
    const Deletions deletions = walkNames(*this, QStringLiteral("Buscando y Eliminando "), true);
    lblStatus->setText(QStringLiteral("Se han eliminado ") + QString::number(deletions.done)
                       + QStringLiteral(" archivo(s) ... Esperando laburo..."));
    tellNotDeleted(*this, deletions);
}

void frmMain::cmdDelSel_Click()
{
    // One step without a yield; a file that cannot be deleted is passed
    // over, and named once the closing text is shown.
    const int total = lvwFiles->topLevelItemCount();
    Deletions deletions;
    for (int i = 0; i < total; ++i) {
        const QTreeWidgetItem* row = lvwFiles->topLevelItem(i);
        if (row->isSelected())
            deleteRowFile(sCHRPath, row->text(0), deletions);
    }
    lblStatus->setText(QStringLiteral("Los archivos han sido eliminados ... Esperando laburo..."));
    tellNotDeleted(*this, deletions);
}

void frmMain::cmdAddToRes_Click()
{
    ResFiles->addItem(files::handEntryName(txtNewFile->text()));
}
