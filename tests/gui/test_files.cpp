#include "frmMain.h"
#include "namelists.h"
#include "files/namerules.h"

#include "window.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

#include <sys/file.h>

namespace {

const QString kFound = QStringLiteral("Busqueda terminada ... Esperando laburo...");
const QString kSelectedGone = QStringLiteral("Los archivos han sido eliminados ... Esperando laburo...");

QString deletedText(int count)
{
    return QStringLiteral("Se han eliminado %1 archivo(s) ... Esperando laburo...").arg(count);
}

// A started window on a standard fixture folder holding empty character files.
struct Window {
    explicit Window(const QStringList& names)
    {
        std::initializer_list<std::pair<QString, QByteArray>> none;
        fx.standard(none);
        for (const QString& name : names)
            fx.write("charfile/" + name, "[INIT]\r\n");
        w = std::make_unique<frmMain>(fx.path());
        if (!w->Form_Load())
            qFatal("start-up failed");
    }
    bool exists(const QString& name) const { return fx.exists("charfile/" + name); }

    Fixture fx;
    MessageCatcher messages;
    std::unique_ptr<frmMain> w;
};

// The progress texts of a find by name for `text` over `total` rows, in order.
QStringList findProgress(const QString& text, int total)
{
    QStringList progress;
    for (int i = 1; i <= total; ++i)
        progress.append(QStringLiteral("Buscando %1 en nombres de archivo... %2/%3").arg(text).arg(i).arg(total));
    return progress;
}

QString oneNotDeleted(const QString& name)
{
    return "No se pudo eliminar 1 archivo:\n" + name;
}

// The status line at the moment the results are cleared, just after a run
// has written its opening text.
class StatusWhenCleared {
public:
    explicit StatusWhenCleared(frmMain& w)
    {
        controls(w).ResFiles->addItem("old.chr");
        QObject::connect(controls(w).ResFiles->model(), &QAbstractItemModel::modelReset, &m_context,
                         [this, &w] { seen.append(controls(w).lblStatus->text()); });
    }
    QStringList seen;

private:
    QObject m_context;   // ends the connection with this object
};

}  // namespace

class TestFiles : public QObject {
    Q_OBJECT
private slots:
    void nameMatch_data();
    void nameMatch();
    void handEntry_data();
    void handEntry();
    void handEntryAppends();
    void findListsMatchesWithProgress();
    void enterRunsThePlainFind();
    void stopDuringFind();
    void findKeepsItsText();
    void resultsShowDuringTheFind();
    void findAndDelete();
    void findAndDeleteNeedsAText();
    void findAndDeleteKeepsItsText();
    void oneRunAtATime();
    void deleteSelected();
    void deleteSelectedShowsProgressAndStops();
    void windowAnswersDuringADeletion();
    void quitDuringADeletion();
    void deleteSelectedWhenTheFolderIsGone();
    void filesLeftAreNamed_data();
    void filesLeftAreNamed();
    void filesBeingSavedAreLeftAndNamed_data();
    void filesBeingSavedAreLeftAndNamed();
    void selectSeveralRowsWithTheMouse();
    void emptyFileList();
    void openedFromResultsIsTheOneDeleted_data();
    void openedFromResultsIsTheOneDeleted();
};

void TestFiles::nameMatch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("matches");
    QTest::newRow("whole name") << "alfa.chr" << "alfa.chr" << true;
    QTest::newRow("capitals in text") << "ALFA" << "alfa.chr" << true;
    QTest::newRow("capitals in row") << "alfa" << "ALFA.CHR" << true;
    QTest::newRow("middle") << "lf" << "Alfa.chr" << true;
    QTest::newRow("across the dot") << "a.c" << "Alfa.chr" << true;
    QTest::newRow("extension only") << ".chr" << "Beta.CHR" << true;
    QTest::newRow("empty text") << "" << "Beta.chr" << true;
    QTest::newRow("absent") << "gamma" << "Alfa.chr" << false;
    QTest::newRow("longer than row") << "alfa.chrx" << "alfa.chr" << false;
    QTest::newRow("no wildcards") << "a*a" << "alfa.chr" << false;
    QTest::newRow("no trimming") << " alfa" << "alfa.chr" << false;
    QTest::newRow("accented capitals") << QString::fromUtf8("ÑANDÚ") << QString::fromUtf8("ñandú.chr") << true;
}

