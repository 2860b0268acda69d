// A bulk run as one object with its sink: what it changes, deletes and
// lists, what it tells, and how it ends, on real files in temporary folders.
#include "runs/bulkrun.h"
#include "platform/faults.h"
#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/quietperiod.h"
#include "search/testcount.h"

#include "fixture.h"
#include "fulldisk.h"
#include "runrecording.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

using Mode = runs::RunDescription::Mode;
using Over = runs::BulkRun::Over;

QByteArray character(const QByteArray& gold)
{
    return crlf({"[INIT]", "Desc=x", "", "[STATS]", "ELV=3", "GLD=" + gold});
}

runs::RunDescription described(Mode mode, const QString& condition, const QString& newValue = QString())
{
    runs::RunDescription run;
    run.command = QStringLiteral("prueba");
    run.mode = mode;
    run.section = QStringLiteral("STATS");
    run.keys = QStringList{QStringLiteral("GLD")};
    run.condition = condition;
    run.newValue = newValue;
    return run;
}

// The files a, b, c and d, of which b and d hold more than 1000 gold.
void writeFour(const Fixture& f)
{
    f.standard({{"a.chr", character("10")}, {"b.chr", character("5000")}, {"c.chr", character("20")},
                {"d.chr", character("9000")}});
}

const QStringList kFour{"a.chr", "b.chr", "c.chr", "d.chr"};

// The run on ">1000" (a change writes 7) over those four, kept in a run
// folder whose path it gives in `folder`.
runs::RunResult runOnFour(const Fixture& f, Mode mode, Recording& sink, QString* folder = nullptr)
{
    const runs::RunDescription description = described(mode, ">1000", "7");
    runs::RunFolder kept(f.path(), description.record(), 20);
    runs::BulkRun run(Over::Values, description, {f.file("charfile"), kFour}, sink, &kept);
    const runs::RunResult result = run.exec();
    if (folder)
        *folder = platform::nativePath(kept.folder());
    return result;
}

QStringList runText(const QString& folder)
{
    QFile f(platform::nativePath(folder) + "/run.txt");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts)
                                       : QStringList();
}

