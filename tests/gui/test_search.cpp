/*
 * Drives the character-file search window through its Buscar, change and delete commands against
 * fixture folders of .chr files, then checks the results list, the status line's texts, the files
 * on disk, the backup run folders under respaldo and the messages shown. Builders at the top make
 * character files whose [STATS] section holds ELV, GLD and EXP, and settings with an extra
 * [VELMORA_INIT] line. Three sets up three such files and a window loaded on STATS / ELV, which
 * most tests start from. A test picks a section, key and mode, types a condition, clicks a command
 * and waits with commandEnds before checking, because the click leaves the run to a worker. Fault
 * hooks in platform::faults make reads fail or slow down, or fill the disk during a run, and
 * HeldAtRead / HeldAtReplace stop the worker at a named file so that Stop, Quit or an outside save
 * can land at a known moment.
 */
#include "frmMain.h"
#include "namelists.h"
#include "platform/faults.h"

#include "window.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <chrono>
#include <thread>

namespace {

// The text a failed or refused run shows, either alone (as in bangAlone) or followed by a newline
// and the reason, which is how failedDeletion, failedChange and folderGone build the message they
// expect.
const QString kError = QStringLiteral("Error al procesa directiva!");
// Shown for a change or deletion on the all-keys entry or with no key chosen; refusedRuns checks
// that such a refusal leaves the earlier results, the files and the status text as they were.
const QString kKeyNeeded = QStringLiteral("Elegí una sola clave para cambiar o eliminar.");
// Shown for a change or deletion with an empty search text.
const QString kTextNeeded = QStringLiteral("Escribí el texto a buscar antes de cambiar o eliminar.");
// The status text right after Form_Load. A run keeps it until its first row is done, so it is also
// what remains after a run that is refused or that fails before any file is finished.
const QString kLoaded = QStringLiteral("Inicialización terminada ... Esperando laburo...");
// The closing texts of a listing and of a change or deletion run; tests compare the status line
// with them to tell a run that ended normally from one that stopped or failed.
const QString kSearchDone = QStringLiteral("Busqueda terminada ... Esperando laburo...");
const QString kReplaceDone = QStringLiteral("Busqueda y Reemplazo terminado ... Esperando laburo...");
// The status text expected after typedConditions refuses a condition, which differs from the
// kLoaded that refusedRuns expects.
const QString kWaiting = QStringLiteral("Esperando laburo...");

// Builds a whole character file with CRLF line ends: [INIT] with Genero, then [STATS] holding
// `stats` exactly as given, then [FLAGS]. The stats bytes go right after the [STATS] header, so
// they must carry their own "\r\n" ends. changeRun compares a rewritten file byte for byte with
// this layout, so the window must keep every other line as it is.
QByteArray withStats(const QByteArray& stats)
{
    return crlf({"[INIT]", "Genero=Hombre", "", "[STATS]"}) + stats + crlf({"", "[FLAGS]", "Muerto=0"});
}

// ELV, GLD and EXP as given; an empty text leaves the key out.
QByteArray character(const QByteArray& elv, const QByteArray& gld = "0", const QByteArray& exp = "0")
{
    // For example, character("1") gives the [STATS] lines "ELV=1", "GLD=0" and "EXP=0", and
    // character("") gives only GLD and EXP, which is the file changeRun uses to see where a
    // missing key gets added.
    QByteArray stats;
    if (!elv.isEmpty())
        stats += "ELV=" + elv + "\r\n";
    // The keys keep this order, ELV, GLD, EXP. allKeysListing relies on it: a file is listed once
    // for each matching key, in the key list's order.
    stats += "GLD=" + gld + "\r\nEXP=" + exp + "\r\n";
    return withStats(stats);
}

// The standard settings with `line` first in [VELMORA_INIT].
QByteArray withInit(const QByteArray& line)
{
    // replace changes every occurrence of the header in the returned copy. If the standard
    // settings lack "[VELMORA_INIT]\r\n", the settings come back unchanged and the line is
    // silently left out.
    return standardSettings().replace("[VELMORA_INIT]\r\n", "[VELMORA_INIT]\r\n" + line + "\r\n");
}

QStringList results(const frmMain& w)
{
    // The results list's entries in display order, which is the order the run added them.
    return entries(controls(w).ResFiles);
}

// Selects a section and a key the way a user would. Section_Click runs between the two selections
// because it refills the Key list for the new section. A name that is not in a list makes findText
// return -1, so the combo has no current item; refusedRuns's "no key" row uses an empty name.
void choose(frmMain& w, const QString& section, const QString& key)
{
    controls(w).Section->setCurrentIndex(controls(w).Section->findText(section));
    searchPane(w).Section_Click();
    controls(w).Key->setCurrentIndex(controls(w).Key->findText(key));
}

void chooseMode(frmMain& w, int position)
{
    // The mode handler is called by hand after the index is set, as choose does for Section. The
    // positions are the data tables' modes: 0 changes and 1 deletes.
    controls(w).cmbBusOpts->setCurrentIndex(position);
    searchPane(w).cmbBusOpts_Click();
}

// A change (mode 0) or deletion (mode 1) of ELV "<5", the new value 9.
void readyToReplace(frmMain& w, int mode)
{
    // With character("1"), ("2") and ("3"), every file's ELV matches "<5", so each of the three
    // rows is changed to 9 or deleted.
    controls(w).searchText->setText("<5");
    controls(w).replaceText->setText("9");
    chooseMode(w, mode);
}

// The progress texts of a listing over `total` rows, in order.
QStringList listingProgress(int total)
{
    // For example, listingProgress(3) gives "Buscando 1/3 ...", "Buscando 2/3 ..." and "Buscando
    // 3/3 ...". inOrder accepts other texts between them, so this checks only their order.
    QStringList progress;
    for (int i = 1; i <= total; ++i)
        progress.append(QStringLiteral("Buscando %1/%2 ...").arg(i).arg(total));
    return progress;
}

// The same for a change or deletion run.
QStringList replacingProgress(int total)
{
    // Unlike the listing texts, these have no trailing " ...", for example "Buscando y
    // Reemplazando 2/3".
    QStringList progress;
    for (int i = 1; i <= total; ++i)
        progress.append(QStringLiteral("Buscando y Reemplazando %1/%2").arg(i).arg(total));
    return progress;
}

// Reads of the named character files fail, as with a file the server holds open.
void unreadable(const QStringList& names)
{
    // The hook gets each full path and returns true for a read that must fail. QString(path) is a
    // copy, because replace changes its string in place and path is const. Backslashes are turned
    // into slashes so that section('/', -1) keeps only the file name, so "…\charfile\b.chr" is
    // compared as "b.chr".
    platform::faults::setReadFailure([names](const QString& path) {
        return names.contains(QString(path).replace('\\', '/').section('/', -1));
    });
}

// Three files under \charfile\ and a loaded window on STATS / ELV;
// `initLine` goes first into [VELMORA_INIT].
struct Three {
    // An empty initLine keeps the standard settings that fx.standard wrote. If Form_Load fails,
    // QVERIFY records the failure and leaves the constructor, and the window is not switched to
    // STATS / ELV.
    Three(const QByteArray& a, const QByteArray& b, const QByteArray& c, const QByteArray& initLine = {})
    {
        fx.standard({{"a.chr", a}, {"b.chr", b}, {"c.chr", c}});
        if (!initLine.isEmpty())
            fx.write("velmora.ini", withInit(initLine));
        QVERIFY(w.Form_Load());
        choose(w, "STATS", "ELV");
    }
    // Paths are relative to the fixture folder and always under charfile.
    QByteArray bytes(const QString& name) const { return fx.read("charfile/" + name); }
    bool exists(const QString& name) const { return fx.exists("charfile/" + name); }

    // The declaration order matters: fx and messages are built before w, which takes fx.path() in
    // its initializer and may show a message as it loads. They are destroyed in reverse, so the
    // window goes before its folder.
    Fixture fx;
    MessageCatcher messages;
    frmMain w{fx.path()};
};

}  // namespace

