// The main window at its first size and grown: the lists take the room,
// everything else keeps its place from the edge it sits at.
#include "frmMain.h"
#include "reportview.h"
#include "namelists.h"
#include "twips.h"

#include "window.h"

#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

namespace {

// A control's distance from each edge of its window, in pixels; the tests take one before a resize
// and compare it with one after.
struct Distances {
    int left;
    int top;
    int right;
    int bottom;
};

// Left and top are the control's own geometry, in its parent's coordinates; right and bottom
// subtract QRect::right() and bottom(), which are one pixel short of the far edge, so a control at
// x 700 and 50 wide in an 800-wide window gives 800 - 749 = 51. Only the same distance before and
// after is compared, so that pixel cancels.
Distances fromEdges(const QWidget* w)
{
    const QRect g = w->geometry();
    const QSize window = w->window()->size();
    return {g.left(), g.top(), window.width() - g.right(), window.height() - g.bottom()};
}

}  // namespace

class TestWindow : public QObject {
    Q_OBJECT
private slots:
    void startsAtItsFirstSize();
    void listsTakeTheRoom_data();
    void listsTakeTheRoom();
    void titleNamesTheFolder();
    void descriptionsInViewAtFirstSize();
    void resultsCornersAlike_data();
    void resultsCornersAlike();
    void tabGoesInTheWindowsOrder();
};

// Sizes are given in twips and turned into pixels by twips() and twipsRect(); the window is
// checked before Form_Load and before it is shown.
void TestWindow::startsAtItsFirstSize()
{
    Fixture fx;
    fx.standard();
    frmMain w(fx.path());
    QCOMPARE(w.size(), QSize(twips(9420), twips(5700)));
    // The minimum size is the first size, so the window only grows, and at least its width may
    // grow.
    QCOMPARE(w.minimumSize(), w.size());
    QVERIFY(w.maximumSize().width() > w.width());
    QCOMPARE(controls(w).lvwFiles->geometry(), twipsRect(60, 120, 2475, 3495));
    QCOMPARE(controls(w).ResFiles->geometry(), twipsRect(7620, 420, 1695, 3765));
    QCOMPARE(controls(w).btnQuit->geometry(), twipsRect(7680, 5280, 1635, 315));
}

// Each gain is added to the window's first size; with "taller only" the three lists must still
// share the same width between them.
void TestWindow::listsTakeTheRoom_data()
{
    QTest::addColumn<QSize>("gain");
    QTest::newRow("wider and taller") << QSize(400, 300);
    QTest::newRow("taller only") << QSize(0, 500);
    QTest::newRow("a large screen") << QSize(1300, 700);
}

// Geometries and column widths are taken after show, then the window is grown by the gain and then
// shrunk back to its minimum.
void TestWindow::listsTakeTheRoom()
{
    QFETCH(QSize, gain);
    Fixture fx;
    fx.standard();
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    w.show();
    const QRect files = controls(w).lvwFiles->geometry();
    const QRect report = controls(w).FileReport->geometry();
    const QRect results = controls(w).ResFiles->geometry();
    const Distances quit = fromEdges(controls(w).btnQuit);
    const Distances frame = fromEdges(controls(w).Frame1);
    const Distances add = fromEdges(controls(w).cmdAddToRes);
    const Distances firstMark = fromEdges(controls(w).cmdBookmark[0]);
    const QSize status = controls(w).lblStatus->size();
    const int nameColumn = controls(w).lvwFiles->columnWidth(0);
    const int reportColumns[] = {controls(w).FileReport->columnWidth(0), controls(w).FileReport->columnWidth(1), controls(w).FileReport->columnWidth(2)};

    w.resize(w.size() + gain);
    QCOMPARE(controls(w).lvwFiles->height(), files.height() + gain.height());
    QCOMPARE(controls(w).FileReport->height(), report.height() + gain.height());
    QCOMPARE(controls(w).ResFiles->height(), results.height() + gain.height());
    // The width the window gains goes to the three lists between them and to nothing else: with a
    // gain of 400, their widths together grow by exactly 400.
    QCOMPARE(controls(w).lvwFiles->width() + controls(w).FileReport->width() + controls(w).ResFiles->width(),
             files.width() + report.width() + results.width() + gain.width());
    // The report grows at least as much as the file list: if the file list gained 100, the report
    // gained 100 or more.
    QVERIFY(controls(w).FileReport->width() >= controls(w).lvwFiles->width() - files.width() + report.width());
    // Side by side as before: no list runs into the next.
    QVERIFY(controls(w).lvwFiles->geometry().right() < controls(w).FileReport->geometry().left());
    QVERIFY(controls(w).FileReport->geometry().right() < controls(w).cmdBookmark[0]->geometry().left());
    QVERIFY(controls(w).cmdBookmark[0]->geometry().right() < controls(w).ResFiles->geometry().left());
    // Below the lists: the same distance from the bottom; at the right: from the right.
    QCOMPARE(fromEdges(controls(w).btnQuit).bottom, quit.bottom);
    QCOMPARE(fromEdges(controls(w).btnQuit).right, quit.right);
    QCOMPARE(fromEdges(controls(w).Frame1).bottom, frame.bottom);
    QCOMPARE(fromEdges(controls(w).Frame1).left, frame.left);
    QCOMPARE(fromEdges(controls(w).cmdAddToRes).right, add.right);
    QCOMPARE(fromEdges(controls(w).cmdBookmark[0]).top, firstMark.top);
    QCOMPARE(controls(w).lblStatus->size(), status);
    // The last column takes the width a list gains beyond its columns.
    QCOMPARE(controls(w).lvwFiles->columnWidth(0), std::max(nameColumn, controls(w).lvwFiles->viewport()->width()));
    QCOMPARE(controls(w).FileReport->columnWidth(0), reportColumns[0]);
    QCOMPARE(controls(w).FileReport->columnWidth(1), reportColumns[1]);
    // The description column takes what the viewport leaves after the first two: a viewport of 700
    // with columns of 120 and 150 gives 430, unless its first width was larger.
    QCOMPARE(controls(w).FileReport->columnWidth(2),
             std::max(reportColumns[2], controls(w).FileReport->viewport()->width() - reportColumns[0] - reportColumns[1]));

    // Back at the minimum every list and column is as it first was, so nothing gained in the
    // resize stays behind.
    w.resize(w.minimumSize());
    QCOMPARE(controls(w).lvwFiles->geometry(), files);
    QCOMPARE(controls(w).FileReport->geometry(), report);
    QCOMPARE(controls(w).ResFiles->geometry(), results);
    QCOMPARE(controls(w).lvwFiles->columnWidth(0), nameColumn);
    QCOMPARE(controls(w).FileReport->columnWidth(2), reportColumns[2]);
}