QByteArray readBack(const QString& path)
{
    QFile file(platform::nativePath(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

QString lastLine(const QString& folder)
{
    const QStringList lines = runText(folder);
    return lines.value(lines.size() - 1);
}

// The run folder's file lines: name and action.
QStringList keptLines(const QString& folder)
{
    QStringList lines;
    for (const QString& line : runText(folder))
        if (line.count(QLatin1Char('\t')) >= 3 && !line.startsWith(QStringLiteral("Archivo")))
            lines << line.section(QLatin1Char('\t'), 0, 1);
    return lines;
}

// Counts the content tests run while it lives.
struct TestsCounted {
    TestsCounted() { search::countTests(true); }
    ~TestsCounted() { search::countTests(false); }
};

// Restores the quiet period the test set.
struct QuietPeriod {
    explicit QuietPeriod(qint64 ms) { platform::setQuietPeriod(ms); }
    ~QuietPeriod() { platform::setQuietPeriod(0); }
};

}  // namespace

class TestBulkRun : public QObject {
    Q_OBJECT
private slots:
    void actsOnMatches_data();
    void actsOnMatches();
    void tellsEachChangeAsItWas();
    void testsAFileOnce_data();
    void testsAFileOnce();
    void retestsAFileSavedBeforeItsWrite_data();
    void retestsAFileSavedBeforeItsWrite();
    void passesOverAFileThatVanished();
    void comesBackToAFileBeingSaved();
    void namesAFileKeptBeingSaved();
    void comesBackToAFileSavedWithoutTheWrittenSection();
    void stopsAfterTheCurrentFile();
    void takesTheConditionAsRead();
    void noComparison_data();
    void noComparison();
    void endsAtAFailedWrite_data();
    void endsAtAFailedWrite();
    void deletesByName();
    void endsWhenTheFolderGoes_data();
    void endsWhenTheFolderGoes();
    void endsWhenADeletionsLineIsRefused();
    void notesAChangeOnlyOnceItsFolderIsFlushed();
    void comesBackToAFileWrittenBeforeItsBatchSettled();
    void endsWhenItsRunFolderIsMoved_data();
    void endsWhenItsRunFolderIsMoved();
};

void TestBulkRun::actsOnMatches_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("list") << int(Mode::List) << QStringList{"listed b.chr 1", "listed d.chr 1"};
    QTest::newRow("change") << int(Mode::Change) << QStringList{"changed b.chr", "changed d.chr"};
    QTest::newRow("delete") << int(Mode::Delete) << QStringList{"deleted b.chr", "deleted d.chr"};
}

void TestBulkRun::actsOnMatches()
{
    QFETCH(int, mode);
    QFETCH(QStringList, events);
    Fixture f;
    writeFour(f);
    Recording sink;
    QList<int> rows;
    sink.onRow = [&](const runs::RunProgress& p) { rows << p.done; };
    QString folder;
    const runs::RunResult result = runOnFour(f, Mode(mode), sink, &folder);

    QCOMPARE(sink.events, events);
    QCOMPARE(result.end, runs::RunFolder::End::Finished);
    QCOMPARE(result.progress.done, 4);
    QCOMPARE(result.progress.matches, 2);
    QCOMPARE(rows, (QList<int>{1, 2, 3, 4}));
    // Files that did not match are as they were.
    QCOMPARE(f.read("charfile/a.chr"), character("10"));
    QCOMPARE(f.read("charfile/c.chr"), character("20"));
    if (Mode(mode) == Mode::List) {
        QCOMPARE(folder, QString());
        QVERIFY(!QDir(f.file("respaldo")).exists());
        QCOMPARE(f.read("charfile/b.chr"), character("5000"));
        return;
    }
    const QString action = Mode(mode) == Mode::Change ? "cambiado" : "eliminado";
    QCOMPARE(keptLines(folder), (QStringList{"b.chr\t" + action, "d.chr\t" + action}));
    QCOMPARE(lastLine(folder), QStringLiteral("Resultado: terminada"));
    // The run folder holds the old bytes.
    QCOMPARE(QFile(folder + "/b.chr").size(), character("5000").size());
    QFile old(folder + "/d.chr");
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), character("9000"));
    if (Mode(mode) == Mode::Change) {
        QCOMPARE(f.read("charfile/b.chr"), character("7"));
        QCOMPARE(f.read("charfile/d.chr"), character("7"));
    } else {
        QVERIFY(!f.exists("charfile/b.chr"));
        QVERIFY(!f.exists("charfile/d.chr"));
    }
}

// A file with a name too long for a temporary beside it is written in
// place, at once, while the file before it waits for its batch's flush: it
// is still told as written, in its row's order.
void TestBulkRun::tellsEachChangeAsItWas()
{
    Fixture f;
    const QString longName = QString(246, QLatin1Char('x')) + QStringLiteral(".chr");
    f.standard({{"a.chr", character("5000")}, {longName, character("9000")}, {"z.chr", character("7")}});
    const runs::RunDescription description = described(Mode::Change, ">5", "7");
    runs::RunFolder kept(f.path(), description.record(), 20);
    Recording sink;
    runs::BulkRun run(Over::Values, description, {f.file("charfile"), {"a.chr", longName, "z.chr"}}, sink, &kept);
    const runs::RunResult result = run.exec();

    QCOMPARE(result.end, runs::RunFolder::End::Finished);
    QCOMPARE(sink.events, (QStringList{"changed a.chr", "changed " + longName, "already z.chr"}));
    QCOMPARE(f.read("charfile/" + longName), character("7"));
    // The line of the file written alone comes first: the other's waits for its flush.
    QCOMPARE(keptLines(kept.folder()), (QStringList{longName + "\tcambiado", "a.chr\tcambiado"}));
}

void TestBulkRun::testsAFileOnce_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("savedD");   // d.chr's save once every file was read; none when empty
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("tests");
    QTest::newRow("change") << int(Mode::Change) << QByteArray() << QStringList{"changed b.chr", "changed d.chr"} << 4;
    QTest::newRow("delete") << int(Mode::Delete) << QByteArray() << QStringList{"deleted b.chr", "deleted d.chr"} << 4;
    QTest::newRow("change, d no longer a match")
        << int(Mode::Change) << character("50") << QStringList{"changed b.chr"} << 5;
    QTest::newRow("delete, d still a match")
        << int(Mode::Delete) << character("123456") << QStringList{"deleted b.chr", "deleted d.chr"} << 5;
}