// Each private slot is one Qt Test case. A slot with a _data twin runs once for each row of the
// table that the twin fills, reading the row through QFETCH.
class TestSearch : public QObject {
    Q_OBJECT
private slots:
    void searchListsInListOrder();
    void searchAskedAgain_data();
    void searchAskedAgain();
    void progressAtYields();
    void searchWritesNothing();
    void emptyFileList();
    void allKeysListing();
    void allKeysWithoutKeys();
    void changeRun();
    void deletionRun();
    void searcherCalledAlone();
    void stopDuringRun_data();
    void stopDuringRun();
    void windowTurnsDuringRun_data();
    void windowTurnsDuringRun();
    void stopWhileWaitingForSaves_data();
    void stopWhileWaitingForSaves();
    void progressOnceTheWaitIsOver_data();
    void progressOnceTheWaitIsOver();
    void stopBeforeRun();
    void filesChangedAfterTheRunBegan_data();
    void filesChangedAfterTheRunBegan();
    void quitDuringRun();
    void failedDeletion_data();
    void failedDeletion();
    void failedChange_data();
    void failedChange();
    void unreadableFilesAreNoMatch_data();
    void unreadableFilesAreNoMatch();
    void bangAlone();
    void refusedRuns_data();
    void refusedRuns();
    void typedConditions_data();
    void typedConditions();
    void sectionChangedDuringDeletion();
    void folderGone_data();
    void folderGone();
    void changedBetweenTestAndWrite_data();
    void changedBetweenTestAndWrite();
    void savedJustBeforeTheRun_data();
    void savedJustBeforeTheRun();
    void keepsBeingSaved_data();
    void keepsBeingSaved();
    void goneFilesAreSkipped();
    void oneRunAtATime();
    void enterRunsTheDefaultButton();
};

void TestSearch::searchListsInListOrder()
{
    // ELV is 1, 20 and 30, so ">10" matches b and c, and they are listed in the file list's order.
    Three t(character("1"), character("20"), character("30"));
    controls(t.w).searchText->setText(">10");
    // status.seen collects the status line's text at each yield of the run, in the order seen.
    AtYields status([&] { return controls(t.w).lblStatus->text(); });
    controls(t.w).btnSearch->click();
    // As the click leaves the run to its worker, nothing of it is told yet.
    const QString atClick = controls(t.w).lblStatus->text();
    // commandEnds must come before any check of the results, because the click only starts the
    // run.
    QVERIFY(commandEnds(t.w));
    QCOMPARE(results(t.w), (QStringList{"b.chr", "c.chr"}));
    // The status line keeps its text until rows are done, tells them in
    // order, and closes.
    QCOMPARE(atClick, kLoaded);
    QCOMPARE(status.seen.last(), kSearchDone);
    // The full run seen in order: the loaded text, one progress text for each of the three rows,
    // then the closing text. On failure, every text seen is printed, joined with " | ".
    QVERIFY2(inOrder(status.seen, QStringList{kLoaded} + listingProgress(3) + QStringList{kSearchDone}),
             qPrintable(status.seen.join(" | ")));
    QCOMPARE(controls(t.w).lblStatus->text(), kSearchDone);
    QVERIFY(t.messages.messages.isEmpty());
}

// A search asked again on the same key reads only the files saved since
// (here every other read fails); with MemoriaClaves=0 the window keeps no
// key and reads every file again.
void TestSearch::searchAskedAgain_data()
{
    // In "kept", a.chr, saved with ELV 50 after the first search, is read again and matches ">25".
    // c.chr still matches from its remembered value 30, even though its read now fails, and b.chr
    // (20) does not, so no message. In "nothing kept", every file is read again: b and c fail,
    // only a is listed, and one message names the unreadable files.
    QTest::addColumn<QByteArray>("initLine");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<int>("messages");
    QTest::newRow("kept") << QByteArray() << QStringList{"a.chr", "c.chr"} << 0;
    QTest::newRow("nothing kept") << QByteArray("MemoriaClaves=0") << QStringList{"a.chr"} << 1;
}

void TestSearch::searchAskedAgain()
{
    QFETCH(QByteArray, initLine);
    QFETCH(QStringList, listed);
    QFETCH(int, messages);
    // Holds the hooks for this test's scope, so the read failures set below do not reach later
    // tests.
    const FaultsCleared faults;
    Three t(character("1"), character("20"), character("30"), initLine);
    controls(t.w).searchText->setText(">10");
    controls(t.w).btnSearch->click();
    QVERIFY(commandEnds(t.w));
    QCOMPARE(results(t.w), (QStringList{"b.chr", "c.chr"}));
    // This save comes after the first search, so it is the one file the window must read again.
    t.fx.write("charfile/a.chr", character("50"));
    // Set only after the first search, so that search read all three files.
    unreadable({"b.chr", "c.chr"});
    controls(t.w).searchText->setText(">25");
    controls(t.w).btnSearch->click();
    QVERIFY(commandEnds(t.w));
    QCOMPARE(results(t.w), listed);
    QCOMPARE(t.messages.messages.size(), messages);
}

// A long listing goes on a worker while the window paints: the status line
// shows the rows done so far as they go, then closes.
void TestSearch::progressAtYields()
{
    Fixture fx;
    fx.standard();
    // 600 files keep the run long enough for the status line to be seen between rows.
    constexpr int kFiles = 600;
    for (int i = 0; i < kFiles; ++i)
        fx.write(QStringLiteral("charfile/c%1.chr").arg(i, 3, 10, QLatin1Char('0')), character(QByteArray::number(i % 10)));
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    choose(w, "STATS", "ELV");
    // A slow disk: the run takes at least 600 x 0.2 ms over the reads in flight.
    platform::faults::setReadFailure([](const QString&) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return false;
    });
    controls(w).searchText->setText(">6");
    AtYields status([&] { return controls(w).lblStatus->text(); });
    controls(w).btnSearch->click();
    QVERIFY(commandEnds(w));
    // Cleared as soon as the run ends, so the delay does not reach later tests.
    platform::faults::clear();
    QCOMPARE(controls(w).ResFiles->count(), kFiles * 3 / 10);
    QCOMPARE(controls(w).lblStatus->text(), kSearchDone);
    // More than three texts means at least two progress texts besides the first and the last.
    QVERIFY2(status.seen.size() > 3, qPrintable(status.seen.join(" | ")));
    QCOMPARE(status.seen.first(), kLoaded);
    QCOMPARE(status.seen.last(), kSearchDone);
    static const QRegularExpression progress(QStringLiteral("^Buscando (\\d+)/600 \\.\\.\\.$"));
    int done = 0;
    int firstShown = 0;
    // The texts between the first and the last must all be progress texts, each with a higher row
    // count than the one before.
    for (const QString& text : status.seen.mid(1, status.seen.size() - 2)) {
        const QRegularExpressionMatch match = progress.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        QVERIFY2(match.captured(1).toInt() > done, qPrintable(status.seen.join(" | ")));
        done = match.captured(1).toInt();
        if (firstShown == 0)
            firstShown = done;
    }
    // A first progress count below 600 shows that a text was painted while rows were still left.
    QVERIFY2(firstShown < kFiles, qPrintable(status.seen.join(" | ")));   // shown while the run went on
    QVERIFY(messages.messages.isEmpty());
}

void TestSearch::searchWritesNothing()
{
    // b has no ELV and c's ELV is "2,5 x", so the conditions cover a missing key and a value that
    // is not a whole number.
    Three t(character("1"), character(""), character("2,5 x"));
    const QByteArray before[] = {t.bytes("a.chr"), t.bytes("b.chr"), t.bytes("c.chr")};
    for (const char* condition : {"<5", "=0", "x", "!=1"}) {
        controls(t.w).searchText->setText(condition);
        controls(t.w).btnSearch->click();
        QVERIFY(commandEnds(t.w));
    }
    // "!=1" matches b with no ELV and c with its odd value, and only a, whose ELV is 1, is left
    // out.
    QCOMPARE(results(t.w), (QStringList{"b.chr", "c.chr"}));   // the last one: "!=1"
    QCOMPARE(t.bytes("a.chr"), before[0]);
    QCOMPARE(t.bytes("b.chr"), before[1]);
    QCOMPARE(t.bytes("c.chr"), before[2]);
    // Still three entries in charfile: a listing leaves no temporary or backup file there.
    QCOMPARE(QDir(t.fx.file("charfile")).entryList(QDir::Files).size(), 3);
}

void TestSearch::emptyFileList()
{
    Fixture fx;
    // The standard fixture is used with no character files, so the file list is empty.
    fx.standard();
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    choose(w, "STATS", "ELV");
    // A left-over entry shows that a run with no rows still clears the previous results.
    controls(w).ResFiles->addItem("earlier");
    controls(w).searchText->setText("<5");
    controls(w).btnSearch->click();
    QVERIFY(commandEnds(w));
    QCOMPARE(controls(w).lblStatus->text(), kSearchDone);
    QCOMPARE(controls(w).ResFiles->count(), 0);

    controls(w).ResFiles->addItem("earlier");
    // The deletion run with no rows also closes with its normal text and no message.
    chooseMode(w, 1);
    controls(w).btnSerRep->click();
    QVERIFY(commandEnds(w));
    QCOMPARE(controls(w).lblStatus->text(), kReplaceDone);
    QCOMPARE(controls(w).ResFiles->count(), 0);
    QVERIFY(messages.messages.isEmpty());
}

