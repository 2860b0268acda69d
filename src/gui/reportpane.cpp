#include "reportpane.h"

#include "frmMain.h"
#include "keyboardopen.h"
#include "messagebox.h"
#include "namelists.h"
#include "reportview.h"
#include "windowtexts.h"
#include "files/failuretext.h"
#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/quietperiod.h"
#include "profile/profilevalues.h"
#include "report/filelines.h"
#include "report/filereport.h"
#include "runs/singleedit.h"
#include "taskrunner.h"

#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace {

// Far above any real value; QLineEdit's own limit (32,767) would cut the
// value that a save then writes.
constexpr int kEditableCharacters = 1024 * 1024;

// The same key line to the profile layer: blanks around a key and ASCII case
// do not count.
bool sameKey(const ReportModel& rows, qsizetype row, const QString& key)
{
    return row < rows.rowCount() && rows.isKeyLine(int(row))
        && rows.text(int(row)).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0;
}

// The error text, and below it the file and why.
QString failedOn(const QString& name, const QString& reason)
{
    return windowtexts::processingError() + u'\n' + files::failureLine(name, reason);
}

}  // namespace

ReportPane::ReportPane(frmMain& window) : QObject(&window), m_window(window)
{
    frmMain& w = m_window;
    connect(w.lvwFiles, &QAbstractItemView::clicked, this, [this](const QModelIndex& row) { lvwFiles_ItemClick(row); });
    new KeyboardOpen(w.lvwFiles, [this](const QModelIndex& row) { lvwFiles_ItemClick(row); });
    // A mouse press moves the current entry before its click, which opens it;
    // the arrow keys move it with no click at all.
    connect(w.ResFiles, &QAbstractItemView::clicked, this, [this] { ResFiles_Click(); });
    connect(w.ResFiles->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& entry) {
        if (entry.isValid() && QGuiApplication::mouseButtons() == Qt::NoButton)
            ResFiles_Click();
    });
    connect(w.FileReport, &QAbstractItemView::clicked, this, [this](const QModelIndex& row) { FileReport_ItemClick(row); });
    connect(w.btnGuardar, &QPushButton::clicked, this, [this] { btnGuardar_Click(); });
    for (int i = 0; i < int(w.cmdBookmark.size()); ++i)
        connect(w.cmdBookmark[i], &QPushButton::clicked, this, [this, i] { cmdBookmark_Click(i); });
    for (QLineEdit* box : {w.txtApp, w.txtKey, w.txtVal})
        box->setMaxLength(kEditableCharacters);
}

bool ReportPane::show(const QString& name)
{
    frmMain& w = m_window;
    m_editorRow = -1;
    // The rows of the last file go before the next is read: two large files
    // are never held at once.
    w.FileReport->rows().clear();
    std::optional<report::FileLines> lines = report::readFileLines(w.sCHRPath, name);
    if (!lines) {
        MsgBox(&w, failedOn(name, report::isPlainFileName(name)
                                      ? files::failureReason(platform::lastFailure(), files::Action::Read)
                                      : files::notInFolderReason()));
        return false;
    }
    w.FileReport->rows().show(std::move(*lines), report::descriptionFiles(w.settingsPath(), w.sDATPath, w.sDATExt));
    return true;
}

void ReportPane::Reporter(const QString& sFileName)
{
    m_shown = sFileName;
    m_window.lblFileName->setText(sFileName);
    // A new file is read from its top, wherever the last one was scrolled to.
    if (show(sFileName))
        m_window.FileReport->scrollToTop();
}

void ReportPane::undefine(const QString& sKeyName)
{
    frmMain& w = m_window;
    if (sKeyName == QLatin1String("singmod")) {
        m_editor = Editor::Empty;
        m_editorRow = -1;
        w.txtApp->setText(windowtexts::undefined());
        w.txtKey->setText(windowtexts::undefined());
        w.txtVal->setText(windowtexts::undefined());
        w.txtVal->setReadOnly(false);
        w.setCommandEnabled(w.btnGuardar, false);
    } else if (sKeyName == QLatin1String("bmbuttson")) {
        for (QPushButton* button : w.cmdBookmark)
            button->setEnabled(true);
    }
}

void ReportPane::openFromList(const QString& name)
{
    Reporter(name);
    undefine(QStringLiteral("singmod"));
    undefine(QStringLiteral("bmbuttson"));
}