// A file unchanged since a worker read it ahead keeps the worker's test;
// one saved after that read is read and tested again, on its new bytes.
void TestBulkRun::testsAFileOnce()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, savedD);
    QFETCH(QStringList, events);
    QFETCH(int, tests);
    Fixture f;
    writeFour(f);
    const TestsCounted counted;
    Recording sink;
    sink.onRow = [&](const runs::RunProgress& p) {
        if (p.done != 1 || savedD.isEmpty())
            return;
        // The workers tested every file after reading it.
        QVERIFY(QTest::qWaitFor([] { return search::testsCounted() >= 4; }, 5000));
        f.write("charfile/d.chr", savedD);
    };
    QString folder;
    const runs::RunResult result = runOnFour(f, Mode(mode), sink, &folder);

    QCOMPARE(result.end, runs::RunFolder::End::Finished);
    QCOMPARE(sink.events, events);
    QCOMPARE(search::testsCounted(), tests);
    if (savedD.isEmpty())
        return;
    if (Mode(mode) == Mode::Change)
        QCOMPARE(f.read("charfile/d.chr"), savedD);
    else   // the run folder keeps the bytes deleted: the save's
        QCOMPARE(readBack(folder + "/d.chr"), savedD);
}

// A save that lands between a file's test and its write: the file is read
// and tested again, and written only if it still matches, on the saved bytes.
void TestBulkRun::retestsAFileSavedBeforeItsWrite_data()
{
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("events");
    const QByteArray stillMatching = crlf({"[INIT]", "Desc=nuevo", "", "[STATS]", "ELV=4", "GLD=6000"});
    QTest::newRow("still a match") << stillMatching
                                   << crlf({"[INIT]", "Desc=nuevo", "", "[STATS]", "ELV=4", "GLD=7"})
                                   << QStringList{"changed b.chr"};
    QTest::newRow("no longer a match") << character("50") << character("50") << QStringList{};
}

void TestBulkRun::retestsAFileSavedBeforeItsWrite()
{
    QFETCH(QByteArray, saved);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, events);
    Fixture f;
    f.standard({{"b.chr", character("5000")}});
    const FaultsCleared cleared;
    bool once = false;
    platform::faults::setBeforeReplace([&](const QString&) {
        if (!std::exchange(once, true))
            f.write("charfile/b.chr", saved);
    });
    const runs::RunDescription description = described(Mode::Change, ">1000", "7");
    runs::RunFolder kept(f.path(), description.record(), 20);
    Recording sink;
    runs::BulkRun run(Over::Values, description, {f.file("charfile"), {"b.chr"}}, sink, &kept);
    QCOMPARE(run.exec().end, runs::RunFolder::End::Finished);
    QVERIFY(once);
    QCOMPARE(sink.events, events);
    QCOMPARE(f.read("charfile/b.chr"), after);
}

void TestBulkRun::passesOverAFileThatVanished()
{
    Fixture f;
    writeFour(f);
    const FaultsCleared cleared;
    platform::faults::setBeforeReplace([&](const QString& path) {
        if (path.endsWith("b.chr"))
            QFile::remove(f.file("charfile/b.chr"));
    });
    Recording sink;
    const runs::RunResult result = runOnFour(f, Mode::Change, sink);
    QCOMPARE(result.end, runs::RunFolder::End::Finished);
    QCOMPARE(sink.events, QStringList{"changed d.chr"});
    // Never made again.
    QVERIFY(!f.exists("charfile/b.chr"));
}

// A matching file saved moments ago is left for after the other rows, and
// changed once its quiet period has passed.
void TestBulkRun::comesBackToAFileBeingSaved()
{
    Fixture f;
    writeFour(f);
    f.write("charfile/b.chr", character("5000"), Fixture::Saved::JustNow);
    const QuietPeriod quiet(300);
    Recording sink;
    const runs::RunResult result = runOnFour(f, Mode::Change, sink);
    QCOMPARE(result.end, runs::RunFolder::End::Finished);
    QCOMPARE(sink.events, (QStringList{"deferred b.chr", "changed d.chr", "waiting 1", "changed b.chr"}));
    QVERIFY(result.stillSaving.isEmpty());
    QCOMPARE(f.read("charfile/b.chr"), character("7"));
}