void TestFiles::nameMatch()
{
    QFETCH(QString, text);
    QFETCH(QString, row);
    QFETCH(bool, matches);
    QCOMPARE(files::nameMatches(text, row), matches);
}

void TestFiles::handEntry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("listed");
    QTest::newRow("empty") << "" << ".chr";
    QTest::newRow("bare name") << "x" << "x.chr";
    QTest::newRow("with extension") << "x.chr" << "x.chr";
    QTest::newRow("capital extension") << "x.CHR" << "x.CHR.chr";
    QTest::newRow("extension alone") << ".chr" << ".chr";
    QTest::newRow("shorter than suffix") << "chr" << "chr.chr";
    QTest::newRow("trailing space") << "x.chr " << "x.chr .chr";
    QTest::newRow("other extension") << "x.txt" << "x.txt.chr";
}

void TestFiles::handEntry()
{
    QFETCH(QString, text);
    QFETCH(QString, listed);
    QCOMPARE(files::handEntryName(text), listed);
}

void TestFiles::handEntryAppends()
{
    Window win({"Alfa.chr"});
    frmMain& w = *win.w;
    controls(w).ResFiles->addItem("before.chr");
    controls(w).txtNewFile->setText("Alfa");
    QTest::keyClick(controls(w).txtNewFile, Qt::Key_Return);   // Enter runs the hand entry
    controls(w).cmdAddToRes->click();                           // duplicates are kept
    controls(w).txtNewFile->setText("Nadie.CHR");
    controls(w).cmdAddToRes->click();
    QCOMPARE(entries(controls(w).ResFiles), (QStringList{"before.chr", "Alfa.chr", "Alfa.chr", "Nadie.CHR.chr"}));
    QCOMPARE(controls(w).txtNewFile->text(), QStringLiteral("Nadie.CHR"));
    QVERIFY(!win.exists("Nadie.CHR.chr"));
}

void TestFiles::findListsMatchesWithProgress()
{
    Window win({"Alfa.chr", "beta.chr", "GAMA.chr", "Delta.chr", "eps.chr"});
    frmMain& w = *win.w;
    controls(w).txtFileBus->setText("A");
    const StatusWhenCleared opening(w);
    const AtYields yields([&] { return controls(w).lblStatus->text(); });
    controls(w).cmdFileBus->click();
    QVERIFY(commandEnds(w));

    QCOMPARE(entries(controls(w).ResFiles), (QStringList{"Alfa.chr", "beta.chr", "Delta.chr", "GAMA.chr"}));
    QCOMPARE(opening.seen, QStringList{"Buscando A en nombres de archivo... x/x"});
    // The window shows the opening, the rows done as they go, then the closing text.
    QCOMPARE(yields.seen.first(), opening.seen.first());
    QCOMPARE(yields.seen.last(), kFound);
    QVERIFY2(inOrder(yields.seen, opening.seen + findProgress("A", 5) + QStringList{kFound}),
             qPrintable(yields.seen.join(" | ")));
    QCOMPARE(controls(w).lblStatus->text(), kFound);
    QCOMPARE(rows(controls(w).lvwFiles).size(), 5);
    for (const QString& name : rows(controls(w).lvwFiles))
        QVERIFY(win.exists(name));

    controls(w).txtFileBus->clear();   // the empty text lists every row
    controls(w).cmdFileBus->click();
    QVERIFY(commandEnds(w));
    QCOMPARE(entries(controls(w).ResFiles), rows(controls(w).lvwFiles));
}

void TestFiles::enterRunsThePlainFind()
{
    Window win({"Alfa.chr", "Beta.chr"});
    frmMain& w = *win.w;
    QTest::keyClicks(controls(w).txtFileBus, "alfa");
    QTest::keyClick(controls(w).txtFileBus, Qt::Key_Return);
    QVERIFY(commandEnds(w));
    QCOMPARE(entries(controls(w).ResFiles), QStringList{"Alfa.chr"});
    QCOMPARE(controls(w).lblStatus->text(), kFound);
    QVERIFY(win.exists("Alfa.chr"));
}

