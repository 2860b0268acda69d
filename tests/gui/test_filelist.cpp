// F5 in the file list reads the character folder again.
#include "frmMain.h"
#include "namelists.h"

#include "window.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Builds the status text expected after F5 for `files` listed rows; the count must match the rows,
// not the files on disk.
QString listedText(int files)
{
    return QStringLiteral("Lista releída: se encontraron %1 archivo(s) ... Esperando laburo...").arg(files);
}

// Gives the selected names in row order, so a comparison with an expected list also checks their
// order.
QStringList selectedNames(const FileListView* list)
{
    QStringList out;
    for (int row = 0; row < list->count(); ++row) {
        if (list->isRowSelected(row))
            out.append(list->name(row));
    }
    return out;
}

// Gives an empty string when there is no current row (row -1), for example after the current file
// is gone and no row takes its place.
QString currentName(const FileListView* list)
{
    const int row = list->currentIndex().row();
    return row >= 0 ? list->name(row) : QString();
}

// Gives -1 when the name is not listed.
int rowOf(const FileListView* list, const QString& name)
{
    return int(list->names().indexOf(name));
}

// The window shown and active with the file list holding the keyboard, as
// when the operator presses a key in it.
bool focusFileList(frmMain& w)
{
    // Key clicks go to the focused widget, and focus is only confirmed once the window is active,
    // so a false result fails the test before F5 is sent.
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        return false;
    controls(w).lvwFiles->setFocus();
    return controls(w).lvwFiles->hasFocus();
}

}  // namespace

class TestFileList : public QObject {
    Q_OBJECT
private slots:
    void rereadKeepsSelection_data();
    void rereadKeepsSelection();
    void rereadKeepsTopRow();
    void notWhileRunGoes();
};

void TestFileList::rereadKeepsSelection_data()
{
    QTest::addColumn<QStringList>("selected");   // the last one is the cursor's
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("selectedAfter");
    QTest::addColumn<QString>("currentAfter");

    // The list starts as a to e with c selected. Removing a and adding b2 and f gives a list of b,
    // b2, c, d, e, f, and c stays selected and current by name, not by row.
    QTest::newRow("kept, files added and one gone before it")
        << QStringList{"c.chr"} << QStringList{"a.chr"} << QStringList{"b2.chr", "f.chr"} << QStringList{"c.chr"}
        << "c.chr";
    // c is gone, so row 2 now holds d: the cursor stays on that row and nothing is selected.
    QTest::newRow("selected file gone: the cursor stays at its row")
        << QStringList{"c.chr"} << QStringList{"c.chr"} << QStringList{} << QStringList{} << "d.chr";
    // e was on row 4, which no longer exists, so the cursor goes to the last row, 3, which holds
    // d.
    QTest::newRow("last file gone: the cursor on the new last row")
        << QStringList{"e.chr"} << QStringList{"e.chr"} << QStringList{} << QStringList{} << "d.chr";
    // With b5 added and c removed, the list is a, b, b5, d, e: b and d stay selected, and the new
    // b5 row is not.
    QTest::newRow("several, one of them gone, one added between")
        << QStringList{"b.chr", "c.chr", "d.chr"} << QStringList{"c.chr"} << QStringList{"b5.chr"}
        << QStringList{"b.chr", "d.chr"} << "d.chr";
}