void TestSearch::allKeysListing()
{
    // a has GLD 500 and EXP 200, b has no value above 100, and c has GLD 101. So ">100" over all
    // keys lists a twice and c once, giving a, a, c.
    Three t(character("5", "500", "200"), character("5", "6", "7"), character("5", "101", "0"));
    choose(t.w, "STATS", "[TODO]");
    controls(t.w).searchText->setText(">100");
    AtYields status([&] { return controls(t.w).lblStatus->text(); });
    controls(t.w).btnSearch->click();
    QVERIFY(commandEnds(t.w));
    // A file is listed once for each matching key, in the key list's order.
    QCOMPARE(results(t.w), (QStringList{"a.chr", "a.chr", "c.chr"}));
    // After an all-keys run the key list ends at index 0.
    QCOMPARE(controls(t.w).Key->currentIndex(), 0);
    QCOMPARE(status.seen.first(), kLoaded);
    QCOMPARE(status.seen.last(), kSearchDone);
    // The progress still counts files, 1/3 to 3/3, not keys.
    QVERIFY2(inOrder(status.seen, QStringList{kLoaded} + listingProgress(3) + QStringList{kSearchDone}),
             qPrintable(status.seen.join(" | ")));
}

void TestSearch::allKeysWithoutKeys()
{
    Fixture fx;
    fx.standard({{"a.chr", character("1")}, {"b.chr", character("2")}});
    QByteArray ini = standardSettings();
    ini.replace("[MUERTES]\r\n[TODO]\r\nDummy\r\n", "[MUERTES]\r\n[TODO]\r\n");
    fx.write("velmora.ini", ini);
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    choose(w, "MUERTES", "[TODO]");
    QCOMPARE(controls(w).Key->count(), 1);
    controls(w).searchText->setText("=0");
    controls(w).btnSearch->click();
    QVERIFY(commandEnds(w));
    QCOMPARE(controls(w).ResFiles->count(), 0);
    QCOMPARE(controls(w).lblStatus->text(), kSearchDone);
    QVERIFY(messages.messages.isEmpty());
}

void TestSearch::changeRun()
{
    // c has no ELV. "<5" matches both a (1) and c, so a missing key counts as below 5, while b
    // (20) is left out.
    Three t(character("1"), character("20"), character(""));
    const QByteArray b = t.bytes("b.chr");
    controls(t.w).searchText->setText("<5");
    controls(t.w).replaceText->setText("99");
    QVERIFY(controls(t.w).btnSerRep->isEnabled());
    AtYields status([&] { return controls(t.w).lblStatus->text(); });
    controls(t.w).btnSerRep->click();
    QVERIFY(commandEnds(t.w));
    QCOMPARE(results(t.w), (QStringList{"a.chr", "c.chr"}));
    // Only the ELV value changes in a.chr; every other byte stays as it was.
    QCOMPARE(t.bytes("a.chr"), character("99"));
    QCOMPARE(t.bytes("b.chr"), b);
    // The missing key goes after the last line of its section.
    QCOMPARE(t.bytes("c.chr"), withStats("GLD=0\r\nEXP=0\r\nELV=99\r\n"));
    QCOMPARE(status.seen.first(), kLoaded);
    QCOMPARE(status.seen.last(), kReplaceDone);
    QVERIFY2(inOrder(status.seen, QStringList{kLoaded} + replacingProgress(3) + QStringList{kReplaceDone}),
             qPrintable(status.seen.join(" | ")));
    QCOMPARE(controls(t.w).lblStatus->text(), kReplaceDone);
    // Three entries mean the atomic write leaves no temporary file beside the character files.
    QCOMPARE(QDir(t.fx.file("charfile")).entryList(QDir::Files).size(), 3);   // no temporary file left

    // An empty new value stores the key with nothing after "=".
    controls(t.w).searchText->setText("=99");
    // The field is given a value and then cleared, so it ends empty after having held text.
    controls(t.w).replaceText->setText("x");
    controls(t.w).replaceText->clear();
    chooseMode(t.w, 0);
    // The handler is called directly instead of through the button.
    searchPane(t.w).btnSerRep_Click();
    QVERIFY(commandEnds(t.w));
    // a.chr now holds "ELV=" with nothing after the equals sign, and the other lines are
    // unchanged.
    QCOMPARE(t.bytes("a.chr"), withStats("ELV=\r\nGLD=0\r\nEXP=0\r\n"));
}

void TestSearch::deletionRun()
{
    Three t(character("1"), character("20"), character("2"));
    const QByteArray b = t.bytes("b.chr");
    controls(t.w).searchText->setText("<5");
    chooseMode(t.w, 1);
    controls(t.w).btnSerRep->click();
    QVERIFY(commandEnds(t.w));
    QCOMPARE(results(t.w), (QStringList{"a.chr", "c.chr"}));
    // a (1) and c (2) are deleted as matches of "<5", while b (20) stays byte for byte.
    QVERIFY(!t.exists("a.chr"));
    QVERIFY(!t.exists("c.chr"));
    QCOMPARE(t.bytes("b.chr"), b);
    // The file list keeps the deleted files' names after the run.
    QCOMPARE(rows(controls(t.w).lvwFiles), (QStringList{"a.chr", "b.chr", "c.chr"}));
    QCOMPARE(controls(t.w).lblStatus->text(), kReplaceDone);
    QVERIFY(t.messages.messages.isEmpty());
}

void TestSearch::searcherCalledAlone()
{
    Three t(character("1"), character("20"), character("2"));
    const QByteArray b = t.bytes("b.chr");
    controls(t.w).replaceText->setText("7");
    // Searcher's arguments here are condition, one-based row and mode. Mode 1 changes and mode 2
    // deletes, which differs from the combo positions. Row 1 is a.chr, so a is deleted and also
    // listed.
    QVERIFY(searchPane(t.w).Searcher("<5", 1, 2));
    QVERIFY(!t.exists("a.chr"));
    QCOMPARE(results(t.w), QStringList{"a.chr"});
    QCOMPARE(rows(controls(t.w).lvwFiles).size(), 3);

    // Modes above 2 only list.
    QVERIFY(searchPane(t.w).Searcher(">5", 2, 7));
    QCOMPARE(results(t.w), (QStringList{"a.chr", "b.chr"}));
    QCOMPARE(t.bytes("b.chr"), b);

    // Row 3, c.chr with ELV 2, is changed to the replace field's text, 7.
    QVERIFY(searchPane(t.w).Searcher("<5", 3, 1));
    QCOMPARE(t.bytes("c.chr"), character("7"));

    // Row 0 and row 4 fall outside the three files, and "!" alone is not a condition, so all three
    // calls return false and add nothing, leaving three results.
    QVERIFY(!searchPane(t.w).Searcher("<5", 0, 0));
    QVERIFY(!searchPane(t.w).Searcher("<5", 4, 0));
    QVERIFY(!searchPane(t.w).Searcher("!", 2, 0));
    QCOMPARE(results(t.w).size(), 3);
}

void TestSearch::stopDuringRun_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("mode");   // -1 Buscar; 0 and 1 change and delete
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("closing");
    // Stop comes while b's row is read: its row is finished, c's never begun.
    QTest::newRow("search") << "ELV" << -1 << QStringList{"a.chr", "b.chr"} << kSearchDone;
    // Over all keys, a and b are each listed for all three keys: the row in progress when Stop
    // came is finished as a whole.
    QTest::newRow("all keys, the file in progress is finished")
        << "[TODO]" << -1 << QStringList{"a.chr", "a.chr", "a.chr", "b.chr", "b.chr", "b.chr"} << kSearchDone;
    // A file read when Stop came is not touched.
    QTest::newRow("change: said stopped, with the files changed")
        << "ELV" << 0 << QStringList{"a.chr"}
        << QStringLiteral("Detenido: se cambiaron 1 archivo(s) ... Esperando laburo...");
    // The closing text counts only the files actually changed or deleted, here only a.
    QTest::newRow("deletion: said stopped, with the files deleted")
        << "ELV" << 1 << QStringList{"a.chr"}
        << QStringLiteral("Detenido: se eliminaron 1 archivo(s) ... Esperando laburo...");
}