// A change that writes another key meets a file the server has saved only
// in part, without that key's section yet: it comes back to it once the
// save is whole, and does not end the run.
void TestBulkRun::comesBackToAFileSavedWithoutTheWrittenSection()
{
    Fixture f;
    const auto withInventory = [](const QByteArray& gold) {
        return character(gold) + crlf({"", "[INVENTORY]", "Obj1=1-1"});
    };
    f.standard({{"a.chr", withInventory("10")}, {"b.chr", character("5000")}, {"c.chr", withInventory("20")},
                {"d.chr", withInventory("9000")}});
    f.write("charfile/b.chr", character("5000"), Fixture::Saved::JustNow);
    const QuietPeriod quiet(300);
    Recording sink;
    bool saved = false;
    // The rest of the save lands while the run waits; by the look after the
    // wait it is quiet.
    sink.onYield = [&] {
        if (sink.events.contains("deferred b.chr") && !std::exchange(saved, true))
            f.write("charfile/b.chr", withInventory("5000"));
    };
    runs::RunDescription description = described(Mode::Change, ">1000", "57-1");
    description.writeSection = QStringLiteral("INVENTORY");
    description.writeKey = QStringLiteral("Obj1");
    runs::RunFolder kept(f.path(), description.record(), 20);
    runs::BulkRun run(Over::Values, description, {f.file("charfile"), kFour}, sink, &kept);
    const runs::RunResult result = run.exec();
    QCOMPARE(result.end, runs::RunFolder::End::Finished);
    QCOMPARE(sink.events, (QStringList{"deferred b.chr", "changed d.chr", "waiting 1", "changed b.chr"}));
    QCOMPARE(f.read("charfile/b.chr"), character("5000") + crlf({"", "[INVENTORY]", "Obj1=57-1"}));
}

// One the server saves again each time the run comes back is left as saved and named.
void TestBulkRun::namesAFileKeptBeingSaved()
{
    Fixture f;
    writeFour(f);
    f.write("charfile/b.chr", character("5000"), Fixture::Saved::JustNow);
    // Long enough that the save made at the last yield is still within it
    // when the run looks again, on a loaded machine too.
    const QuietPeriod quiet(1000);
    Recording sink;
    sink.onYield = [&] { f.write("charfile/b.chr", character("5001"), Fixture::Saved::JustNow); };
    const runs::RunResult result = runOnFour(f, Mode::Delete, sink);
    QCOMPARE(result.end, runs::RunFolder::End::Finished);
    QCOMPARE(result.stillSaving, QStringList{"b.chr"});
    QCOMPARE(sink.events.count("deferred b.chr"), 4);
    QVERIFY(!sink.events.contains("deleted b.chr"));
    QCOMPARE(f.read("charfile/b.chr"), character("5001"));
    QVERIFY(!f.exists("charfile/d.chr"));
}

// A stop asked for during a row ends the run after it; run.txt says so.
// A condition its caller has read already is the one tested; the text is
// not read again (here it would match none of the four).
void TestBulkRun::takesTheConditionAsRead()
{
    Fixture f;
    writeFour(f);
    Recording sink;
    const std::optional<search::Condition> read = search::parseCondition(QStringLiteral("<1000"));
    QVERIFY(read);
    runs::BulkRun run(Over::Values, described(Mode::List, QStringLiteral(">100000")), {f.file("charfile"), kFour}, sink);
    run.useCondition(*read);
    const runs::RunResult result = run.exec();
    QCOMPARE(result.end, runs::RunFolder::End::Finished);
    QCOMPARE(sink.events, (QStringList{"listed a.chr 1", "listed c.chr 1"}));
}