void ReportPane::lvwFiles_ItemClick(const QModelIndex& row)
{
    if (row.isValid())
        openFromList(m_window.lvwFiles->name(row.row()));
}

// The file list's selection follows the file opened, so that "Eliminar Sel"
// deletes the file on screen, never one selected before; a name the list
// does not hold leaves nothing selected.
void ReportPane::ResFiles_Click()
{
    const int row = m_window.ResFiles->currentRow();
    if (row < 0)
        return;
    open(m_window.ResFiles->name(row));
}

void ReportPane::open(const QString& name)
{
    m_window.lvwFiles->selectOnly(m_window.lvwFiles->rowOf(name));
    openFromList(name);
}

void ReportPane::FileReport_ItemClick(const QModelIndex& row)
{
    if (!row.isValid())
        return;
    frmMain& w = m_window;
    const ReportModel& rows = w.FileReport->rows();
    const int clicked = row.row();
    // Headers, and rows that are no key line of a section, have nothing to edit.
    const int header = rows.headerAbove(clicked);
    if (header < 0) {
        undefine(QStringLiteral("singmod"));
        return;
    }
    const QString section = rows.sectionName(header);
    const std::pair<QLineEdit*, QString> boxes[] = {{w.txtApp, section}, {w.txtKey, rows.text(clicked)},
                                                    {w.txtVal, rows.value(clicked)}};
    // A text longer than its box would be cut by it: the row then loads as
    // the table shows it, read-only, and a save is refused.
    const bool fits = std::all_of(std::begin(boxes), std::end(boxes),
                                  [](const auto& box) { return box.second.size() <= kEditableCharacters; });
    for (const auto& [box, text] : boxes)
        box->setText(fits ? text : ReportModel::shown(text));
    // The profile layer skips a comment line: no save could ever reach it.
    const bool comment = rows.isComment(clicked);
    m_editor = comment ? Editor::Comment : fits ? Editor::Editable : Editor::TooLong;
    m_editorRow = clicked;
    w.txtVal->setReadOnly(m_editor != Editor::Editable);
    w.setCommandEnabled(w.btnGuardar, !comment);
    if (comment) {
        w.lblStatus->setText(windowtexts::commentLine());
        return;
    }
    // Also when the value box already held this text and so saw no change.
    w.defaultButton.setDefault(w.btnGuardar);
}

namespace {

// A save's write, the same on the window's thread and on a worker: its
// failure is told in the thread that wrote.
// Its old bytes are kept in the day's folder of single edits, for a restore.
ReportPane::Saving::Outcome saveValue(const ReportPane::Saving& save)
{
    ReportPane::Saving::Outcome out;
    const runs::SingleEdit edit =
        runs::writeSingleValue(save.appFolder, save.keep, {save.folder, save.name, save.section, save.key, save.value});
    out.saved = edit.written;
    out.line = edit.line;
    out.stopped = !edit.written && edit.why == profile::WriteFailure::Stopped;
    if (!edit.written || !edit.noted)
        out.failure = failedOn(save.name, edit.reason);
    return out;
}

}  // namespace

// A save waiting out a save of the server's: it holds the window's command
// until it is over.
struct ReportPane::PendingSave {
    explicit PendingSave(frmMain& window) : command(window) {}
    frmMain::CommandRun command;
    Saving save;
    QString tipBefore;   // the status line's tooltip before the wait
};

ReportPane::~ReportPane() = default;

void ReportPane::btnGuardar_Click()
{
    frmMain& w = m_window;
    // Never into a file that a run is changing or deleting.
    auto pending = std::make_unique<PendingSave>(w);
    // Nothing loaded, or a line no save could reach.
    if (!pending->command.started() || m_editor == Editor::Empty || m_editor == Editor::Comment)
        return;
    // A read-only value box holds only the start of a value too long to edit.
    if (m_editor == Editor::TooLong) {
        MsgBox(&w, windowtexts::valueTooLong());
        return;
    }
    w.lblStatus->setText(windowtexts::savingValues());
    Saving& save = pending->save;
    save.section = w.txtApp->text();
    save.key = w.txtKey->text();
    save.value = w.txtVal->text();
    save.name = m_shown;
    save.row = m_editorRow;
    // The save only changes a key line already in the file: it never adds a
    // section or a key to a character file.
    if (!report::isPlainFileName(save.name)) {
        notSaved(failedOn(save.name, files::notInFolderReason()));
        return;
    }
    save.path = platform::filePath(w.sCHRPath, save.name);
    save.folder = w.sCHRPath;
    save.appFolder = w.appFolder();
    save.keep = w.runsToKeep();
    // A file the server saved moments ago may be in the middle of a save: the
    // write waits that out on a worker while the window goes on, says which
    // file it waits for and why, and Detener ends the wait.
    if (platform::withinQuietPeriod(platform::stamp(save.path))) {
        waitToSave(std::move(pending));
        return;
    }
    saved(save, saveValue(save));
}