// Stop ends a content run after the file it is on; a change or deletion is
// recorded as stopped.
void TestSearch::stopDuringRun()
{
    QFETCH(QString, key);
    QFETCH(int, mode);
    QFETCH(QStringList, listed);
    QFETCH(QString, closing);
    // All three keys of each file hold the same value, so each file matches ">0" once for each
    // key.
    Three t(character("1", "1", "1"), character("2", "2", "2"), character("3", "3", "3"));
    const QByteArray b = t.bytes("b.chr");
    choose(t.w, "STATS", key);
    controls(t.w).searchText->setText(">0");
    controls(t.w).replaceText->setText("9");
    if (mode >= 0)
        chooseMode(t.w, mode);
    // The worker waits at b.chr's read until the hold is released; here it is never released, so
    // Stop alone must end the run.
    HeldAtRead held("b.chr");
    (mode >= 0 ? controls(t.w).btnSerRep : controls(t.w).btnSearch)->click();
    QTRY_VERIFY(held.reached());
    // A real mouse click is sent while the worker is held, so Stop has to work while the run is in
    // progress.
    QTest::mouseClick(controls(t.w).Command1, Qt::LeftButton);
    QVERIFY(commandEnds(t.w));
    QCOMPARE(results(t.w), listed);
    QCOMPARE(controls(t.w).lblStatus->text(), closing);
    QCOMPARE(controls(t.w).Key->currentText(), key);
    // a.chr is gone only after the deletion run. It is left unchanged only by the search, because
    // the change run rewrote it with 9.
    QCOMPARE(t.exists("a.chr"), mode != 1);
    if (mode != 1)
        QCOMPARE(t.bytes("a.chr") == character("1", "1", "1"), mode < 0);
    QCOMPARE(t.bytes("b.chr"), b);
    QCOMPARE(t.bytes("c.chr"), character("3", "3", "3"));
    // A change or deletion run leaves one folder under respaldo, whose run.txt ends with
    // "Resultado: detenida" after Stop; a search leaves no folder.
    const QStringList runs = QDir(t.fx.file("respaldo")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(runs.size(), mode >= 0 ? 1 : 0);
    if (mode >= 0)
        QVERIFY(t.fx.read("respaldo/" + runs.front() + "/run.txt").endsWith("Resultado: detenida\r\n"));
}

void TestSearch::windowTurnsDuringRun_data()
{
    QTest::addColumn<int>("mode");   // -1 Buscar; 0 and 1 change and delete
    QTest::newRow("search") << -1;
    QTest::newRow("change") << 0;
    QTest::newRow("deletion") << 1;
}

// The click returns while the run goes on a worker: the window's timers
// fire and Stop stays usable while the worker is held at a file, and the
// run then goes on to its end.
void TestSearch::windowTurnsDuringRun()
{
    QFETCH(int, mode);
    Three t(character("1"), character("2"), character("3"));
    controls(t.w).searchText->setText("<5");
    controls(t.w).replaceText->setText("9");
    if (mode >= 0)
        chooseMode(t.w, mode);
    HeldAtRead held("b.chr");
    int fired = 0;
    // A 1 ms timer counts turns of the event loop; five more timeouts while the worker is held
    // show that the window kept turning.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    timer.start(1);
    (mode >= 0 ? controls(t.w).btnSerRep : controls(t.w).btnSearch)->click();
    // The run is already in progress as soon as the click returns.
    QVERIFY(t.w.shared().runInProgress());
    QTRY_VERIFY(held.reached());
    const int firedAtHold = fired;
    QTRY_VERIFY(fired >= firedAtHold + 5);
    QVERIFY(t.w.shared().runInProgress());
    QVERIFY(controls(t.w).Command1->isEnabled());
    // While a run is going, Stop stays enabled and Buscar and Frame1 are disabled.
    QVERIFY(!controls(t.w).btnSearch->isEnabled() && !controls(t.w).Frame1->isEnabled());
    // Held at b's read: b has not been deleted yet and c has not been changed yet.
    QVERIFY(t.exists("b.chr") && t.bytes("c.chr") == character("3"));
    held.release();
    QVERIFY(commandEnds(t.w));
    // ELV 1, 2 and 3 all match "<5", so every file is listed once the hold ends.
    QCOMPARE(results(t.w), (QStringList{"a.chr", "b.chr", "c.chr"}));
    QCOMPARE(controls(t.w).lblStatus->text(), mode < 0 ? kSearchDone : kReplaceDone);
    QVERIFY(controls(t.w).Frame1->isEnabled());
}

void TestSearch::filesChangedAfterTheRunBegan_data()
{
    QTest::addColumn<bool>("change");
    QTest::newRow("listing") << false;
    QTest::newRow("change run") << true;
}

// Files are read ahead of the row under test: one the server saves once the
// run has begun is tested, and changed, as it is when its row comes up.
void TestSearch::filesChangedAfterTheRunBegan()
{
    QFETCH(bool, change);
    Three t(character("1"), character("20"), character("3"));
    controls(t.w).searchText->setText("<5");
    controls(t.w).replaceText->setText("9");
    // Held at a.chr, the first row, so the run has begun but has not yet come to b or c.
    HeldAtRead held("a.chr");   // the run has begun, at its first row
    (change ? controls(t.w).btnSerRep : controls(t.w).btnSearch)->click();
    QTRY_VERIFY(held.reached());
    // b is saved the way a server might save it, by writing a new file, removing the old one and
    // renaming. Its ELV becomes 2, which matches "<5".
    t.fx.write("charfile/b.new", character("2"));
    QFile::remove(t.fx.file("charfile/b.chr"));
    QFile::rename(t.fx.file("charfile/b.new"), t.fx.file("charfile/b.chr"));
    // c becomes ELV 30, which no longer matches.
    t.fx.write("charfile/c.chr", character("30"));
    held.release();
    QVERIFY(commandEnds(t.w));
    QCOMPARE(t.messages.messages, QStringList());
    // The run tests each file as it is when its row comes up, so b is listed and c is not.
    QCOMPARE(results(t.w), (QStringList{"a.chr", "b.chr"}));
    QCOMPARE(t.bytes("b.chr"), character(change ? "9" : "2"));
    QCOMPARE(t.bytes("c.chr"), character("30"));
}

void TestSearch::stopWhileWaitingForSaves_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("closing");
    // Only a and c are done before Stop, so each closing text counts 2 files.
    QTest::newRow("change") << 0 << QStringLiteral("Detenido: se cambiaron 2 archivo(s) ... Esperando laburo...");
    QTest::newRow("deletion") << 1 << QStringLiteral("Detenido: se eliminaron 2 archivo(s) ... Esperando laburo...");
}