void TestBulkRun::stopsAfterTheCurrentFile()
{
    Fixture f;
    f.standard({{"a.chr", character("5000")}, {"b.chr", character("5000")}, {"c.chr", character("5000")}});
    const runs::RunDescription description = described(Mode::Change, ">1000", "7");
    runs::RunFolder kept(f.path(), description.record(), 20);
    Recording sink;
    runs::BulkRun run(Over::Values, description, {f.file("charfile"), {"a.chr", "b.chr", "c.chr"}}, sink, &kept);
    sink.onRow = [&](const runs::RunProgress& p) {
        if (p.done == 2)
            run.stop();
    };
    const runs::RunResult result = run.exec();
    QCOMPARE(result.end, runs::RunFolder::End::Stopped);
    QCOMPARE(result.progress.done, 2);
    QCOMPARE(sink.events, (QStringList{"changed a.chr", "changed b.chr"}));
    QCOMPARE(f.read("charfile/c.chr"), character("5000"));
    QCOMPARE(lastLine(kept.folder()), QStringLiteral("Resultado: detenida"));
}

// A write that failed is told as failed, never as done, and ends the run.
void TestBulkRun::noComparison_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("allKeys");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<int>("rowsDone");
    QTest::newRow("listing of one key") << int(Mode::List) << false << QStringList{"GLD"} << kFour << true << 0;
    QTest::newRow("listing of every key") << int(Mode::List) << true << QStringList{"ELV", "GLD"} << kFour << true << 0;
    QTest::newRow("every key of none") << int(Mode::List) << true << QStringList() << kFour << false << 4;
    QTest::newRow("change") << int(Mode::Change) << false << QStringList{"GLD"} << kFour << true << 0;
    QTest::newRow("deletion") << int(Mode::Delete) << false << QStringList{"GLD"} << kFour << true << 0;
    QTest::newRow("no files") << int(Mode::Delete) << false << QStringList{"GLD"} << QStringList() << false << 0;
}

// "!" alone compares nothing: a run fails at its first file, having touched
// none, but the listing of every key of a section without keys tests no key
// and goes through its rows, listing none.
void TestBulkRun::noComparison()
{
    QFETCH(int, mode);
    QFETCH(bool, allKeys);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, files);
    QFETCH(bool, failed);
    QFETCH(int, rowsDone);
    Fixture f;
    writeFour(f);
    runs::RunDescription description = described(Mode(mode), QStringLiteral("!"), QStringLiteral("7"));
    description.allKeys = allKeys;
    description.keys = keys;
    Recording sink;
    QList<int> rows;
    sink.onRow = [&rows](const runs::RunProgress& progress) { rows << progress.done; };
    runs::RunFolder kept(f.path(), description.record(), 20);
    runs::BulkRun run(Over::Values, description, {f.file("charfile"), files}, sink,
                      Mode(mode) == Mode::List ? nullptr : &kept);
    const runs::RunResult result = run.exec();
    QCOMPARE(result.end, failed ? runs::RunFolder::End::Failed : runs::RunFolder::End::Finished);
    QCOMPARE(result.progress.done, rowsDone);
    QCOMPARE(rows.size(), rowsDone);
    QCOMPARE(result.progress.matches, 0);
    QCOMPARE(sink.events, QStringList());
    QVERIFY(result.failure.isEmpty());
    for (const QString& name : kFour)
        QVERIFY2(f.exists("charfile/" + name), qPrintable(name));
    QCOMPARE(f.read("charfile/b.chr"), character("5000"));
}

void TestBulkRun::endsAtAFailedWrite_data()
{
    QTest::addColumn<int>("keep");
    QTest::addColumn<QString>("reason");
    QTest::newRow("kept") << 20 << "no se pudo guardar su copia en respaldo (el disco está lleno)";
    QTest::newRow("nothing kept") << 0 << "el disco está lleno";
}

void TestBulkRun::endsAtAFailedWrite()
{
    QFETCH(int, keep);
    QFETCH(QString, reason);
    FullDisk disk;
    if (!disk.mounted())
        QSKIP("this account may not mount a file system");
    {
        QDir().mkpath(disk.path() + "/charfile");
        QFile file(disk.path() + "/charfile/b.chr");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(character("5000"));
    }
    disk.fill();
    const runs::RunDescription description = described(Mode::Change, ">1000", "7");
    Recording sink;
    runs::RunResult result;
    {
        runs::RunFolder kept(disk.path(), description.record(), keep);
        runs::BulkRun run(Over::Values, description, {disk.path() + "/charfile", {"b.chr"}}, sink, &kept);
        result = run.exec();
    }
    QCOMPARE(result.end, runs::RunFolder::End::Failed);
    QCOMPARE(sink.events, QStringList{"failed b.chr: " + reason});
    QCOMPARE(result.failedFile, QStringLiteral("b.chr"));
    QCOMPARE(result.failure, "b.chr: " + reason + ".");
    QCOMPARE(result.progress.matches, 0);
    QFile file(disk.path() + "/charfile/b.chr");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), character("5000"));
}