// Stop ends a find after the row it is on: what it listed are the matches
// of the rows before, in order, and the next find runs to the end.
void TestFiles::stopDuringFind()
{
    Window win({"a1.chr"});
    frmMain& w = *win.w;
    // Rows enough for the find to go on well past the click of Stop.
    constexpr int kRows = 300000;
    QStringList names;
    for (int i = 0; i < kRows; ++i)
        names.append(QStringLiteral("%1%2.chr").arg(i % 3 ? 'a' : 'b').arg(i, 6, 10, QLatin1Char('0')));
    controls(w).lvwFiles->setNames(names);
    const QStringList matches = names.filter(QRegularExpression("^a"));
    controls(w).txtFileBus->setText("a");
    controls(w).cmdFileBus->click();
    QTest::mouseClick(controls(w).Command1, Qt::LeftButton);
    QVERIFY(commandEnds(w));
    const QStringList listed = entries(controls(w).ResFiles);
    QVERIFY2(listed.size() < matches.size(), qPrintable(QString::number(listed.size())));
    QCOMPARE(listed, matches.mid(0, listed.size()));
    QCOMPARE(controls(w).lblStatus->text(), kFound);

    // The next find clears the flag and runs to the end.
    QVERIFY(w.shared().bStop);
    controls(w).cmdFileBus->click();
    QVERIFY(commandEnds(w));
    QCOMPARE(entries(controls(w).ResFiles), matches);
}

// A find looks for the text it started with: the box is locked while it
// runs, and a text put there anyway changes nothing.
void TestFiles::findKeepsItsText()
{
    Window win({"alfa.chr", "alfb.chr", "alfc.chr", "beta.chr"});
    frmMain& w = *win.w;
    controls(w).txtFileBus->setText("alf");
    const AtYields yields([&] { return controls(w).lblStatus->text(); });
    controls(w).cmdFileBus->click();
    const bool locked = !controls(w).txtFileBus->isEnabled();
    controls(w).txtFileBus->setText("BETA");
    QVERIFY(commandEnds(w));
    QVERIFY(locked);
    QVERIFY(controls(w).txtFileBus->isEnabled());
    QCOMPARE(entries(controls(w).ResFiles), (QStringList{"alfa.chr", "alfb.chr", "alfc.chr"}));
    QVERIFY2(inOrder(yields.seen, QStringList{"Buscando alf en nombres de archivo... x/x"} + findProgress("alf", 4)
                                      + QStringList{kFound}),
             qPrintable(yields.seen.join(" | ")));
}

// The names found show in the results while the find goes on: at each
// progress seen, those of the rows done so far, in order.
void TestFiles::resultsShowDuringTheFind()
{
    Window win({"a1.chr"});
    frmMain& w = *win.w;
    constexpr int kRows = 500000;
    QStringList names;
    for (int i = 0; i < kRows; ++i)
        names.append(QStringLiteral("a%1.chr").arg(i, 6, 10, QLatin1Char('0')));
    controls(w).lvwFiles->setNames(names);
    controls(w).txtFileBus->setText("a");
    int shownWhileGoing = 0;
    bool inStep = true;
    static const QRegularExpression progress(QStringLiteral(" (\\d+)/500000$"));
    const AtYields yields([&] { return controls(w).lblStatus->text(); }, [&](const QString& status) {
        const QRegularExpressionMatch done = progress.match(status);
        if (!done.hasMatch() || done.captured(1).toInt() == kRows)
            return;
        const QStringList listed = entries(controls(w).ResFiles);
        shownWhileGoing = std::max(shownWhileGoing, int(listed.size()));
        // Listed in batches, always the first matches: no more than the rows
        // done and the row in progress, which may be listed before it counts.
        inStep = inStep && listed.size() <= done.captured(1).toInt() + 1 && listed == names.mid(0, listed.size());
    });
    controls(w).cmdFileBus->click();
    QVERIFY(commandEnds(w));
    QVERIFY(shownWhileGoing > 0);
    QVERIFY(inStep);
    QCOMPARE(entries(controls(w).ResFiles), names);
}