// Stopped while it waits for a file the server is saving: the run says it
// was stopped and what it did, and never blames the server for the file it
// did not come back to.
void TestSearch::stopWhileWaitingForSaves()
{
    QFETCH(int, mode);
    QFETCH(QString, closing);
    // The Reposo setting gives a quiet period long enough for Stop to be clicked during the wait.
    Three t(character("1"), character("2"), character("3"), "Reposo=5");
    readyToReplace(t.w, mode);
    // Saved::JustNow makes b look freshly saved, so the run puts it off and waits for it after the
    // other rows.
    t.fx.write("charfile/b.chr", character("4"), Fixture::Saved::JustNow);
    // The second function runs at each yield with the status text, and clicks Stop once the run
    // says it is waiting for the server.
    const AtYields yields([&] { return controls(t.w).lblStatus->text(); }, [&](const QString& status) {
        if (status.startsWith("Esperando que el servidor termine de guardar"))
            controls(t.w).Command1->click();
    });
    controls(t.w).btnSerRep->click();
    QVERIFY(commandEnds(t.w));
    QVERIFY(yields.seen.contains("Esperando que el servidor termine de guardar 1 archivo(s) ..."));
    QCOMPARE(controls(t.w).lblStatus->text(), closing);
    QCOMPARE(t.messages.messages, QStringList());
    // b, never come back to, keeps its ELV 4, and no message blames the server for it.
    QCOMPARE(t.bytes("b.chr"), character("4"));
    // a and c were changed in place or deleted, so they exist only after a change run.
    QCOMPARE(t.exists("a.chr"), mode == 0);
    QCOMPARE(t.exists("c.chr"), mode == 0);
    const QStringList runs = QDir(t.fx.file("respaldo")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(runs.size(), 1);
    QVERIFY(t.fx.read("respaldo/" + runs.front() + "/run.txt").endsWith("Resultado: detenida\r\n"));
}

void TestSearch::progressOnceTheWaitIsOver_data()
{
    // The same rows as savedJustBeforeTheRun: mode 0 changes and mode 1 deletes.
    savedJustBeforeTheRun_data();
}

// Once the saves it waited for are over, the status line tells the run's
// progress again while it changes or deletes those files.
void TestSearch::progressOnceTheWaitIsOver()
{
    QFETCH(int, mode);
    // b and c are both saved just now, so two files are put off and waited for together.
    Three t(character("1"), character("2"), character("3"), "Reposo=0.3");
    readyToReplace(t.w, mode);
    t.fx.write("charfile/b.chr", character("4"), Fixture::Saved::JustNow);
    t.fx.write("charfile/c.chr", character("4"), Fixture::Saved::JustNow);
    QStringList seen;
    {
        const AtYields yields([&] { return controls(t.w).lblStatus->text(); });
        // Held at the last file come back to, the one before it done.
        HeldAtReplace held("c.chr");
        controls(t.w).btnSerRep->click();
        QTRY_VERIFY(held.reached());
        // At the hold on c, the status line already shows the last row's progress.
        QTRY_COMPARE(controls(t.w).lblStatus->text(), QStringLiteral("Buscando y Reemplazando 3/3"));
        held.release();
        QVERIFY(commandEnds(t.w));
        seen = yields.seen;
    }
    const qsizetype waiting = seen.indexOf("Esperando que el servidor termine de guardar 2 archivo(s) ...");
    QVERIFY2(waiting >= 0, qPrintable(seen.join(" | ")));
    // The text right after the waiting text must be a progress text again, not the closing text.
    QCOMPARE(seen.value(waiting + 1), QStringLiteral("Buscando y Reemplazando 3/3"));
    QCOMPARE(t.exists("b.chr"), mode == 0);
    QCOMPARE(t.exists("c.chr"), mode == 0);
    QCOMPARE(controls(t.w).lblStatus->text(), kReplaceDone);
    QCOMPARE(t.messages.messages, QStringList());
}

void TestSearch::stopBeforeRun()
{
    Three t(character("1"), character("2"), character("3"));
    // Stop clicked with no run going has no effect on the next run, which lists all three files.
    controls(t.w).Command1->click();
    controls(t.w).searchText->setText(">0");
    controls(t.w).btnSearch->click();
    QVERIFY(commandEnds(t.w));
    QCOMPARE(results(t.w), (QStringList{"a.chr", "b.chr", "c.chr"}));
}

void TestSearch::quitDuringRun()
{
    Three t(character("1"), character("2"), character("3"));
    // ends.codes collects each exit code the window asks for, so Quit can be checked in the same
    // process.
    TerminateCatcher ends;
    controls(t.w).searchText->setText(">0");
    chooseMode(t.w, 1);
    {
        // Quit waits for the file the worker is on, which goes on then.
        HeldAtReplace held("a.chr");
        controls(t.w).btnSerRep->click();
        QTRY_VERIFY(held.reached());
        QTest::mouseClick(controls(t.w).btnQuit, Qt::LeftButton);
    }
    // Quit asked for exit code 0 and waited for the run to finish.
    QCOMPARE(ends.codes, QList<int>{0});
    QVERIFY(!t.w.shared().runInProgress());
    // Only a, the file the worker was on, was deleted; b and c are untouched.
    QVERIFY(!t.exists("a.chr"));
    QVERIFY(t.exists("b.chr"));
    QVERIFY(t.exists("c.chr"));
    // The status line never reported a finished row, so it still shows the loaded text.
    QCOMPARE(controls(t.w).lblStatus->text(), kLoaded);
    const QStringList runs = QDir(t.fx.file("respaldo")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(runs.size(), 1);
    // The run was recorded as stopped in its run.txt.
    QVERIFY(t.fx.read("respaldo/" + runs.front() + "/run.txt").endsWith("Resultado: detenida\r\n"));

    // The all-keys search shows all keys of a file at once, and no further
    // file after the quit.
    Three u(character("1", "1", "1"), character("2", "2", "2"), character("3", "3", "3"));
    choose(u.w, "STATS", "[TODO]");
    controls(u.w).searchText->setText(">0");
    {
        HeldAtRead held("b.chr");
        controls(u.w).btnSearch->click();
        // Held at b's read: a's three entries appear together before Quit is clicked.
        QTRY_COMPARE(results(u.w), (QStringList{"a.chr", "a.chr", "a.chr"}));
        QVERIFY(held.reached());
        controls(u.w).btnQuit->click();
    }
    QCOMPARE(ends.codes, (QList<int>{0, 0}));
    QVERIFY(!u.w.shared().runInProgress());
    // Events the worker had already queued are handled here; they must not add b or move the
    // progress.
    QCoreApplication::processEvents();   // anything the run had still queued
    QCOMPARE(results(u.w), (QStringList{"a.chr", "a.chr", "a.chr"}));
    // Only the first row's progress was shown before Quit.
    QCOMPARE(controls(u.w).lblStatus->text(), QStringLiteral("Buscando 1/3 ..."));
}

void TestSearch::failedDeletion_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("why");
    // Listed before the deletion was tried.
    QTest::newRow("read-only file") << "read-only" << QStringList{"a.chr", "b.chr"}
                                    << QStringLiteral("b.chr: es de solo lectura.");
    // Its values are unknown: it may hold a match, so the run ends there, unlisted.
    QTest::newRow("file that cannot be read") << "unreadable" << QStringList{"a.chr"}
                                              << QStringLiteral("b.chr: no hay permiso para leerlo.");
}

void TestSearch::failedDeletion()
{
    QFETCH(QString, damage);
    QFETCH(QStringList, listed);
    QFETCH(QString, why);
    // Holds the hooks for this test's scope, so the read failure does not reach later tests.
    const FaultsCleared faults;
    Three t(character("1"), character("2"), character("3"));
    if (damage == "read-only")
        QVERIFY(t.fx.makeReadOnly("charfile/b.chr"));
    else
        unreadable({"b.chr"});
    controls(t.w).searchText->setText("<5");
    chooseMode(t.w, 1);
    QStringList resultsUnderMessage;
    // Called while the message is up. The results are taken only if both widgets have updates
    // enabled, so they are what the user sees painted under the message.
    t.messages.onMessage = [&](const QString&) {
        if (controls(t.w).ResFiles->updatesEnabled() && controls(t.w).lblStatus->updatesEnabled())
            resultsUnderMessage = results(t.w);
    };
    controls(t.w).btnSerRep->click();
    QVERIFY(commandEnds(t.w));
    QCOMPARE(t.messages.messages, QStringList{kError + '\n' + why});
    QCOMPARE(resultsUnderMessage, listed);   // shown, and painted, while the message is up
    // a was deleted before the failure on b, and c was never reached.
    QVERIFY(!t.exists("a.chr"));
    QVERIFY(t.exists("b.chr"));
    QVERIFY(t.exists("c.chr"));
    QCOMPARE(results(t.w), listed);   // no further file tested
    // Only the first file was done, so the progress stops at 1/3.
    QCOMPARE(controls(t.w).lblStatus->text(), QStringLiteral("Buscando y Reemplazando 1/3"));
    // The file list keeps all three names after the failure.
    QCOMPARE(rows(controls(t.w).lvwFiles).size(), 3);
}

void TestSearch::failedChange_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QByteArray>("aAfter");
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("status");
    const QString firstDone = QStringLiteral("Buscando y Reemplazando 1/3");
    // A read-only b: a is changed first, b is listed, and its write fails.
    QTest::newRow("read-only file") << "read-only" << "9" << QStringList{"a.chr", "b.chr"} << character("9")
                                    << QStringLiteral("b.chr: es de solo lectura.") << firstDone;
    // a.chr is written, and its line in run.txt cannot be: the run stops there,
    // once the flush a.chr waits for is made (at b.chr, whose write fails too).
    QTest::newRow("disk full") << "disk full" << "9" << QStringList{"a.chr"} << character("9")
                               << QStringLiteral("a.chr: no se pudo anotar en el run.txt de respaldo (el disco está lleno).")
                               << firstDone;
    // An unreadable b stops the run after a was changed, with b left unlisted.
    QTest::newRow("file that cannot be read") << "unreadable" << "9" << QStringList{"a.chr"} << character("9")
                                              << QStringLiteral("b.chr: no hay permiso para leerlo.") << firstDone;
    // Before the first file was done: the status line keeps its text from before the run.
    QTest::newRow("value with no Windows-1252 form")
        << "none" << QString::fromUtf8("\xE2\x82\xAC\xE4\xB8\xAD") << QStringList{"a.chr"} << character("1")
        << QStringLiteral("a.chr: el valor no se puede guardar en el archivo.") << kLoaded;
}

void TestSearch::failedChange()
{
    QFETCH(QString, damage);
    QFETCH(QString, value);
    QFETCH(QStringList, listed);
    QFETCH(QByteArray, aAfter);
    QFETCH(QString, why);
    QFETCH(QString, status);
    const FaultsCleared faults;
    Three t(character("1"), character("2"), character("3"));
    if (damage == "read-only")
        QVERIFY(t.fx.makeReadOnly("charfile/b.chr"));
    else if (damage == "disk full")
        platform::faults::setBeforeReplace([](const QString& path) {   // the disk fills up as a.chr is written
            if (path.endsWith("a.chr"))
                platform::faults::setWriteLimit(0);
        });
    else if (damage == "unreadable")
        unreadable({"b.chr"});
    controls(t.w).searchText->setText("<5");
    // The replace field holds the value from the row, including the one with no Windows-1252 form.
    controls(t.w).replaceText->setText(value);
    controls(t.w).btnSerRep->click();
    QVERIFY(commandEnds(t.w));
    QCOMPARE(t.messages.messages, QStringList{kError + '\n' + why});
    QCOMPARE(t.bytes("a.chr"), aAfter);
    // b and c never change in any row: each run fails at a or b before writing them.
    QCOMPARE(t.bytes("b.chr"), character("2"));
    QCOMPARE(t.bytes("c.chr"), character("3"));
    QCOMPARE(results(t.w), listed);
    QCOMPARE(controls(t.w).lblStatus->text(), status);
    // No temporary file is left, even after a failed write.
    QCOMPARE(QDir(t.fx.file("charfile")).entryList(QDir::Files).size(), 3);   // no temporary file left
}