// Find-and-delete: every name with the text goes, kept; one that cannot be
// deleted is named and the run goes on.
void TestBulkRun::deletesByName()
{
    Fixture f;
    f.standard({{"Ald1.chr", "1"}, {"bora.chr", "2"}, {"ALD2.chr", "3"}, {"ald3.chr", "4"}});
    QVERIFY(f.makeReadOnly("charfile/ALD2.chr"));
    runs::RunDescription description;
    description.command = QStringLiteral("y Eliminar");
    description.mode = Mode::Delete;
    description.condition = QStringLiteral("ald");
    runs::RunFolder kept(f.path(), description.record(), 20);
    Recording sink;
    runs::BulkRun run(Over::Names, description,
                      {f.file("charfile"), {"Ald1.chr", "ALD2.chr", "ald3.chr", "bora.chr"}}, sink, &kept);
    const runs::RunResult result = run.exec();
    QCOMPARE(result.end, runs::RunFolder::End::Finished);
    QCOMPARE(sink.events, (QStringList{"listed Ald1.chr 1", "deleted Ald1.chr", "listed ALD2.chr 1",
                                       "failed ALD2.chr: es de solo lectura", "listed ald3.chr 1", "deleted ald3.chr"}));
    QCOMPARE(result.progress.matches, 2);
    QVERIFY(!f.exists("charfile/Ald1.chr"));
    QVERIFY(f.exists("charfile/ALD2.chr"));
    QVERIFY(f.exists("charfile/bora.chr"));
    QCOMPARE(keptLines(kept.folder()), (QStringList{"Ald1.chr\teliminado", "ald3.chr\teliminado"}));
}

void TestBulkRun::endsWhenTheFolderGoes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("byName");
    QTest::addColumn<int>("goneAfter");      // rows done when it goes; -1: before the start
    QTest::addColumn<bool>("emptyInPlace");  // as an unmounted folder's mount point shows
    QTest::addColumn<QStringList>("events");
    const int list = int(Mode::List);
    const int change = int(Mode::Change);
    const int remove = int(Mode::Delete);
    QTest::newRow("listing, gone at the start") << list << false << -1 << false << QStringList{};
    QTest::newRow("change, gone at the start") << change << false << -1 << false << QStringList{};
    QTest::newRow("listing, gone after a") << list << false << 1 << false
                                           << QStringList{"listed b.chr 1", "listed d.chr 1"};
    QTest::newRow("change, gone after b") << change << false << 2 << false << QStringList{"changed b.chr"};
    QTest::newRow("change, unmounted after b") << change << false << 2 << true << QStringList{"changed b.chr"};
    QTest::newRow("deletion, gone after b") << remove << false << 2 << false << QStringList{"deleted b.chr"};
    QTest::newRow("deletion by name, gone after a")
        << remove << true << 1 << false << QStringList{"listed a.chr 1", "deleted a.chr", "listed b.chr 1"};
}

// The character folder moved away (or another folder in its place): the
// run ends as failed, saying so, and touches nothing in the folder after
// that. A listing reads on through the folder it holds open, and says so too.
void TestBulkRun::endsWhenTheFolderGoes()
{
    QFETCH(int, mode);
    QFETCH(bool, byName);
    QFETCH(int, goneAfter);
    QFETCH(bool, emptyInPlace);
    QFETCH(QStringList, events);
    Fixture f;
    writeFour(f);
    const auto moveAway = [&] {
        QVERIFY(QDir().rename(f.file("charfile"), f.file("moved")));
        if (emptyInPlace)
            QVERIFY(QDir().mkdir(f.file("charfile")));
    };
    if (goneAfter < 0)
        moveAway();
    Recording sink;
    sink.onRow = [&](const runs::RunProgress& progress) {
        if (progress.done == goneAfter)
            moveAway();
    };
    runs::RunDescription description = described(Mode(mode), byName ? QString() : QStringLiteral(">1000"), "7");
    if (byName)
        description.section.clear();
    runs::RunFolder kept(f.path(), description.record(), 20);
    runs::BulkRun run(byName ? Over::Names : Over::Values, description, {f.file("charfile"), kFour}, sink,
                      description.mode == Mode::List ? nullptr : &kept);
    const runs::RunResult result = run.exec();
    QCOMPARE(result.end, runs::RunFolder::End::Failed);
    QVERIFY(result.folderGone);
    QVERIFY(result.failure.isEmpty());
    QCOMPARE(sink.events, events);
    if (goneAfter < 0)
        QCOMPARE(result.progress.done, 0);
    QCOMPARE(f.read("moved/d.chr"), character("9000"));
    QVERIFY(f.exists("moved/c.chr"));
    if (description.mode != Mode::List && !events.isEmpty())
        QCOMPARE(lastLine(kept.folder()), QStringLiteral("Resultado: falló"));
}