void TestFiles::findAndDelete()
{
    Window win({"a1.chr", "A2.chr", "b1.chr", "gone_a.chr", "ro_a3.chr"});
    frmMain& w = *win.w;
    win.fx.makeReadOnly("charfile/ro_a3.chr");
    QVERIFY(QFile::remove(win.fx.file("charfile/gone_a.chr")));
    controls(w).txtFileBus->setText("a");
    const StatusWhenCleared opening(w);
    const AtYields yields([&] { return controls(w).lblStatus->text(); });
    QString statusAtMessage;
    win.messages.onMessage = [&](const QString&) { statusAtMessage = controls(w).lblStatus->text(); };
    controls(w).cmdBusDel->click();
    QVERIFY(commandEnds(w));

    // Every match is listed; only the files really deleted are counted, and
    // the one left is named after the closing text; the one already gone is not.
    QCOMPARE(entries(controls(w).ResFiles), (QStringList{"a1.chr", "A2.chr", "gone_a.chr", "ro_a3.chr"}));
    QCOMPARE(controls(w).lblStatus->text(), deletedText(2));
    QCOMPARE(win.messages.messages, QStringList{oneNotDeleted("ro_a3.chr")});
    QCOMPARE(statusAtMessage, deletedText(2));
    QCOMPARE(opening.seen, QStringList{"Buscando y Eliminando a en nombres de archivo... x/x"});
    // Both finds tell their rows as the plain find does.
    QVERIFY2(inOrder(yields.seen, opening.seen + findProgress("a", 5) + QStringList{deletedText(2)}),
             qPrintable(yields.seen.join(" | ")));
    QCOMPARE(yields.seen.last(), deletedText(2));
    QVERIFY(!win.exists("a1.chr"));
    QVERIFY(!win.exists("A2.chr"));
    QVERIFY(win.exists("b1.chr"));
    QVERIFY(win.exists("ro_a3.chr"));
    QCOMPARE(rows(controls(w).lvwFiles), (QStringList{"a1.chr", "A2.chr", "b1.chr", "gone_a.chr", "ro_a3.chr"}));

    // Rows of deleted files stay: a plain find still lists them.
    controls(w).cmdFileBus->click();
    QVERIFY(commandEnds(w));
    QCOMPARE(controls(w).ResFiles->count(), 4);
}

void TestFiles::findAndDeleteNeedsAText()
{
    Window win({"a1.chr", "b1.chr"});
    frmMain& w = *win.w;
    controls(w).ResFiles->addItem("kept.chr");
    controls(w).cmdBusDel->click();
    QVERIFY(commandEnds(w));
    QCOMPARE(win.messages.messages, QStringList{"Escribí un texto para buscar los archivos a eliminar."});
    QVERIFY(win.exists("a1.chr") && win.exists("b1.chr"));
    QCOMPARE(entries(controls(w).ResFiles), QStringList{"kept.chr"});
    QCOMPARE(controls(w).lblStatus->text(), QStringLiteral("Inicialización terminada ... Esperando laburo..."));
}

// The text box emptied halfway, which would match every row: the run
// deletes what its own text matches, and no more.
void TestFiles::findAndDeleteKeepsItsText()
{
    Window win({"a1.chr", "a2.chr", "a3.chr", "b1.chr"});
    frmMain& w = *win.w;
    controls(w).txtFileBus->setText("a");
    // Emptied while the worker is held at the first deletion.
    HeldAtReplace held("a1.chr");
    controls(w).cmdBusDel->click();
    QTRY_VERIFY(held.reached());
    controls(w).txtFileBus->clear();
    held.release();
    QVERIFY(commandEnds(w));
    QCOMPARE(entries(controls(w).ResFiles), (QStringList{"a1.chr", "a2.chr", "a3.chr"}));
    QVERIFY(!win.exists("a1.chr") && !win.exists("a2.chr") && !win.exists("a3.chr"));
    QVERIFY(win.exists("b1.chr"));
    QCOMPARE(controls(w).lblStatus->text(), deletedText(3));
}

