#include "reportpane.h"

#include "frmMain.h"
#include "keyboardopen.h"
#include "messagebox.h"
#include "namelists.h"
#include "reportview.h"
#include "windowtexts.h"
#include "files/failuretext.h"
#include "platform/fsys.h"
#include "profile/markedtext.h"
#include "report/filelines.h"
#include "report/filereport.h"
#include "runs/runfolder.h"
#include "runs/singleedit.h"

#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <iterator>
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
                                      ? files::failureReason(fsys::lastFailure(), files::Action::Read)
                                      : files::notInFolderReason()));
        return false;
    }
    w.FileReport->rows().show(std::move(*lines), report::descriptionFiles(w.settingsPath(), w.sDATPath, w.sDATExt));
    return true;
}

void ReportPane::Reporter(const QString& sFileName)
{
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

void ReportPane::ResFiles_Click()
{
    const int row = m_window.ResFiles->currentRow();
    if (row >= 0)
        openFromList(m_window.ResFiles->name(row));
}

void ReportPane::FileReport_ItemClick(const QModelIndex& row)
{
    if (!row.isValid())
        return;
    frmMain& w = m_window;
    const ReportModel& rows = w.FileReport->rows();
    const int clicked = row.row();
    // Headers, and rows that are no key line of a section, have nothing to edit.
    int header = -1;
    if (!rows.isHeader(clicked) && rows.isKeyLine(clicked)) {
        for (int i = clicked - 1; i >= 0 && header < 0; --i)
            if (rows.isHeader(i))
                header = i;
    }
    if (header < 0) {
        undefine(QStringLiteral("singmod"));
        return;
    }
    const QString headerText = rows.text(header);
    const QString section = headerText.mid(1, headerText.size() - 2);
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

void ReportPane::btnGuardar_Click()
{
    frmMain& w = m_window;
    // Never into a file that a run is changing or deleting.
    const frmMain::CommandRun command(w);
    // Nothing loaded, or a line no save could reach.
    if (!command.started() || m_editor == Editor::Empty || m_editor == Editor::Comment)
        return;
    // A read-only value box holds only the start of a value too long to edit.
    if (m_editor == Editor::TooLong) {
        MsgBox(&w, windowtexts::valueTooLong());
        return;
    }
    w.lblStatus->setText(windowtexts::savingValues());
    // On screen while a file the server is saving is waited for.
    w.lblStatus->repaint();
    const QString section = w.txtApp->text();
    const QString key = w.txtKey->text();
    const QString value = w.txtVal->text();
    const QString name = w.lblFileName->text();
    // The status line never says a value is being saved once nothing is.
    const auto notSaved = [&](const QString& message) {
        w.lblStatus->setText(windowtexts::valuesNotSaved());
        MsgBox(&w, message);
    };
    // The save only changes a key line already in the file: it never adds a
    // section or a key to a character file.
    if (!report::isPlainFileName(name)) {
        notSaved(failedOn(name, files::notInFolderReason()));
        return;
    }
    // Its old bytes kept in the day's folder of single edits, for a restore.
    QByteArray settings;
    markedtext::readFile(w.settingsPath(), settings);
    const runs::SingleEdit edit =
        runs::writeSingleValue(w.appFolder(), RunFolder::keepSetting(settings), {w.sCHRPath, name, section, key, value});
    if (!edit.written) {
        notSaved(failedOn(name, edit.reason));
        return;
    }
    const qsizetype written = edit.line;
    // The line written is the key's first in the first section of that name,
    // which need not be the row loaded (a later duplicate): the operator is
    // told. A table in step with the file keeps the loaded row selected; one
    // out of step (lines added or removed on disk since it was opened) gets
    // the line written.
    ReportView* table = w.FileReport;
    const bool inStep = sameKey(table->rows(), written, key);
    const int loadedRow = m_editorRow;
    const int savedRow = inStep && loadedRow >= 0 ? loadedRow : int(written);
    // The whole file again: the server may have changed other lines since.
    const int scrolled = table->verticalScrollBar()->value();
    if (show(name)) {
        table->verticalScrollBar()->setValue(scrolled);
        if (savedRow < table->count()) {
            m_editorRow = savedRow;
            table->setCurrentIndex(table->row(savedRow));
            table->scrollTo(table->row(savedRow));
        }
    }
    w.lblStatus->setText(windowtexts::valuesSaved());
    if (!edit.noted)
        MsgBox(&w, failedOn(name, edit.reason));
    if (inStep && written != loadedRow)
        MsgBox(&w, windowtexts::savedOtherLine(written + 1, key.trimmed(), section));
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