// A file deleted whose line run.txt cannot take ends the run as failed
// there; the next start lists the file kept without its line.
void TestBulkRun::endsWhenADeletionsLineIsRefused()
{
    Fixture f;
    writeFour(f);
    FaultsCleared faults;
    platform::faults::setBeforeReplace([](const QString& path) {
        if (path.endsWith(QLatin1String("d.chr")))
            platform::faults::setWriteLimit(0);
    });
    Recording sink;
    QString folder;
    const runs::RunResult result = runOnFour(f, Mode::Delete, sink, &folder);
    QCOMPARE(result.end, runs::RunFolder::End::Failed);
    QVERIFY(sink.events.contains(QStringLiteral("deleted b.chr")));
    QVERIFY(!sink.events.contains(QStringLiteral("deleted d.chr")));

    platform::faults::clear();
    QCOMPARE(runs::RunFolder::markInterrupted(f.path()).size(), 1);
    QFile record(folder + QStringLiteral("/run.txt"));
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QByteArray text = record.readAll();
    QVERIFY2(text.contains("\r\nd.chr\tguardado sin anotar\t") && text.endsWith("\r\nResultado: interrumpida\r\n"),
             text.constData());
}

// A change run flushes the character folder for many files at once, and
// run.txt lists a file only after a flush that followed its exchange: a
// power cut never leaves a line for a change it undid.
void TestBulkRun::notesAChangeOnlyOnceItsFolderIsFlushed()
{
    Fixture f;
    f.standard();
    QStringList names;
    for (int i = 0; i < 150; ++i) {
        names << QStringLiteral("p%1.chr").arg(i, 3, 10, QLatin1Char('0'));
        f.write("charfile/" + names.back(), character("5000"));
    }
    const platform::FileStamp chars = platform::stamp(f.file("charfile"));
    const runs::RunDescription description = described(Mode::Change, ">1000", "7");
    runs::RunFolder kept(f.path(), description.record(), 20);
    QStringList exchanged;   // in order; the first `flushedUpTo` are flushed
    qsizetype flushedUpTo = 0;
    int flushes = 0;
    qsizetype largestBatch = 0;
    QStringList noted;
    // Every file run.txt lists must have been flushed.
    const auto notedOnlyFlushed = [&] {
        const QString record = kept.folder();
        const QStringList lines = record.isEmpty() ? QStringList() : keptLines(record);
        for (const QString& line : lines) {
            const QString name = line.section(QLatin1Char('\t'), 0, 0);
            if (exchanged.indexOf(name) < 0 || exchanged.indexOf(name) >= flushedUpTo)
                noted << name;
        }
    };
    FaultsCleared faults;
    platform::faults::setAfterExchange([&](const QString& path) {
        notedOnlyFlushed();
        exchanged << path.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    });
    platform::faults::setBeforeFolderFlush([&](const platform::FileStamp& folder) {
        if (folder.device == chars.device && folder.file == chars.file) {
            notedOnlyFlushed();
            largestBatch = std::max(largestBatch, exchanged.size() - flushedUpTo);
            flushedUpTo = exchanged.size();
            ++flushes;
        }
    });
    Recording sink;
    runs::BulkRun run(Over::Values, description, {f.file("charfile"), names}, sink, &kept);
    const runs::RunResult result = run.exec();
    notedOnlyFlushed();
    QCOMPARE(result.end, runs::RunFolder::End::Finished);
    QCOMPARE(result.progress.matches, 150);
    QCOMPARE(exchanged, names);
    QCOMPARE(noted, QStringList());
    // Not one a file; how many share one depends on the machine's pace
    // (a batch also settles once it has waited long enough).
    QVERIFY2(flushes < 150 && largestBatch > 1, qPrintable(QString::number(flushes)));
    QCOMPARE(keptLines(kept.folder()).size(), 150);
    for (const QString& name : names) {
        QCOMPARE(f.read("charfile/" + name), character("7"));
        QCOMPARE(readBack(kept.folder() + "/" + name), character("5000"));
    }
    // Nothing of the run's is left beside the files.
    QCOMPARE(QDir(f.file("charfile")).entryList(QDir::Files | QDir::Hidden).size(), 150);
}

