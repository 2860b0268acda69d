#include "reportpane.h"

#include "commandrun.h"
#include "controls.h"
#include "distributionmenu.h"
#include "edgelayout.h"
#include "fonts.h"
#include "keyboardopen.h"
#include "lastcolumnfill.h"
#include "messagebox.h"
#include "namelists.h"
#include "reportview.h"
#include "twips.h"
#include "windowcolumns.h"
#include "windowshared.h"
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
#include <QHeaderView>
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

ReportPane::ReportPane(WindowShared& shared, EdgeLayout& layout) : QObject(&shared.window()), m_shared(shared)
{
    buildReport();
    buildEditor();
    using namespace windowcolumns;
    layout.add(lblFileName, reportColumn, top);
    layout.add(FileReport, reportColumn, tall);
    for (QPushButton* mark : cmdBookmark)
        layout.add(mark, besideReport, top);
    layout.add(txtApp, besideFiles, bottom);
    layout.add(txtKey, besideFiles, bottom);
    layout.add(txtVal, reportColumn, bottom);
    layout.add(btnGuardar, besideReport, bottom);
    shared.lockWhileCommandsRun(btnGuardar);
    connect(txtVal, &QLineEdit::textChanged, this, [this] { m_shared.defaultButton.setDefault(btnGuardar); });
    shared.defaultButton.attach(txtVal);

    connect(shared.lvwFiles, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& row) { lvwFiles_ItemClick(row); });
    new KeyboardOpen(shared.lvwFiles, [this](const QModelIndex& row) { lvwFiles_ItemClick(row); });
    // A mouse press moves the current entry before its click, which opens it;
    // the arrow keys move it with no click at all.
    connect(shared.ResFiles, &QAbstractItemView::clicked, this, [this] { ResFiles_Click(); });
    connect(shared.ResFiles->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& entry) {
        if (entry.isValid() && QGuiApplication::mouseButtons() == Qt::NoButton)
            ResFiles_Click();
    });
    connect(FileReport, &QAbstractItemView::clicked, this, [this](const QModelIndex& row) { FileReport_ItemClick(row); });
    connect(btnGuardar, &QPushButton::clicked, this, [this] { btnGuardar_Click(); });
    for (int i = 0; i < int(cmdBookmark.size()); ++i)
        connect(cmdBookmark[i], &QPushButton::clicked, this, [this, i] { cmdBookmark_Click(i); });
    for (QLineEdit* box : {txtApp, txtKey, txtVal})
        box->setMaxLength(kEditableCharacters);
    FileReport->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FileReport, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { reportMenu(at); });
}

void ReportPane::buildReport()
{
    QWidget* const window = &m_shared.window();
    lblFileName = label(window, windowtexts::nothingToShow(), twipsRect(2580, 120, 4995, 255));
    lblFileName->setObjectName(QStringLiteral("lblFileName"));
    FileReport = place<ReportView>(window, twipsRect(2580, 360, 4275, 3675));
    FileReport->setObjectName(QStringLiteral("FileReport"));
    // Variable and value narrower than the list's first drawing (2540, 1942),
    // so that the descriptions begin in view at the window's first size.
    const int reportWidths[] = {1425, 1095, 2540};
    for (int i = 0; i < 3; ++i)
        FileReport->setColumnWidth(i, twips(reportWidths[i]));
    new LastColumnFill(FileReport, FileReport->horizontalHeader());

    // 713 wide, not 675: "Contacto" in Small Fonts needs it with the style's margins.
    const QStringList marks = windowtexts::bookmarkSections();
    for (int i = 0; i < 10; ++i) {
        cmdBookmark[i] = button(window, marks[i], {}, twipsRect(6900, 420 + 360 * i, 713, 315));
        cmdBookmark[i]->setObjectName(QStringLiteral("cmdBookmark"));
        cmdBookmark[i]->setFont(smallFont(6.75));
        cmdBookmark[i]->setEnabled(false);
    }
}

namespace {

QLineEdit* readOnlyBox(QWidget* parent, const QRect& geometry)
{
    auto* e = place<QLineEdit>(parent, geometry);
    e->setText(windowtexts::undefined());
    e->setReadOnly(true);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    e->setPalette(pal);
    return e;
}

}  // namespace

void ReportPane::buildEditor()
{
    QWidget* const window = &m_shared.window();
    txtApp = readOnlyBox(window, twipsRect(2580, 4080, 1095, 285));
    txtApp->setObjectName(QStringLiteral("txtApp"));
    txtKey = readOnlyBox(window, twipsRect(3660, 4080, 1035, 285));
    txtKey->setObjectName(QStringLiteral("txtKey"));
    txtVal = place<QLineEdit>(window, twipsRect(4680, 4080, 1095, 285));
    txtVal->setObjectName(QStringLiteral("txtVal"));
    txtVal->setText(windowtexts::undefined());
    btnGuardar = button(window, windowtexts::saveCaption(), {}, twipsRect(5820, 4080, 915, 315));
    btnGuardar->setObjectName(QStringLiteral("btnGuardar"));
    btnGuardar->setEnabled(false);
}

// A key line under a section header; the table's position is its viewport's.
void ReportPane::reportMenu(const QPoint& at)
{
    const int row = FileReport->indexAt(at).row();
    const ReportModel& rows = FileReport->rows();
    if (row < 0 || rows.isComment(row))
        return;
    const int header = rows.headerAbove(row);
    if (header < 0)
        return;
    const QString key = rows.text(row).trimmed();
    if (distributionChosen(FileReport->viewport(), at, key))
        emit distributionAsked(rows.sectionName(header), key);
}

// The files a restore put back: the one shown is read again.
void ReportPane::showAgainIfAmong(const QStringList& names)
{
    if (names.contains(m_shown))
        Reporter(m_shown);
}

