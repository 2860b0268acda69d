// The character file report, the value editor and the bookmarks.
#include "frmMain.h"

#include "messagebox.h"
#include "namelists.h"
#include "files/failuretext.h"
#include "platform/fsys.h"
#include "report/charfile.h"
#include "report/descriptions.h"
#include "report/filereport.h"
#include "keyboardopen.h"
#include "reportitem.h"
#include "windowtexts.h"
#include "profile/APIFunctions.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Far above any real value; QLineEdit's own limit (32,767) would cut the
// value that a save then writes.
constexpr int kEditableCharacters = 1024 * 1024;

bool isHeader(const QTreeWidgetItem* row)
{
    return row->text(0).startsWith(QLatin1Char('['));
}

QString wholeText(const QTreeWidgetItem* row, int column)
{
    return row->data(column, ReportItem::WholeTextRole).toString();
}

// The same key line to the profile layer: blanks around a key and ASCII case
// do not count.
bool sameKey(const QTreeWidgetItem* row, const QString& key)
{
    return row->data(0, ReportItem::KeyLineRole).toBool()
        && wholeText(row, 0).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace

void frmMain::wireReport()
{
    descriptions = new DescriptionCache(this);
    connect(lvwFiles, &QAbstractItemView::clicked, this, [this](const QModelIndex& row) { lvwFiles_ItemClick(row); });
    new KeyboardOpen(lvwFiles, [this](const QModelIndex& row) { lvwFiles_ItemClick(row); });
    // A mouse press moves the current entry before its click, which opens it;
    // the arrow keys move it with no click at all.
    connect(ResFiles, &QAbstractItemView::clicked, this, [this] { ResFiles_Click(); });
    connect(ResFiles->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& entry) {
        if (entry.isValid() && QGuiApplication::mouseButtons() == Qt::NoButton)
            ResFiles_Click();
    });
    connect(FileReport, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { FileReport_ItemClick(item); });
    connect(btnGuardar, &QPushButton::clicked, this, [this] { btnGuardar_Click(); });
    for (int i = 0; i < int(cmdBookmark.size()); ++i)
        connect(cmdBookmark[i], &QPushButton::clicked, this, [this, i] { cmdBookmark_Click(i); });
    for (QLineEdit* box : {txtApp, txtKey, txtVal})
        box->setMaxLength(kEditableCharacters);
}

void frmMain::Reporter(const QString& sFileName)
{
    lblFileName->setText(sFileName);
    editorRow = nullptr;
    FileReport->clear();

    std::optional<report::FileReport> built = report::fileReport(
        sCHRPath, sFileName, report::descriptionFiles(settingsPath(), sDATPath, sDATExt), *descriptions);
    if (!built) {
        MsgBox(this, windowtexts::processingError());
        return;
    }
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(built->rows.size()));
    for (report::Row& row : built->rows)
        items.append(new ReportItem(built->text, std::move(row)));
    FileReport->addTopLevelItems(items);
    // A new file is read from its top, wherever the last one was scrolled to.
    FileReport->scrollToTop();
}

void frmMain::undefine(const QString& sKeyName)
{
    if (sKeyName == QLatin1String("singmod")) {
        editorRow = nullptr;
        txtApp->setText(windowtexts::undefined());
        txtKey->setText(windowtexts::undefined());
        txtVal->setText(windowtexts::undefined());
        txtVal->setReadOnly(false);
        setCommandEnabled(btnGuardar, false);
    } else if (sKeyName == QLatin1String("bmbuttson")) {
        for (QPushButton* button : cmdBookmark)
            button->setEnabled(true);
    }
}

void frmMain::lvwFiles_ItemClick(const QModelIndex& row)
{
    if (!row.isValid())
        return;
    Reporter(lvwFiles->name(row.row()));
    undefine(QStringLiteral("singmod"));
    undefine(QStringLiteral("bmbuttson"));
}

void frmMain::ResFiles_Click()
{
    const int row = ResFiles->currentRow();
    if (row < 0)
        return;
    Reporter(ResFiles->name(row));
    undefine(QStringLiteral("singmod"));
    undefine(QStringLiteral("bmbuttson"));
}