void TestFiles::oneRunAtATime()
{
    Window win({"a1.chr", "a2.chr", "a3.chr"});
    frmMain& w = *win.w;
    controls(w).txtFileBus->setText("a");
    controls(w).searchText->setText("no such value");
    QVERIFY(controls(w).btnSearch->isEnabled());
    controls(w).cmdFileBus->click();
    const bool runningInside = w.shared().runInProgress();
    controls(w).cmdBusDel->click();
    controls(w).cmdFileBus->click();
    controls(w).btnSearch->click();   // would clear the results
    QVERIFY(commandEnds(w));
    QVERIFY(runningInside);
    QVERIFY(!w.shared().runInProgress());
    QCOMPARE(entries(controls(w).ResFiles), (QStringList{"a1.chr", "a2.chr", "a3.chr"}));
    QVERIFY(win.exists("a1.chr") && win.exists("a2.chr") && win.exists("a3.chr"));
    QCOMPARE(controls(w).lblStatus->text(), kFound);

    // Nor does a find start while a content search runs: the search lists
    // nothing here, a find would list every file, a deleting one delete them.
    QTimer::singleShot(0, controls(w).cmdFileBus, &QPushButton::click);
    QTimer::singleShot(0, controls(w).cmdBusDel, &QPushButton::click);
    controls(w).btnSearch->click();
    QCOMPARE(controls(w).ResFiles->count(), 0);
    QVERIFY(win.exists("a1.chr") && win.exists("a2.chr") && win.exists("a3.chr"));
}

void TestFiles::deleteSelected()
{
    Window win({"a.chr", "b.chr", "c.chr", "d.chr", "e.chr"});
    frmMain& w = *win.w;
    win.fx.makeReadOnly("charfile/d.chr");
    QVERIFY(QFile::remove(win.fx.file("charfile/c.chr")));
    controls(w).ResFiles->addItem("kept.chr");
    for (int i : {0, 2, 3, 4})
        selectRow(controls(w).lvwFiles, i);
    QString statusAtMessage;
    win.messages.onMessage = [&](const QString&) { statusAtMessage = controls(w).lblStatus->text(); };
    controls(w).cmdDelSel->click();
    QVERIFY(commandEnds(w));
    QVERIFY(!win.exists("a.chr"));
    QVERIFY(win.exists("b.chr"));
    QVERIFY(win.exists("d.chr"));   // read-only: passed over, then named
    QVERIFY(!win.exists("e.chr"));  // after the missing and the read-only one
    QCOMPARE(controls(w).lblStatus->text(), kSelectedGone);
    QCOMPARE(win.messages.messages, QStringList{oneNotDeleted("d.chr")});
    QCOMPARE(statusAtMessage, kSelectedGone);
    QCOMPARE(entries(controls(w).ResFiles), QStringList{"kept.chr"});
    QCOMPARE(rows(controls(w).lvwFiles).size(), 5);

    // Nothing selected: nothing deleted, the same closing text, no message.
    controls(w).lvwFiles->clearSelection();
    controls(w).lblStatus->clear();
    controls(w).cmdDelSel->click();
    QVERIFY(commandEnds(w));
    QVERIFY(win.exists("b.chr"));
    QCOMPARE(controls(w).lblStatus->text(), kSelectedGone);
    QCOMPARE(win.messages.messages.size(), 1);
}

// The window stays alive through a long deletion: its progress shows as
// the deletions go on a worker, and Stop ends it after the file it is on.
void TestFiles::deleteSelectedShowsProgressAndStops()
{
    Window win({"a.chr", "b.chr", "c.chr", "d.chr"});
    frmMain& w = *win.w;
    for (int i = 0; i < 4; ++i)
        selectRow(controls(w).lvwFiles, i);
    const QString progress = QStringLiteral("Eliminando archivos seleccionados... %1");
    const QString stopped = QStringLiteral("Detenido: se eliminaron 2 archivo(s) ... Esperando laburo...");
    {
        // The worker is held at b's deletion until Stop has been clicked.
        HeldAtReplace held("b.chr");
        const AtYields yields([&] { return controls(w).lblStatus->text(); });
        controls(w).cmdDelSel->click();
        QTRY_VERIFY(held.reached() && controls(w).lblStatus->text() == progress.arg("1/4"));
        QVERIFY(w.shared().runInProgress());
        QTest::mouseClick(controls(w).Command1, Qt::LeftButton);
        held.release();
        QVERIFY(commandEnds(w));
        QCOMPARE(yields.seen.mid(0, 2), (QStringList{progress.arg("x/x"), progress.arg("1/4")}));
        QVERIFY2(inOrder(yields.seen, {progress.arg("x/x"), progress.arg("1/4"), progress.arg("2/4"), stopped}),
                 qPrintable(yields.seen.join(" | ")));
    }
    QVERIFY(!win.exists("a.chr"));
    QVERIFY(!win.exists("b.chr"));
    QVERIFY(win.exists("c.chr"));
    QVERIFY(win.exists("d.chr"));
    // Said stopped, with the files it deleted.
    QCOMPARE(controls(w).lblStatus->text(), stopped);
    QVERIFY(win.messages.messages.isEmpty());
}