void TestSearch::unreadableFilesAreNoMatch_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("cannotRead");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("message");
    // "=0" holds for the empty values an unread file would give.
    QTest::newRow("one key, one file") << "ELV" << QStringList{"b.chr"} << QStringList{"a.chr"}
                                       << QString::fromUtf8("No se pudo leer 1 archivo; la búsqueda lo pasó por alto:\n"
                                                            "b.chr");
    // Over all keys, a and c cannot be read, and b matches for ELV and GLD, both 0. So b is listed
    // twice, and the message names both unreadable files in the plural.
    QTest::newRow("all keys, two files")
        << "[TODO]" << QStringList{"a.chr", "c.chr"} << QStringList{"b.chr", "b.chr"}
        << QString::fromUtf8("No se pudieron leer 2 archivos; la búsqueda los pasó por alto:\na.chr\nc.chr");
    // With every file readable there is no message.
    QTest::newRow("every file readable") << "ELV" << QStringList{} << QStringList{"a.chr", "b.chr"} << QString();
}

void TestSearch::unreadableFilesAreNoMatch()
{
    QFETCH(QString, key);
    QFETCH(QStringList, cannotRead);
    QFETCH(QStringList, listed);
    QFETCH(QString, message);
    const FaultsCleared faults;
    // c's keys are all 7 and match nothing, so only a and b can match "=0".
    Three t(character("0", "1", "1"), character("0", "0", "5"), character("7", "7", "7"));
    const QByteArray before[] = {t.bytes("a.chr"), t.bytes("b.chr"), t.bytes("c.chr")};
    choose(t.w, "STATS", key);
    unreadable(cannotRead);
    controls(t.w).searchText->setText("=0");
    QString statusAtMessage;
    QStringList resultsAtMessage;
    bool paintedUnderMessage = false;
    // Records the status, the results and whether both widgets paint at the moment the message is
    // shown.
    t.messages.onMessage = [&](const QString&) {
        statusAtMessage = controls(t.w).lblStatus->text();
        resultsAtMessage = results(t.w);
        paintedUnderMessage = controls(t.w).lblStatus->updatesEnabled() && controls(t.w).ResFiles->updatesEnabled();
    };
    controls(t.w).btnSearch->click();
    QVERIFY(commandEnds(t.w));

    QCOMPARE(results(t.w), listed);
    QCOMPARE(controls(t.w).lblStatus->text(), kSearchDone);
    QCOMPARE(t.messages.messages, message.isEmpty() ? QStringList() : QStringList{message});
    // The message comes after the closing text and the results are in place.
    if (!message.isEmpty()) {   // shown after the closing text and the results, both painted
        QCOMPARE(statusAtMessage, kSearchDone);
        QCOMPARE(resultsAtMessage, listed);
        QVERIFY(paintedUnderMessage);
    }
    QCOMPARE(t.bytes("a.chr"), before[0]);
    QCOMPARE(t.bytes("b.chr"), before[1]);
    QCOMPARE(t.bytes("c.chr"), before[2]);

    // Called alone, the row's unreadable file is no match either; every other file is.
    controls(t.w).ResFiles->clear();
    for (int row = 1; row <= 3; ++row)
        QVERIFY(searchPane(t.w).Searcher("<100", row, 0));
    QCOMPARE(results(t.w).size(), 3 - cannotRead.size());
}

void TestSearch::bangAlone()
{
    Three t(character("1"), character("2"), character("3"));
    choose(t.w, "STATS", "[TODO]");
    // A left-over entry shows that the refused "!" still clears the results.
    controls(t.w).ResFiles->addItem("earlier");
    controls(t.w).searchText->setText("!");
    controls(t.w).btnSearch->click();
    QVERIFY(commandEnds(t.w));
    QCOMPARE(t.messages.messages, QStringList{kError});
    QCOMPARE(controls(t.w).ResFiles->count(), 0);
    // The refused run leaves the status line at the loaded text.
    QCOMPARE(controls(t.w).lblStatus->text(), kLoaded);
    QCOMPARE(controls(t.w).Key->currentText(), QStringLiteral("ELV"));   // the key being tested

    choose(t.w, "STATS", "ELV");
    chooseMode(t.w, 1);
    controls(t.w).btnSerRep->click();
    QVERIFY(commandEnds(t.w));
    // The deletion with "!" fails the same way, and no file is deleted.
    QCOMPARE(t.messages.messages, (QStringList{kError, kError}));
    QVERIFY(t.exists("a.chr") && t.exists("b.chr") && t.exists("c.chr"));
}

void TestSearch::refusedRuns_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    // Change and deletion need one key: the all-keys entry and an empty key name are both refused.
    QTest::newRow("all keys, deletion") << "[TODO]" << "<5" << 1 << kKeyNeeded;
    QTest::newRow("all keys, change") << "[TODO]" << "<5" << 0 << kKeyNeeded;
    QTest::newRow("no key, deletion") << "" << "<5" << 1 << kKeyNeeded;
    QTest::newRow("no search text, deletion") << "ELV" << "" << 1 << kTextNeeded;
    QTest::newRow("no search text, change") << "ELV" << "" << 0 << kTextNeeded;
}

void TestSearch::refusedRuns()
{
    QFETCH(QString, key);
    QFETCH(QString, search);
    QFETCH(int, mode);
    QFETCH(QString, message);
    // c has no ELV, so the bytes written by character("") can be compared unchanged after the
    // refusal.
    Three t(character("1"), character("2"), character(""));
    choose(t.w, "STATS", key);
    controls(t.w).searchText->setText(search);
    controls(t.w).replaceText->setText("9");
    chooseMode(t.w, mode);
    controls(t.w).ResFiles->addItem("earlier");
    // The handler is called directly.
    searchPane(t.w).btnSerRep_Click();
    QVERIFY(commandEnds(t.w));
    QCOMPARE(t.messages.messages, QStringList{message});
    // The refusal comes before the results are cleared, so "earlier" stays, unlike the "!" case in
    // bangAlone.
    QCOMPARE(results(t.w), QStringList{"earlier"});
    QCOMPARE(t.bytes("a.chr"), character("1"));
    QCOMPARE(t.bytes("b.chr"), character("2"));
    QCOMPARE(t.bytes("c.chr"), character(""));
    QCOMPARE(controls(t.w).lblStatus->text(), kLoaded);
}

// The condition typed: a comparison's number read whole, or the command is
// refused before a file is read, with a message that shows what it would
// have been taken for. Mode -1 is "Buscar"; 0 and 1 change and delete.
void TestSearch::typedConditions_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("matched");   // ELV is 1, 2 and 3
    QTest::addColumn<QString>("message");       // empty: accepted
    // Builds the refusal message from the condition typed and what it would have been taken for;
    // for example ">2.000.000" would be read as "> 2".
    const auto refused = [](const QString& typed, const QString& takenFor) {
        return QStringLiteral("La condición «%1» no se lee entera: se tomaría como «%2».\n"
                              "Después de >, <, =, !=, >=, <= o <> va un solo número, sin puntos de miles, comas ni "
                              "letras: por ejemplo >=10000000.")
            .arg(typed, takenFor);
    };
    // ">=2" matches b and c; "<=2" matches a and b; "<> 2" (a space is allowed) matches every file
    // but b.
    QTest::newRow("greater or equal") << ">=2" << -1 << QStringList{"b.chr", "c.chr"} << "";
    QTest::newRow("less or equal, deletion") << "<=2" << 1 << QStringList{"a.chr", "b.chr"} << "";
    QTest::newRow("<>, change") << "<> 2" << 0 << QStringList{"a.chr", "c.chr"} << "";
    QTest::newRow(">= with a word") << ">=x" << -1 << QStringList{} << refused(">=x", ">= 0");
    QTest::newRow("greater alone") << ">" << -1 << QStringList{} << refused(">", "> 0");
    QTest::newRow("thousands with dots, deletion") << ">2.000.000" << 1 << QStringList{} << refused(">2.000.000", "> 2");
    QTest::newRow("double equal, change") << "==2" << 0 << QStringList{} << refused("==2", "= 0");
    QTest::newRow("decimal comma, deletion") << "<1,5" << 1 << QStringList{} << refused("<1,5", "< 1");
    QTest::newRow("bang without equal, deletion") << "!2" << 1 << QStringList{} << refused("!2", "!= 0");
}