bool ReportPane::show(const QString& name)
{
    WindowShared& w = m_shared;
    m_editorRow = -1;
    // The rows of the last file go before the next is read: two large files
    // are never held at once.
    FileReport->rows().clear();
    std::optional<report::FileLines> lines = report::readFileLines(w.sCHRPath, name);
    if (!lines) {
        MsgBox(&w.window(), failedOn(name, report::isPlainFileName(name)
                                      ? files::failureReason(platform::lastFailure(), files::Action::Read)
                                      : files::notInFolderReason()));
        return false;
    }
    FileReport->rows().show(std::move(*lines), report::descriptionFiles(w.settingsPath(), w.sDATPath, w.sDATExt));
    return true;
}

void ReportPane::Reporter(const QString& sFileName)
{
    m_shown = sFileName;
    lblFileName->setText(sFileName);
    // A new file is read from its top, wherever the last one was scrolled to.
    if (show(sFileName))
        FileReport->scrollToTop();
}

void ReportPane::undefine(const QString& sKeyName)
{
    WindowShared& w = m_shared;
    if (sKeyName == QLatin1String("singmod")) {
        m_editor = Editor::Empty;
        m_editorRow = -1;
        txtApp->setText(windowtexts::undefined());
        txtKey->setText(windowtexts::undefined());
        txtVal->setText(windowtexts::undefined());
        txtVal->setReadOnly(false);
        w.setCommandEnabled(btnGuardar, false);
    } else if (sKeyName == QLatin1String("bmbuttson")) {
        for (QPushButton* button : cmdBookmark)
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
        openFromList(m_shared.lvwFiles->name(row.row()));
}

// The file list's selection follows the file opened, so that "Eliminar Sel"
// deletes the file on screen, never one selected before; a name the list
// does not hold leaves nothing selected.
void ReportPane::ResFiles_Click()
{
    const int row = m_shared.ResFiles->currentRow();
    if (row < 0)
        return;
    open(m_shared.ResFiles->name(row));
}

void ReportPane::open(const QString& name)
{
    m_shared.lvwFiles->selectOnly(m_shared.lvwFiles->rowOf(name));
    openFromList(name);
}

void ReportPane::FileReport_ItemClick(const QModelIndex& row)
{
    if (!row.isValid())
        return;
    WindowShared& w = m_shared;
    const ReportModel& rows = FileReport->rows();
    const int clicked = row.row();
    // Headers, and rows that are no key line of a section, have nothing to edit.
    const int header = rows.headerAbove(clicked);
    if (header < 0) {
        undefine(QStringLiteral("singmod"));
        return;
    }
    const QString section = rows.sectionName(header);
    const std::pair<QLineEdit*, QString> boxes[] = {{txtApp, section}, {txtKey, rows.text(clicked)},
                                                    {txtVal, rows.value(clicked)}};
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
    txtVal->setReadOnly(m_editor != Editor::Editable);
    w.setCommandEnabled(btnGuardar, !comment);
    if (comment) {
        w.lblStatus->setText(windowtexts::commentLine());
        return;
    }
    // Also when the value box already held this text and so saw no change.
    w.defaultButton.setDefault(btnGuardar);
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
    explicit PendingSave(WindowShared& shared) : command(shared) {}
    CommandRun command;
    Saving save;
    QString tipBefore;   // the status line's tooltip before the wait
};

ReportPane::~ReportPane() = default;

void ReportPane::btnGuardar_Click()
{
    WindowShared& w = m_shared;
    // Never into a file that a run is changing or deleting.
    auto pending = std::make_unique<PendingSave>(w);
    // Nothing loaded, or a line no save could reach.
    if (!pending->command.started() || m_editor == Editor::Empty || m_editor == Editor::Comment)
        return;
    // A read-only value box holds only the start of a value too long to edit.
    if (m_editor == Editor::TooLong) {
        MsgBox(&w.window(), windowtexts::valueTooLong());
        return;
    }
    w.lblStatus->setText(windowtexts::savingValues());
    Saving& save = pending->save;
    save.section = txtApp->text();
    save.key = txtKey->text();
    save.value = txtVal->text();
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
    m_shared.lblStatus->setText(windowtexts::valuesNotSaved());
    MsgBox(&m_shared.window(), message);
}

void ReportPane::waitToSave(std::unique_ptr<PendingSave> waiting)
{
    WindowShared& w = m_shared;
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
    m_shared.lblStatus->setToolTip(waited.tipBefore);
    const Saving& save = waited.save;
    if (outcome.stopped) {
        notSaved(windowtexts::saveStopped(save.key.trimmed(), save.name));
        return;
    }
    saved(save, outcome);
}

void ReportPane::saved(const Saving& save, const Saving::Outcome& outcome)
{
    WindowShared& w = m_shared;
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
    ReportView* table = FileReport;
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
        MsgBox(&w.window(), outcome.failure);
    if (inStep && written != loadedRow)
        MsgBox(&w.window(), windowtexts::savedOtherLine(written + 1, save.key.trimmed(), save.section));
}

void ReportPane::cmdBookmark_Click(int index)
{
    if (index < 0 || index >= int(cmdBookmark.size()))
        return;
    const QString target = QStringLiteral("[") + cmdBookmark[index]->text().toLower() + QStringLiteral("]");
    const int found = FileReport->rows().findLowerCase(target);
    if (found < 0)
        return;
    const QModelIndex row = FileReport->row(found);
    // The header at the top, its keys below it.
    FileReport->scrollTo(row, QAbstractItemView::PositionAtTop);
    FileReport->setCurrentIndex(row);
    FileReport->setFocus();
}