void ReportPane::notSaved(const QString& message)
{
    // The status line never says a value is being saved once nothing is.
    m_window.lblStatus->setText(windowtexts::valuesNotSaved());
    MsgBox(&m_window, message);
}

void ReportPane::waitToSave(std::unique_ptr<PendingSave> waiting)
{
    frmMain& w = m_window;
    waiting->tipBefore = w.lblStatus->toolTip();
    const Saving& s = waiting->save;
    const double quietSeconds = double(platform::quietPeriod()) / 1000;
    w.lblStatus->setText(windowtexts::waitingToSave(s.name));
    w.lblStatus->setToolTip(windowtexts::waitingToSaveWhy(s.name, quietSeconds));
    auto outcome = std::make_shared<Saving::Outcome>();
    // Held by the job's end: a window going away ends the wait with it.
    std::shared_ptr<PendingSave> held = std::move(waiting);
    w.tasks().start([s, outcome] { *outcome = saveValue(s); },
                    [this, held, outcome] { waitEnded(*held, *outcome); });
}

void ReportPane::waitEnded(PendingSave& waited, const Saving::Outcome& outcome)
{
    m_window.lblStatus->setToolTip(waited.tipBefore);
    const Saving& save = waited.save;
    if (outcome.stopped) {
        notSaved(windowtexts::saveStopped(save.key.trimmed(), save.name));
        return;
    }
    saved(save, outcome);
}

void ReportPane::saved(const Saving& save, const Saving::Outcome& outcome)
{
    frmMain& w = m_window;
    if (!outcome.saved) {
        notSaved(outcome.failure);
        return;
    }
    // A save that waited may find another file on screen: that one stays as it is.
    if (m_shown != save.name) {
        w.lblStatus->setText(windowtexts::valuesSaved());
        return;
    }
    // The line written is the key's first in the first section of that name,
    // which need not be the row loaded (a later duplicate): the operator is
    // told. A table in step with the file keeps the loaded row selected; one
    // out of step (lines added or removed on disk since it was opened) gets
    // the line written.
    const qsizetype written = outcome.line;
    ReportView* table = w.FileReport;
    const bool inStep = sameKey(table->rows(), written, save.key);
    const int loadedRow = save.row;
    const int savedRow = inStep && loadedRow >= 0 ? loadedRow : int(written);
    // The whole file again: the server may have changed other lines since.
    const int scrolled = table->verticalScrollBar()->value();
    if (show(save.name)) {
        table->verticalScrollBar()->setValue(scrolled);
        if (savedRow < table->count()) {
            m_editorRow = savedRow;
            table->setCurrentIndex(table->row(savedRow));
            table->scrollTo(table->row(savedRow));
        }
    }
    w.lblStatus->setText(windowtexts::valuesSaved());
    if (!outcome.failure.isEmpty())   // saved and kept, its line not written
        MsgBox(&w, outcome.failure);
    if (inStep && written != loadedRow)
        MsgBox(&w, windowtexts::savedOtherLine(written + 1, save.key.trimmed(), save.section));
}

void ReportPane::cmdBookmark_Click(int index)
{
    frmMain& w = m_window;
    if (index < 0 || index >= int(w.cmdBookmark.size()))
        return;
    const QString target = QStringLiteral("[") + w.cmdBookmark[index]->text().toLower() + QStringLiteral("]");
    const int found = w.FileReport->rows().findLowerCase(target);
    if (found < 0)
        return;
    const QModelIndex row = w.FileReport->row(found);
    // The header at the top, its keys below it.
    w.FileReport->scrollTo(row, QAbstractItemView::PositionAtTop);
    w.FileReport->setCurrentIndex(row);
    w.FileReport->setFocus();
}