// The deletions go on a worker: while one is held at a file, the window's
// own timers keep firing and Stop, clicked, ends the run there.
void TestFiles::windowAnswersDuringADeletion()
{
    Window win({"a.chr", "b.chr", "c.chr"});
    frmMain& w = *win.w;
    controls(w).lvwFiles->selectAll();
    HeldAtReplace held("b.chr");
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ticks += w.shared().runInProgress() && held.reached(); });
    tick.start(5);
    controls(w).cmdDelSel->click();
    QTRY_VERIFY(ticks >= 5);
    QVERIFY(controls(w).Command1->isEnabled());
    QTest::mouseClick(controls(w).Command1, Qt::LeftButton);
    held.release();
    QVERIFY(commandEnds(w));
    QVERIFY(!win.exists("a.chr") && !win.exists("b.chr") && win.exists("c.chr"));
    QCOMPARE(controls(w).lblStatus->text(), QStringLiteral("Detenido: se eliminaron 2 archivo(s) ... Esperando laburo..."));
}

// Quit while a deletion goes on a worker: the run ends after the file it
// is on, its record says it was stopped, and no closing text is shown.
void TestFiles::quitDuringADeletion()
{
    Window win({"a.chr", "b.chr", "c.chr"});
    frmMain& w = *win.w;
    TerminateCatcher ends;
    controls(w).lvwFiles->selectAll();
    HeldAtReplace held("b.chr");
    controls(w).cmdDelSel->click();
    QTRY_VERIFY(held.reached());
    // Quit waits for the file the worker is on, which goes on as the job is asked to end.
    QTest::mouseClick(controls(w).btnQuit, Qt::LeftButton);
    QCOMPARE(ends.codes, QList<int>{0});
    QVERIFY(!w.shared().runInProgress());
    QVERIFY(!win.exists("a.chr") && !win.exists("b.chr") && win.exists("c.chr"));
    QVERIFY(controls(w).lblStatus->text() != kSelectedGone);
    const QStringList runs = QDir(win.fx.file("respaldo")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(runs.size(), 1);
    const QStringList record = QString::fromUtf8(win.fx.read("respaldo/" + runs.front() + "/run.txt")).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(record.last(), QStringLiteral("Resultado: detenida"));
}

void TestFiles::deleteSelectedWhenTheFolderIsGone()
{
    Window win({"a.chr", "b.chr"});
    frmMain& w = *win.w;
    selectRow(controls(w).lvwFiles, 0);
    selectRow(controls(w).lvwFiles, 1);
    const QString folder = win.fx.file("charfile");
    QVERIFY(QDir().rename(folder, win.fx.file("moved")));
    controls(w).cmdDelSel->click();
    QVERIFY(commandEnds(w));
    QVERIFY(win.fx.exists("moved/a.chr"));
    QVERIFY(win.fx.exists("moved/b.chr"));
    QCOMPARE(win.messages.messages.size(), 1);
    QVERIFY2(win.messages.messages.first().contains("No se encuentra la carpeta de los personajes "
                                                    + QDir::toNativeSeparators(folder)),
             qPrintable(win.messages.messages.first()));
    QVERIFY(controls(w).lblStatus->text() != kSelectedGone);
}

void TestFiles::filesLeftAreNamed_data()
{
    QTest::addColumn<bool>("selected");   // else find and delete
    QTest::addColumn<int>("readOnly");
    QTest::newRow("delete selected, two left") << true << 2;
    QTest::newRow("delete selected, more than twenty left") << true << 23;
    QTest::newRow("find and delete, more than twenty left") << false << 21;
}

// Every read-only file stays and the message names the first twenty of them,
// in the list's order, then tells how many more; the others are deleted.
void TestFiles::filesLeftAreNamed()
{
    QFETCH(bool, selected);
    QFETCH(int, readOnly);
    // Three writable files: first, in the middle and last.
    QStringList names;
    QStringList left;
    for (int i = 0; i < readOnly + 3; ++i) {
        names.append(QStringLiteral("x%1.chr").arg(i, 2, 10, QLatin1Char('0')));
        if (i != 0 && i != readOnly / 2 + 1 && i != readOnly + 2)
            left.append(names.last());
    }
    Window win(names);
    frmMain& w = *win.w;
    for (const QString& name : left)
        QVERIFY(win.fx.makeReadOnly("charfile/" + name));
    if (selected) {
        controls(w).lvwFiles->selectAll();
        controls(w).cmdDelSel->click();
        QVERIFY(commandEnds(w));
        QCOMPARE(controls(w).lblStatus->text(), kSelectedGone);
    } else {
        controls(w).txtFileBus->setText("x");
        controls(w).cmdBusDel->click();
        QVERIFY(commandEnds(w));
        QCOMPARE(controls(w).lblStatus->text(), deletedText(names.size() - readOnly));
    }

    QString expected = QStringLiteral("No se pudieron eliminar %1 archivos:\n").arg(readOnly) + left.mid(0, 20).join('\n');
    if (readOnly > 20)
        expected += QStringLiteral("\ny %1 más.").arg(readOnly - 20);
    QCOMPARE(win.messages.messages, QStringList{expected});
    for (const QString& name : names)
        QCOMPARE(win.exists(name), left.contains(name));
}

void TestFiles::filesBeingSavedAreLeftAndNamed_data()
{
    QTest::addColumn<bool>("selected");   // else find and delete
    QTest::newRow("delete selected") << true;
    QTest::newRow("find and delete") << false;
}

// A file a program holds locked while it saves it is come back to, and left
// as it is if it is still held: the operator is told which, after the
// closing text; the others are deleted.
void TestFiles::filesBeingSavedAreLeftAndNamed()
{
    QFETCH(bool, selected);
    Window win({"x1.chr", "x2.chr", "x3.chr"});
    frmMain& w = *win.w;
    QFile held(win.fx.file("charfile/x2.chr"));
    QVERIFY(held.open(QIODevice::ReadOnly) && ::flock(held.handle(), LOCK_EX) == 0);
    if (selected) {
        controls(w).lvwFiles->selectAll();
        controls(w).cmdDelSel->click();
        QVERIFY(commandEnds(w));
    } else {
        controls(w).txtFileBus->setText("x");
        controls(w).cmdBusDel->click();
        QVERIFY(commandEnds(w));
    }
    QCOMPARE(win.messages.messages,
             QStringList{"No se eliminó 1 archivo porque el servidor lo estaba guardando:\nx2.chr"});
    QVERIFY(!win.exists("x1.chr") && win.exists("x2.chr") && !win.exists("x3.chr"));
}

void TestFiles::selectSeveralRowsWithTheMouse()
{
    Window win({"a.chr", "b.chr", "c.chr", "d.chr"});
    frmMain& w = *win.w;
    QWidget* viewport = controls(w).lvwFiles->viewport();
    const auto centre = [&](int i) { return controls(w).lvwFiles->visualRect(controls(w).lvwFiles->model()->index(i, 0)).center(); };
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(0));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, centre(2));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, centre(3));
    controls(w).cmdDelSel->click();
    QVERIFY(commandEnds(w));
    QVERIFY(!win.exists("a.chr"));
    QVERIFY(win.exists("b.chr"));
    QVERIFY(!win.exists("c.chr"));
    QVERIFY(!win.exists("d.chr"));
}