void frmMain::FileReport_ItemClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // Headers, and rows that are no key line of a section, have nothing to edit.
    QTreeWidgetItem* header = nullptr;
    if (!isHeader(item) && item->data(0, ReportItem::KeyLineRole).toBool()) {
        for (int i = FileReport->indexOfTopLevelItem(item) - 1; i >= 0 && !header; --i)
            if (isHeader(FileReport->topLevelItem(i)))
                header = FileReport->topLevelItem(i);
    }
    if (!header) {
        undefine(QStringLiteral("singmod"));
        return;
    }
    const QString headerText = wholeText(header, 0);
    const QString section = headerText.mid(1, headerText.size() - 2);
    const QString key = wholeText(item, 0);
    const QString value = wholeText(item, 1);
    const std::pair<QLineEdit*, QString> boxes[] = {{txtApp, section}, {txtKey, key}, {txtVal, value}};
    // A text longer than its box would be cut by it: the row then loads as
    // the table shows it, read-only, and a save is refused.
    const bool fits = std::all_of(std::begin(boxes), std::end(boxes),
                                  [](const auto& box) { return box.second.size() <= kEditableCharacters; });
    for (const auto& [box, text] : boxes)
        box->setText(fits ? text : ReportItem::shown(text));
    txtVal->setReadOnly(!fits);
    editorRow = item;
    setCommandEnabled(btnGuardar, true);
    // Also when the value box already held this text and so saw no change.
    defaultButton.setDefault(btnGuardar);
}

void frmMain::btnGuardar_Click()
{
    // Never into a file that a run is changing or deleting.
    const CommandRun command(*this);
    if (!command.started())
        return;
    // A read-only value box holds only the start of a value too long to edit.
    if (txtVal->isReadOnly()) {
        MsgBox(this, windowtexts::valueTooLong());
        return;
    }
    lblStatus->setText(windowtexts::savingValues());
    // On screen while a file the server is saving is waited for.
    lblStatus->repaint();
    const QString section = txtApp->text();
    const QString key = txtKey->text();
    const QString value = txtVal->text();
    const QString name = lblFileName->text();
    const QString file = fsys::filePath(sCHRPath, name);
    // The status line never says a value is being saved once nothing is.
    const auto notSaved = [&](const QString& message) {
        lblStatus->setText(windowtexts::valuesNotSaved());
        MsgBox(this, message);
    };
    // The save only changes a key line already in the file: it never adds a
    // section or a key to a character file.
    if (!report::isPlainFileName(name)) {
        notSaved(windowtexts::processingError());
        return;
    }
    qsizetype written = -1;
    WriteFailure why = WriteFailure::None;
    if (!ReplaceVar(file, section, key, value, &written, &why)) {
        notSaved(windowtexts::processingError() + u'\n' + files::failureLine(name, files::writeFailureReason(why)));
        return;
    }
    // The line written is the key's first in the first section of that name,
    // which need not be the row loaded (a later duplicate): the table shows
    // the file as it now is, and the operator is told. A table out of step
    // with the file (changed on disk since it was opened) is read again.
    QTreeWidgetItem* writtenRow =
        written < FileReport->topLevelItemCount() ? FileReport->topLevelItem(int(written)) : nullptr;
    const bool inStep = writtenRow && sameKey(writtenRow, key);
    if (inStep)
        writtenRow->setText(1, value);
    else
        Reporter(name);
    lblStatus->setText(windowtexts::valuesSaved());
    if (inStep && writtenRow != editorRow)
        MsgBox(this, windowtexts::savedOtherLine(written + 1, key.trimmed(), section));
}

void frmMain::cmdBookmark_Click(int index)
{
    if (index < 0 || index >= int(cmdBookmark.size()))
        return;
    const QString target = QStringLiteral("[") + cmdBookmark[index]->text().toLower() + QStringLiteral("]");
    for (int i = 0; i < FileReport->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = FileReport->topLevelItem(i);
        if (row->text(0).toLower() == target) {
            // The header at the top, its keys below it.
            FileReport->scrollToItem(row, QAbstractItemView::PositionAtTop);
            FileReport->setCurrentItem(row);
            FileReport->setFocus();
            return;
        }
    }
}