// The server writes into a file it had open after the run exchanged it but
// before its batch settled: the server's bytes go back to the path, and the
// run comes back to the file, tests those bytes and changes them.
void TestBulkRun::comesBackToAFileWrittenBeforeItsBatchSettled()
{
    Fixture f;
    writeFour(f);
    QFile held(f.file("charfile/b.chr"));
    QVERIFY(held.open(QIODevice::ReadWrite));
    FaultsCleared faults;
    platform::faults::setAfterExchange([&](const QString& path) {
        if (!path.endsWith(QLatin1String("d.chr")) || !held.isOpen())
            return;
        held.seek(0);
        held.write(character("6000"));   // as long as the bytes it replaces
        held.close();
    });
    Recording sink;
    QString folder;
    const runs::RunResult result = runOnFour(f, Mode::Change, sink, &folder);
    QCOMPARE(result.end, runs::RunFolder::End::Finished);
    QCOMPARE(sink.events, (QStringList{"deferred b.chr", "changed d.chr", "waiting 1", "changed b.chr"}));
    QCOMPARE(f.read("charfile/b.chr"), character("7"));
    QCOMPARE(readBack(folder + "/b.chr"), character("6000"));
    QCOMPARE(keptLines(folder), (QStringList{"d.chr\tcambiado", "b.chr\tcambiado"}));
    QCOMPARE(QDir(f.file("charfile")).entryList(QDir::Files | QDir::Hidden), kFour);
}

// The run folder moved away during a run: it is told by its path, and a
// change keeps its copies by that path, so the run stops at the next file
// rather than part copies from their lines or name a folder that is gone.
void TestBulkRun::endsWhenItsRunFolderIsMoved_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("change") << int(Mode::Change);
    QTest::newRow("deletion") << int(Mode::Delete);
}

void TestBulkRun::endsWhenItsRunFolderIsMoved()
{
    QFETCH(int, mode);
    const bool change = Mode(mode) == Mode::Change;
    Fixture f;
    writeFour(f);
    const runs::RunDescription description = described(Mode(mode), ">1000", "7");
    runs::RunFolder kept(f.path(), description.record(), 20);
    QString moved;
    FaultsCleared faults;
    platform::faults::setAfterExchange([&](const QString& path) {
        if (!path.endsWith(QLatin1String("b.chr")))
            return;
        const QString folder = platform::nativePath(kept.folder());
        moved = folder + ".moved";
        QVERIFY(QDir().rename(folder, moved));
    });
    Recording sink;
    runs::BulkRun run(Over::Values, description, {f.file("charfile"), kFour}, sink, &kept);
    const runs::RunResult result = run.exec();
    QCOMPARE(result.end, runs::RunFolder::End::Failed);
    QCOMPARE(result.failedFile, QStringLiteral("d.chr"));
    QCOMPARE(f.read("charfile/d.chr"), character("9000"));
    // b.chr's copy and its line stay together, in the folder moved.
    QCOMPARE(f.exists("charfile/b.chr"), change);
    if (change)
        QCOMPARE(f.read("charfile/b.chr"), character("7"));
    QCOMPARE(readBack(moved + "/b.chr"), character("5000"));
    QCOMPARE(keptLines(moved), QStringList{change ? "b.chr\tcambiado" : "b.chr\teliminado"});
}

QTEST_GUILESS_MAIN(TestBulkRun)
#include "test_bulkrun.moc"