void TestFiles::emptyFileList()
{
    Window win({});
    frmMain& w = *win.w;
    controls(w).ResFiles->addItem("old.chr");
    controls(w).txtFileBus->setText("a");
    controls(w).cmdFileBus->click();
    QVERIFY(commandEnds(w));
    QCOMPARE(controls(w).lblStatus->text(), kFound);
    QCOMPARE(controls(w).ResFiles->count(), 0);
    controls(w).cmdBusDel->click();
    QVERIFY(commandEnds(w));
    QCOMPARE(controls(w).lblStatus->text(), deletedText(0));
    controls(w).cmdDelSel->click();
    QVERIFY(commandEnds(w));
    QCOMPARE(controls(w).lblStatus->text(), kSelectedGone);
}

void TestFiles::openedFromResultsIsTheOneDeleted_data()
{
    QTest::addColumn<QString>("opened");           // from the results
    QTest::addColumn<QStringList>("selected");     // in the file list once it is opened
    QTest::addColumn<QStringList>("left");
    QTest::newRow("a listed file") << "c.chr" << QStringList{"c.chr"} << QStringList{"a.chr", "b.chr"};
    // The report shows a file the list does not hold: nothing selected, nothing deleted.
    QTest::newRow("a name the list does not hold")
        << "otro.chr" << QStringList() << QStringList{"a.chr", "b.chr", "c.chr"};
}