void TestSearch::typedConditions()
{
    QFETCH(QString, condition);
    QFETCH(int, mode);
    QFETCH(QStringList, matched);
    QFETCH(QString, message);
    Three t(character("1"), character("2"), character("3"));
    const QMap<QString, QByteArray> before{{"a.chr", character("1")}, {"b.chr", character("2")}, {"c.chr", character("3")}};
    controls(t.w).ResFiles->addItem("earlier");
    controls(t.w).searchText->setText(condition);
    controls(t.w).replaceText->setText("9");
    // Positions 0 and 1 run change and deletion through btnSerRep; -1 runs Buscar.
    if (mode >= 0) {
        chooseMode(t.w, mode);
        controls(t.w).btnSerRep->click();
        QVERIFY(commandEnds(t.w));
    } else {
        controls(t.w).btnSearch->click();
        QVERIFY(commandEnds(t.w));
    }
    if (!message.isEmpty()) {
        QCOMPARE(t.messages.messages, QStringList{message});
        QCOMPARE(results(t.w), QStringList{"earlier"});
        // A refused condition leaves the results as they were and sets the status line to
        // kWaiting.
        QCOMPARE(controls(t.w).lblStatus->text(), kWaiting);
    } else {
        QCOMPARE(t.messages.messages, QStringList());
        QCOMPARE(results(t.w), matched);
    }
    // For each file: it must be unchanged if it did not match or if the run only listed, deleted
    // after a deletion, and rewritten with ELV 9 after a change. For refused rows nothing matched,
    // so every file is unchanged.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!matched.contains(it.key()) || mode < 0)
            QCOMPARE(t.bytes(it.key()), it.value());
        else if (mode == 1)
            QVERIFY(!t.exists(it.key()));
        else
            QCOMPARE(t.bytes(it.key()), character("9"));
    }
}

// The run keeps the section and key it took at its click: another section
// chosen meanwhile, which shows "[TODO]" in the key list, changes nothing.
void TestSearch::sectionChangedDuringDeletion()
{
    Three t(character("1"), character("2"), character("3"));
    controls(t.w).searchText->setText("<5");
    chooseMode(t.w, 1);
    // Held at a.chr's deletion, so the section is switched in the middle of the run.
    HeldAtReplace held("a.chr");
    controls(t.w).btnSerRep->click();
    QTRY_VERIFY(held.reached());
    controls(t.w).Section->setCurrentIndex(controls(t.w).Section->findText("FLAGS"));
    searchPane(t.w).Section_Click();
    held.release();
    QVERIFY(commandEnds(t.w));
    QCOMPARE(t.messages.messages, QStringList());
    // All three files are deleted under the section and key the run took at its click.
    QVERIFY(!t.exists("a.chr"));
    QVERIFY(!t.exists("b.chr"));
    QVERIFY(!t.exists("c.chr"));
    QCOMPARE(results(t.w), (QStringList{"a.chr", "b.chr", "c.chr"}));
    QCOMPARE(controls(t.w).Key->currentText(), QStringLiteral("[TODO]"));
    QCOMPARE(controls(t.w).lblStatus->text(), kReplaceDone);
}

void TestSearch::changedBetweenTestAndWrite_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QByteArray>("respaldos");   // the setting, empty for none
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QByteArray>("bAfter");   // empty: no file
    // In "no match", b is saved with ELV 20, so it is not rewritten and not listed. In "deleted",
    // b is removed and is not made again.
    QTest::newRow("no longer a match: left as saved") << "no match" << QByteArray() << QStringList{"a.chr", "c.chr"}
                                                      << character("20");
    QTest::newRow("deleted: not made again") << "deleted" << QByteArray() << QStringList{"a.chr", "c.chr"}
                                             << QByteArray();
    // No run folder: the copy kept of the file as it was before the save is
    // the atomic write's to take back.
    QTest::newRow("still a match: changed on what was saved")
        << "match" << QByteArray("0") << QStringList{"a.chr", "b.chr", "c.chr"} << character("9", "55");
}

// The server saves b.chr between its test and the write, at the last
// moment a save can land: the run writes only onto what it tested, so it
// tests the file again.
void TestSearch::changedBetweenTestAndWrite()
{
    QFETCH(QString, meanwhile);
    QFETCH(QByteArray, respaldos);
    QFETCH(QStringList, listed);
    QFETCH(QByteArray, bAfter);
    const FaultsCleared faults;
    // "Respaldos=" is added to the settings only when the row gives a value.
    Three t(character("1"), character("2"), character("3"), respaldos.isEmpty() ? QByteArray() : "Respaldos=" + respaldos);
    bool saved = false;
    // The hook runs before each replacement. Only the first one for b acts, and it saves or
    // removes b at the last moment before the write.
    platform::faults::setBeforeReplace([&](const QString& path) {
        if (saved || !path.endsWith("b.chr"))
            return;
        saved = true;
        if (meanwhile == "deleted")
            QFile::remove(t.fx.file("charfile/b.chr"));
        else
            t.fx.write("charfile/b.chr", meanwhile == "match" ? character("2", "55") : character("20"));
    });
    // Mode 0: every file matches "<5" and gets 9.
    readyToReplace(t.w, 0);
    controls(t.w).btnSerRep->click();
    QVERIFY(commandEnds(t.w));
    // The hook did run, so the save really fell between the test and the write.
    QVERIFY(saved);
    QCOMPARE(t.messages.messages, QStringList());
    QCOMPARE(results(t.w), listed);
    QCOMPARE(t.bytes("a.chr"), character("9"));
    QCOMPARE(t.bytes("c.chr"), character("9"));
    QCOMPARE(t.exists("b.chr"), !bAfter.isEmpty());
    QCOMPARE(t.bytes("b.chr"), bAfter);
    QCOMPARE(controls(t.w).lblStatus->text(), kReplaceDone);
}

void TestSearch::savedJustBeforeTheRun_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("change") << 0;
    QTest::newRow("deletion") << 1;
}

// A file saved a moment before its row comes up may be in the middle of a
// save: the run comes back to it after the other rows, once the quiet
// period has passed, and then changes or deletes it.
void TestSearch::savedJustBeforeTheRun()
{
    QFETCH(int, mode);
    // Reposo=1 gives the quiet period that b waits out before it is done.
    Three t(character("1"), character("2"), character("3"), "Reposo=1");
    readyToReplace(t.w, mode);
    // A just-saved b is put off until after a and c.
    t.fx.write("charfile/b.chr", character("4"), Fixture::Saved::JustNow);
    controls(t.w).btnSerRep->click();
    QVERIFY(commandEnds(t.w));
    QCOMPARE(t.messages.messages, QStringList());
    // b is listed last, after the rows that were done first.
    QCOMPARE(results(t.w), (QStringList{"a.chr", "c.chr", "b.chr"}));
    for (const QString& name : {"a.chr", "b.chr", "c.chr"}) {
        QCOMPARE(t.exists(name), mode == 0);
        if (mode == 0)
            QCOMPARE(t.bytes(name), character("9"));
    }
    // Kept, and told in run.txt, in the order done.
    const QStringList runs = QDir(t.fx.file("respaldo")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(runs.size(), 1);
    // run.txt lines that begin with a character file's name and a tab give the order the files
    // were done in.
    const QStringList lines = QString::fromLatin1(t.fx.read("respaldo/" + runs.front() + "/run.txt")).split("\r\n");
    QStringList done;
    for (const QString& line : lines.filter(QRegularExpression("^[abc]\\.chr\t")))
        done.append(line.section('\t', 0, 0));
    QCOMPARE(done, (QStringList{"a.chr", "c.chr", "b.chr"}));
    // The backup of b holds its bytes as saved just before the run, ELV 4.
    QCOMPARE(t.fx.read("respaldo/" + runs.front() + "/b.chr"), character("4"));
    QCOMPARE(controls(t.w).lblStatus->text(), kReplaceDone);
}

void TestSearch::keepsBeingSaved_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    QTest::newRow("change") << 0
                            << QString::fromUtf8("No se cambió 1 archivo porque el servidor lo estaba guardando:\nb.chr");
    QTest::newRow("deletion") << 1
                              << QString::fromUtf8("No se eliminó 1 archivo porque el servidor lo estaba guardando:\nb.chr");
}