void TestWindow::titleNamesTheFolder()
{
    Fixture fx;
    fx.standard();
    frmMain w(fx.path());
    // The title is fixed text followed by the folder, written with the platform's separators.
    QCOMPARE(w.windowTitle(), "Analizador de CHRs v1.6 - Drevanth Online - Quenlor Brellix - "
                                  + QDir::toNativeSeparators(fx.path()));
}

// The report's third column, its heading whole, in view at the first size.
void TestWindow::descriptionsInViewAtFirstSize()
{
    Fixture fx;
    fx.standard();
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    w.show();
    const QHeaderView* header = controls(w).FileReport->horizontalHeader();
    QCOMPARE(header->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Descripción"));
    // A section scrolled out of the viewport or hidden has a negative position, so zero or more
    // means the column starts in view.
    const int start = header->sectionViewportPosition(2);
    QVERIFY(start >= 0);
    QVERIFY(start + header->fontMetrics().horizontalAdvance(QStringLiteral("Descripción")) + 8
            <= controls(w).FileReport->viewport()->width());
}

void TestWindow::resultsCornersAlike_data()
{
    QTest::addColumn<QSize>("gain");
    // QSize() is -1 by -1, so this row asks for one pixel less each way; resize keeps to the
    // minimum size, which is the first size, so the corners are checked there.
    QTest::newRow("first size") << QSize();
    QTest::newRow("grown") << QSize(333, 111);
}

// The two corners drawn at the top of the results list mirror each other:
// strokes of one length, as far from the list's edges on both sides.
void TestWindow::resultsCornersAlike()
{
    QFETCH(QSize, gain);
    Fixture fx;
    fx.standard();
    frmMain w(fx.path());
    w.resize(w.size() + gain);
    const QRect list = controls(w).ResFiles->geometry();
    const QRect leftAcross = controls(w).Line[0]->geometry();
    const QRect leftDown = controls(w).Line[1]->geometry();
    const QRect rightAcross = controls(w).Line[2]->geometry();
    const QRect rightDown = controls(w).Line[3]->geometry();
    QCOMPARE(leftAcross.width(), rightAcross.width());
    QCOMPARE(leftDown.height(), rightDown.height());
    // Each corner is two strokes meeting: the across and the down stroke of the left corner share
    // their top-left point, those of the right corner their top-right.
    QCOMPARE(leftAcross.topLeft(), leftDown.topLeft());
    QCOMPARE(rightAcross.topRight(), rightDown.topRight());
    // The left corner sits as far outside the list's left edge as the right corner sits outside
    // its right edge.
    QCOMPARE(list.left() - leftDown.left(), rightDown.right() - list.right());
    QCOMPARE(list.top() - leftAcross.top(), list.top() - rightAcross.top());
    // Every stroke has the same frame shape as Shape1, so the corners are drawn like the shape
    // beside them.
    for (const QFrame* stroke : controls(w).Line)
        QCOMPARE(stroke->frameShape(), controls(w).Shape1->frameShape());
}

// The panes build their controls apart; Tab still goes through them as the
// window always had them, one pane's controls between another's.
void TestWindow::tabGoesInTheWindowsOrder()
{
    Fixture fx;
    fx.standard();
    frmMain w(fx.path());
    QStringList order;
    // The walk starts after the window and stops when the chain comes back to it; only controls
    // that take Tab and have an object name are listed.
    for (QWidget* next = w.nextInFocusChain(); next != &w; next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && !next->objectName().isEmpty())
            order.append(next->objectName());
    QStringList expected{"lvwFiles", "FileReport"};
    // The ten bookmark buttons share one object name, so it comes ten times, between the report
    // and the results list.
    for (int i = 0; i < 10; ++i)
        expected.append("cmdBookmark");
    expected += QStringList{"ResFiles", "cmdFileBus", "cmdBusDel",   "cmdDelSel",  "txtFileBus", "txtApp",
                            "txtKey",   "txtVal",     "btnGuardar",  "txtNewFile", "cmdAddToRes", "Section",
                            "Key",      "searchText", "replaceText", "btnSearch",  "btnSerRep",  "cmbBusOpts",
                            "cmdOpcion", "btnAbout",  "btnQuit",     "Command1"};
    // The whole order is compared, so a control added to or moved in the chain fails the test
    // until it is placed here.
    QCOMPARE(order, expected);
}

QTEST_MAIN(TestWindow)
#include "test_window.moc"