void TestFileList::rereadKeepsSelection()
{
    QFETCH(QStringList, selected);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, added);
    QFETCH(QStringList, selectedAfter);
    QFETCH(QString, currentAfter);
    Fixture fx;
    fx.standard({{"a.chr", ""}, {"b.chr", ""}, {"c.chr", ""}, {"d.chr", ""}, {"e.chr", ""}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    for (const QString& name : selected)
        selectRow(controls(w).lvwFiles, rowOf(controls(w).lvwFiles, name));
    // NoUpdate puts the cursor on the last selected name without changing the selection.
    controls(w).lvwFiles->selectionModel()->setCurrentIndex(controls(w).lvwFiles->model()->index(rowOf(controls(w).lvwFiles, selected.last()), 0),
                                                  QItemSelectionModel::NoUpdate);
    for (const QString& name : removed)
        QVERIFY(QFile::remove(fx.file("charfile/" + name)));
    for (const QString& name : added)
        fx.write("charfile/" + name, "");
    // A non-.chr file: the expected rows leave it out, so the reread must skip it.
    fx.write("charfile/notes.txt", "");

    QVERIFY(focusFileList(w));
    QTest::keyClick(controls(w).lvwFiles, Qt::Key_F5);
    QVERIFY(commandEnds(w));

    // The expected rows are the start list minus the removed names, plus the added ones, sorted.
    // That holds because all the names here are lowercase.
    QStringList expected{"a.chr", "b.chr", "c.chr", "d.chr", "e.chr"};
    for (const QString& name : removed)
        expected.removeOne(name);
    expected += added;
    expected.sort();
    QCOMPARE(rows(controls(w).lvwFiles), expected);
    QCOMPARE(selectedNames(controls(w).lvwFiles), selectedAfter);
    QCOMPARE(currentName(controls(w).lvwFiles), currentAfter);
    // For example, the first data row expects "6 archivo(s)".
    QCOMPARE(controls(w).lblStatus->text(), listedText(int(expected.size())));
    // Reading the list again opens no file.
    QCOMPARE(controls(w).lblFileName->text(), QStringLiteral("Nada que mostrar"));
    QCOMPARE(messages.messages, QStringList());
}

// The name at the top of the list stays at the top when files are added
// above it, and the cursor stays in view.
void TestFileList::rereadKeepsTopRow()
{
    Fixture fx;
    fx.standard();
    for (int i = 100; i < 400; ++i)
        fx.write(QStringLiteral("charfile/p%1.chr").arg(i), "");
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    FileListView* list = controls(w).lvwFiles;
    // Rows 150 to 160 are in view, so row 160 is visible before F5.
    list->scrollTo(list->model()->index(150, 0), QAbstractItemView::PositionAtTop);
    list->selectionModel()->setCurrentIndex(list->model()->index(160, 0), QItemSelectionModel::ClearAndSelect);
    const QString top = list->name(list->indexAt(QPoint(0, 0)).row());
    QCOMPARE(top, QStringLiteral("p250.chr"));
    // Ten names that sort before every p name, so each p row moves down by ten.
    for (int i = 0; i < 10; ++i)
        fx.write(QStringLiteral("charfile/a%1.chr").arg(i), "");

    QVERIFY(focusFileList(w));
    QTest::keyClick(list, Qt::Key_F5);
    QVERIFY(commandEnds(w));

    // 300 p files plus 10 a files.
    QCOMPARE(list->count(), 310);
    QCOMPARE(list->name(list->indexAt(QPoint(0, 0)).row()), top);
    // 160 + 10: the cursor follows p260 to its new row.
    QCOMPARE(list->currentIndex().row(), 170);
    QCOMPARE(selectedNames(list), QStringList{"p260.chr"});
    const QRect cursor = list->visualRect(list->currentIndex());
    // The cursor's rectangle must lie fully inside the viewport.
    QVERIFY(cursor.top() >= 0 && cursor.bottom() < list->viewport()->height());
}

// The rows are what a run walks: F5 during one changes nothing.
void TestFileList::notWhileRunGoes()
{
    Fixture fx;
    fx.standard({{"alfa.chr", ""}, {"beta.chr", ""}, {"gamma.chr", ""}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    QVERIFY(focusFileList(w));
    // Written after load, so only a completed reread can list delta.
    fx.write("charfile/delta.chr", "");
    controls(w).txtFileBus->setText("a");
    filesPane(w).cmdFileBus_Click();
    // Checks that a run is in progress at the moment F5 is pressed.
    const bool pressed = w.shared().runInProgress();
    QTest::keyClick(controls(w).lvwFiles, Qt::Key_F5);
    // Read straight after the key, before the run ends.
    const QStringList rowsAtF5 = rows(controls(w).lvwFiles);
    QVERIFY(commandEnds(w));
    QVERIFY(pressed);
    QCOMPARE(rowsAtF5, (QStringList{"alfa.chr", "beta.chr", "gamma.chr"}));
    QCOMPARE(rows(controls(w).lvwFiles), (QStringList{"alfa.chr", "beta.chr", "gamma.chr"}));
    // The closing text is the find's, not a reread's.
    QCOMPARE(controls(w).lblStatus->text(), QStringLiteral("Busqueda terminada ... Esperando laburo..."));

    // Once the run is over, F5 reads the folder.
    QVERIFY(focusFileList(w));
    QTest::keyClick(controls(w).lvwFiles, Qt::Key_F5);
    QVERIFY(commandEnds(w));
    // delta sorts between beta and gamma.
    QCOMPARE(rows(controls(w).lvwFiles), (QStringList{"alfa.chr", "beta.chr", "delta.chr", "gamma.chr"}));
}

QTEST_MAIN(TestFileList)
#include "test_filelist.moc"