// A file the server saves again and again is left as it is, and named
// after the closing text; the others are done.
void TestSearch::keepsBeingSaved()
{
    QFETCH(int, mode);
    QFETCH(QString, message);
    Three t(character("1"), character("2"), character("3"), "Reposo=0.2");
    readyToReplace(t.w, mode);
    QString statusAtMessage;
    t.messages.onMessage = [&](const QString&) { statusAtMessage = controls(t.w).lblStatus->text(); };
    // A zero-interval timer fires at every turn of the event loop. It opens b only to set its
    // modification time to now, so b always looks freshly saved while its contents stay ELV 2. It
    // also records each new status text.
    QTimer server;   // saves b.chr at every yield of the run
    QStringList statusSeen;
    QObject::connect(&server, &QTimer::timeout, [&] {
        QFile b(t.fx.file("charfile/b.chr"));
        if (b.open(QIODevice::ReadWrite))
            b.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
        if (!statusSeen.contains(controls(t.w).lblStatus->text()))
            statusSeen.append(controls(t.w).lblStatus->text());
    });
    server.start(0);
    controls(t.w).btnSerRep->click();
    QVERIFY(commandEnds(t.w));
    server.stop();
    QCOMPARE(t.messages.messages, QStringList{message});
    // While it waits for the server, the status line says so.
    QVERIFY(statusSeen.contains("Esperando que el servidor termine de guardar 1 archivo(s) ..."));
    // The message comes after the closing text.
    QCOMPARE(statusAtMessage, kReplaceDone);
    // b is left out of the results and stays ELV 2, while a and c are done.
    QCOMPARE(results(t.w), (QStringList{"a.chr", "c.chr"}));
    QCOMPARE(t.bytes("b.chr"), character("2"));
    QCOMPARE(t.exists("a.chr"), mode == 0);
    QCOMPARE(t.exists("c.chr"), mode == 0);
}

void TestSearch::goneFilesAreSkipped()
{
    Fixture fx;
    fx.standard({{"a.chr", character("1")}, {"b.chr", character("20")}, {"c.chr", character("2")},
                 {"d.chr", character("3")}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    // All four files are listed when the window loads.
    QCOMPARE(rows(controls(w).lvwFiles), (QStringList{"a.chr", "b.chr", "c.chr", "d.chr"}));
    // A listed file that has become a folder.
    QFile::remove(fx.file("charfile/d.chr"));
    QDir(fx.file("charfile")).mkdir("d.chr");
    choose(w, "STATS", "ELV");
    QFile::remove(fx.file("charfile/a.chr"));
    QFile::remove(fx.file("charfile/c.chr"));
    // Row 1 is the removed a.chr: the call still returns true and lists nothing.
    QVERIFY(searchPane(w).Searcher("=0", 1, 0));
    QCOMPARE(controls(w).ResFiles->count(), 0);

    controls(w).searchText->setText("<5");
    // b (20) does not match "<5", and the gone rows are skipped without a message.
    controls(w).btnSearch->click();
    QVERIFY(commandEnds(w));
    QCOMPARE(controls(w).ResFiles->count(), 0);

    controls(w).replaceText->setText("9");
    controls(w).btnSerRep->click();
    QVERIFY(commandEnds(w));
    QCOMPARE(controls(w).ResFiles->count(), 0);
    QCOMPARE(controls(w).lblStatus->text(), kReplaceDone);
    // The change run does not make a or c again.
    QVERIFY(!fx.exists("charfile/a.chr"));
    QVERIFY(!fx.exists("charfile/c.chr"));

    chooseMode(w, 1);
    controls(w).btnSerRep->click();
    QVERIFY(commandEnds(w));
    QCOMPARE(controls(w).lblStatus->text(), kReplaceDone);
    QVERIFY(messages.messages.isEmpty());
    // The deletion leaves b, which does not match, and leaves d as a folder.
    QCOMPARE(fx.read("charfile/b.chr"), character("20"));
    QVERIFY(QFileInfo(fx.file("charfile/d.chr")).isDir());
}

void TestSearch::oneRunAtATime()
{
    Three t(character("1"), character("2"), character("3"));
    controls(t.w).searchText->setText(">0");
    // Held at the last row, which Stop then lets finish.
    HeldAtRead held("c.chr");
    controls(t.w).btnSearch->click();
    QTRY_VERIFY(held.reached());
    // A second search, a deletion and the file commands clicked during the run are all ignored:
    // nothing is deleted, and the results come from the first ">0" run.
    controls(t.w).searchText->setText("=2");
    controls(t.w).btnSearch->click();
    chooseMode(t.w, 1);
    controls(t.w).btnSerRep->click();
    controls(t.w).txtFileBus->setText("a");
    controls(t.w).cmdBusDel->click();
    controls(t.w).cmdFileBus->click();
    QVERIFY(t.w.shared().runInProgress());
    controls(t.w).Command1->click();
    // bStop is read right after the Stop click, before commandEnds lets the run finish.
    const bool stopUsable = t.w.shared().bStop;
    QVERIFY(commandEnds(t.w));
    QVERIFY(stopUsable);
    QCOMPARE(results(t.w), (QStringList{"a.chr", "b.chr", "c.chr"}));
    QVERIFY(t.exists("a.chr") && t.exists("b.chr") && t.exists("c.chr"));
    QVERIFY(t.messages.messages.isEmpty());
    QVERIFY(!t.w.shared().runInProgress());
}

void TestSearch::enterRunsTheDefaultButton()
{
    Three t(character("1"), character("2"), character("3"));
    // Return in the search field runs Buscar, the default button: ">1" lists b and c.
    controls(t.w).searchText->setFocus();
    QTest::keyClicks(controls(t.w).searchText, ">1");
    QTest::keyClick(controls(t.w).searchText, Qt::Key_Return);
    QVERIFY(commandEnds(t.w));
    QCOMPARE(results(t.w), (QStringList{"b.chr", "c.chr"}));

    QTest::keyClicks(controls(t.w).replaceText, "7");
    // Typing in the replace field makes the change button the default one.
    QCOMPARE(t.w.shared().defaultButton.current(), controls(t.w).btnSerRep);
    QTest::keyClick(controls(t.w).replaceText, Qt::Key_Return);
    QVERIFY(commandEnds(t.w));
    // The change runs on ">1": b gets 7 and a (1) stays as it was.
    QCOMPARE(t.bytes("b.chr"), character("7"));
    QCOMPARE(t.bytes("a.chr"), character("1"));
    QCOMPARE(controls(t.w).lblStatus->text(), kReplaceDone);
}

void TestSearch::folderGone_data()
{
    // Command 0 runs Buscar; 1 and 2 go to readyToReplace as combo positions 0 and 1.
    QTest::addColumn<int>("command");   // 0 Buscar, 1 Buscar y Cambiar, 2 Buscar y Eliminar
    QTest::addColumn<bool>("atStart");  // else after the run's first file
    QTest::newRow("search, at the start") << 0 << true;
    QTest::newRow("change, at the start") << 1 << true;
    QTest::newRow("deletion, at the start") << 2 << true;
    QTest::newRow("change, after the first file") << 1 << false;
    QTest::newRow("deletion, after the first file") << 2 << false;
}

// The character folder moved away while the program runs: the run says so,
// naming the folder, and changes or deletes nothing after that.
void TestSearch::folderGone()
{
    QFETCH(int, command);
    QFETCH(bool, atStart);
    Three t(character("1"), character("2"), character("3"));
    const QString folder = t.fx.file("charfile");
    // Renames charfile to moved; a failed rename fails the test through QVERIFY inside the lambda.
    const auto moveAway = [&] { QVERIFY(QDir().rename(folder, t.fx.file("moved"))); };
    if (command == 0)
        controls(t.w).searchText->setText("<5");
    else
        readyToReplace(t.w, command - 1);
    if (atStart)
        moveAway();
    // After the first file: moved while the worker is about to replace the second.
    HeldAtReplace held("b.chr");
    (command == 0 ? controls(t.w).btnSearch : controls(t.w).btnSerRep)->click();
    if (!atStart) {
        QTRY_VERIFY(held.reached());
        moveAway();
        held.release();
    }
    QVERIFY(commandEnds(t.w));

    QCOMPARE(t.messages.messages.size(), 1);
    const QString message = t.messages.messages.first();
    // A single message names the missing folder by its native path.
    QVERIFY2(message.startsWith(kError + "\nNo se encuentra la carpeta de los personajes "), qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(folder)), qPrintable(message));
    // The status line shows neither closing text.
    QVERIFY(controls(t.w).lblStatus->text() != kSearchDone && controls(t.w).lblStatus->text() != kReplaceDone);
    // What the run did before the folder went stays; nothing after it.
    const int done = atStart ? 0 : 2;
    QCOMPARE(results(t.w), (QStringList{"a.chr", "b.chr"}.mid(0, done)));
    const QByteArray changed = character("9");
    const QStringList names{"a.chr", "b.chr", "c.chr"};
    const QList<QByteArray> before{character("1"), character("2"), character("3")};
    // In the moved folder, files from index `done` on keep their bytes. Earlier ones hold ELV 9
    // after a change, or are gone after a deletion.
    for (int i = 0; i < 3; ++i) {
        const QString moved = "moved/" + names[i];
        if (i >= done)
            QCOMPARE(t.fx.read(moved), before[i]);
        else if (command == 1)
            QCOMPARE(t.fx.read(moved), changed);
        else
            QVERIFY(!t.fx.exists(moved));
    }
}

QTEST_MAIN(TestSearch)
#include "test_search.moc"