// The file list's selection follows a file opened from the results, so
// that "Eliminar Sel" deletes the file on screen, not one selected before;
// the deleted file keeps its row, greyed.
void TestFiles::openedFromResultsIsTheOneDeleted()
{
    QFETCH(QString, opened);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, left);
    Window win({"a.chr", "b.chr", "c.chr"});
    frmMain& w = *win.w;
    controls(w).txtNewFile->setText("otro.chr");
    filesPane(w).cmdAddToRes_Click();
    controls(w).ResFiles->addItem("c.chr");
    selectRow(controls(w).lvwFiles, 0);
    reportPane(w).lvwFiles_ItemClick(controls(w).lvwFiles->model()->index(0, 0));
    QCOMPARE(controls(w).lblFileName->text(), QStringLiteral("a.chr"));

    const int entry = int(entries(controls(w).ResFiles).indexOf(opened));
    controls(w).ResFiles->setCurrentIndex(controls(w).ResFiles->model()->index(entry, 0));   // as the arrow keys move it
    QCOMPARE(controls(w).lblFileName->text(), opened);
    QStringList selectedNow;
    for (int row = 0; row < controls(w).lvwFiles->count(); ++row)
        if (controls(w).lvwFiles->isRowSelected(row))
            selectedNow.append(controls(w).lvwFiles->name(row));
    QCOMPARE(selectedNow, selected);

    controls(w).cmdDelSel->click();
    QVERIFY(commandEnds(w));
    QStringList there;
    for (const QString& name : {"a.chr", "b.chr", "c.chr"})
        if (win.exists(name))
            there.append(name);
    QCOMPARE(there, left);
    QCOMPARE(rows(controls(w).lvwFiles), (QStringList{"a.chr", "b.chr", "c.chr"}));
    const QBrush greyed = QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
    for (int row = 0; row < controls(w).lvwFiles->count(); ++row) {
        const bool deleted = !left.contains(controls(w).lvwFiles->name(row));
        QCOMPARE(controls(w).lvwFiles->isDeleted(row), deleted);
        const QVariant drawn = controls(w).lvwFiles->model()->index(row, 0).data(Qt::ForegroundRole);
        QCOMPARE(drawn.isValid() && drawn.value<QBrush>() == greyed, deleted);
    }

    // Read again (F5), the list holds only the files there.
    controls(w).lvwFiles->setFocus();
    QTest::keyClick(controls(w).lvwFiles, Qt::Key_F5);
    QVERIFY(commandEnds(w));
    QCOMPARE(rows(controls(w).lvwFiles), left);
    for (int row = 0; row < controls(w).lvwFiles->count(); ++row)
        QVERIFY(!controls(w).lvwFiles->isDeleted(row));
}

QTEST_MAIN(TestFiles)
#include "test_files.moc"
