// The character file report, the value editor and the bookmarks.
#include "app/frmMain.h"

#include "app/messagebox.h"
#include "files/failuretext.h"
#include "platform/cp1252.h"
#include "platform/fsys.h"
#include "report/charfile.h"
#include "report/descriptions.h"
#include "report/reportitem.h"
#include "settings/APIFunctions.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <utility>

namespace {

const QString kError = QStringLiteral("Error al procesa directiva!");
const QString kUndefined = QStringLiteral("Indefinido");

bool isHeader(const QTreeWidgetItem* row)
{
    return row->text(0).startsWith(QLatin1Char('['));
}

}  // namespace

void frmMain::wireReport()
{
    descriptions = new DescriptionCache(this);
    connect(lvwFiles, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { lvwFiles_ItemClick(item); });
    // A mouse press moves the current entry before its click, which opens it;
    // the arrow keys move it with no click at all.
    connect(ResFiles, &QListWidget::itemClicked, this, [this] { ResFiles_Click(); });
    connect(ResFiles, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && QGuiApplication::mouseButtons() == Qt::NoButton)
            ResFiles_Click();
    });
    connect(FileReport, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { FileReport_ItemClick(item); });
    connect(btnGuardar, &QPushButton::clicked, this, [this] { btnGuardar_Click(); });
    for (int i = 0; i < int(cmdBookmark.size()); ++i)
        connect(cmdBookmark[i], &QPushButton::clicked, this, [this, i] { cmdBookmark_Click(i); });
}

void frmMain::Reporter(const QString& sFileName)
{
    lblFileName->setText(sFileName);
    editorRow = nullptr;
    FileReport->clear();

    QByteArray content;
    if (!report::isPlainFileName(sFileName) || !fsys::readFile(sCHRPath + QStringLiteral("\\") + sFileName, content)) {
        MsgBox(this, kError);
        return;
    }

    descriptions->newReport();
    const report::DescriptionFiles files{settingsPath(), sDATPath + QStringLiteral("Hechizos.") + sDATExt,
                                         sDATPath + QStringLiteral("OBJ.") + sDATExt};
    const QString text = cp1252::decode(content);
    std::vector<report::Row> rows = report::reportRows(
        text, [&](report::Source source, const std::vector<report::DescriptionQuery>& queries) {
            return descriptions->values(files.of(source), queries);
        });

    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    for (report::Row& row : rows)
        items.append(new ReportItem(text, std::move(row)));
    FileReport->addTopLevelItems(items);
    // A new file is read from its top, wherever the last one was scrolled to.
    FileReport->scrollToTop();
}

void frmMain::undefine(const QString& sKeyName)
{
    if (sKeyName == QLatin1String("singmod")) {
        editorRow = nullptr;
        txtApp->setText(kUndefined);
        txtKey->setText(kUndefined);
        txtVal->setText(kUndefined);
        btnGuardar->setEnabled(false);
    } else if (sKeyName == QLatin1String("bmbuttson")) {
        for (QPushButton* button : cmdBookmark)
            button->setEnabled(true);
    }
}

void frmMain::lvwFiles_ItemClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    Reporter(item->text(0));
    undefine(QStringLiteral("singmod"));
    undefine(QStringLiteral("bmbuttson"));
}

void frmMain::ResFiles_Click()
{
    const QListWidgetItem* entry = ResFiles->currentItem();
    if (!entry)
        return;
    Reporter(entry->text());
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
    const QString headerText = header->text(0);
    txtApp->setText(headerText.mid(1, headerText.size() - 2));
    txtKey->setText(item->text(0));
    txtVal->setText(item->text(1));
    editorRow = item;
    btnGuardar->setEnabled(true);
    // Also when the value box already held this text and so saw no change.
    defaultButton.setDefault(btnGuardar);
}

void frmMain::btnGuardar_Click()
{
    lblStatus->setText(QStringLiteral("Guardando valores..."));
    const QString section = txtApp->text();
    const QString key = txtKey->text();
    const QString value = txtVal->text();
    const QString name = lblFileName->text();
    const QString file = sCHRPath + QStringLiteral("\\") + name;
    // The save only changes a key line already in the file: it never adds a
    // section or a key to a character file.
    if (!report::isPlainFileName(name)) {
        MsgBox(this, kError);
        return;
    }
    WriteFailure why = WriteFailure::None;
    if (!ReplaceVar(file, section, key, value, &why)) {
        MsgBox(this, kError + u'\n' + files::failureLine(name, files::writeFailureReason(why)));
        return;
    }
    // The row that was loaded, which a bookmark jump may have unselected.
    if (editorRow)
        editorRow->setText(1, value);
    lblStatus->setText(QStringLiteral("Valores guardados ... Esperando laburo..."));
}

void frmMain::cmdBookmark_Click(int index)
{
    if (index < 0 || index >= int(cmdBookmark.size()))
        return;
    const QString target = QStringLiteral("[") + cmdBookmark[index]->text().toLower() + QStringLiteral("]");
    for (int i = 0; i < FileReport->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = FileReport->topLevelItem(i);
        if (row->text(0).toLower() == target) {
            FileReport->scrollToItem(row);
            FileReport->setCurrentItem(row);
            FileReport->setFocus();
            return;
        }
    }
}
