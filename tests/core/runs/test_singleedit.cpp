// Single values written one at a time: the day's folder of single edits that
// keeps their old bytes, as a restore, retention and the next start see it,
// on real folders.
#include "runs/runfolder.h"
#include "runs/runrecordtext.h"
#include "runs/runrestore.h"
#include "runs/singleedit.h"
#include "platform/fsys.h"
#include "platform/keptfolder.h"

#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray character(const QByteArray& gold)
{
    return crlf({"[INIT]", "Desc=Guerrero", "", "[STATS]", "ELV=10", "GLD=" + gold});
}

QString chars(const Fixture& fx)
{
    return fx.path() + "\\charfile";
}

runs::SingleEdit edit(const Fixture& fx, const QString& name, const QString& gold, int keep = 20)
{
    return runs::writeSingleValue(fx.path(), keep, {chars(fx), name, "STATS", "GLD", gold});
}

// The folder's name, as respaldos lists it and restaurar takes it.
QString runName(const runs::SingleEdit& done)
{
    return QFileInfo(platform::nativePath(done.keptIn)).fileName();
}

QStringList runsIn(const Fixture& fx)
{
    return QDir(fx.file("respaldo")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

runs::RecordText recordOf(const Fixture& fx, const QString& run)
{
    return runs::readRecord(fx.read("respaldo/" + run + "/run.txt"));
}

// Each file's outcome, by name.
QMap<QString, runs::RunRestore::File::Outcome> restore(const Fixture& fx, const QString& run, bool force = false)
{
    QMap<QString, runs::RunRestore::File::Outcome> outcomes;
    runs::RunRestore restore(fx.path(), chars(fx), run, {force, false});
    if (restore.open() != runs::RunRestore::Start::Ready)
        return outcomes;
    restore.run([&](const runs::RunRestore::File& file) { outcomes.insert(file.name, file.outcome); });
    return outcomes;
}

// A save as a server makes it: a new file renamed over the old one.
void serverSave(const Fixture& fx, const QString& relative, const QByteArray& bytes)
{
    fx.write(relative + ".saving", bytes, Fixture::Saved::JustNow);
    if (::rename(QFile::encodeName(fx.file(relative + ".saving")).constData(), QFile::encodeName(fx.file(relative)).constData()) != 0)
        qFatal("cannot save %s", qPrintable(relative));
}

// The name today's first folder of single edits has; a test that plants it
// and runs over midnight finds the edit in the next day's.
QString todaysFolder()
{
    return QDateTime::currentDateTimeUtc().toString("yyyyMMdd") + "-ediciones";
}

}  // namespace

class TestSingleEdit : public QObject {
    Q_OBJECT
private slots:
    void restorePutsTheValueBack();
    void theDaysEditsShareOneFolder();
    void aSaveInBetweenTakesANewFolder();
    void retentionCountsADayOnce();
    void nothingKeptWithKeepZero();
    void onlyItsOwnFolderIsTakenUp_data();
    void onlyItsOwnFolderIsTakenUp();
    void anEditCutOffIsMarked();
};

void TestSingleEdit::restorePutsTheValueBack()
{
    Fixture fx;
    fx.write("charfile/a.chr", character("500"));
    const runs::SingleEdit done = edit(fx, "a.chr", "7");
    QVERIFY(done.written && done.noted);
    QCOMPARE(done.line, 5);
    QCOMPARE(fx.read("charfile/a.chr"), character("7"));
    QVERIFY2(QRegularExpression("^\\d{8}-ediciones$").match(runName(done)).hasMatch(), qPrintable(runName(done)));
    QCOMPARE(fx.read("respaldo/" + runName(done) + "/a.chr"), character("500"));
    const runs::RecordText record = recordOf(fx, runName(done));
    QCOMPARE(record.command, "ediciones sueltas");
    QCOMPARE(record.result, "terminada");
    QCOMPARE(record.files.size(), size_t(1));
    QVERIFY(record.files[0].toldWritten);

    QCOMPARE(restore(fx, runName(done)), (QMap<QString, runs::RunRestore::File::Outcome>{{"a.chr", runs::RunRestore::File::Outcome::Rewritten}}));
    QCOMPARE(fx.read("charfile/a.chr"), character("500"));
}

// A file edited again keeps its bytes from before the day's first edit; a
// restore puts every file of the day back to those.
void TestSingleEdit::theDaysEditsShareOneFolder()
{
    Fixture fx;
    fx.write("charfile/a.chr", character("500"));
    fx.write("charfile/b.chr", character("600"));
    const runs::SingleEdit first = edit(fx, "a.chr", "7");
    const runs::SingleEdit other = edit(fx, "b.chr", "8");
    const runs::SingleEdit again = edit(fx, "a.chr", "9");
    QVERIFY(first.noted && other.noted && again.noted);
    QCOMPARE(other.keptIn, first.keptIn);
    QCOMPARE(again.keptIn, first.keptIn);
    QCOMPARE(runsIn(fx), QStringList{runName(first)});
    const QString folder = "respaldo/" + runName(first) + "/";
    QCOMPARE(fx.read(folder + "a.chr"), character("500"));
    QCOMPARE(fx.read(folder + "b.chr"), character("600"));
    const QStringList lines = QString::fromUtf8(fx.read(folder + "run.txt")).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.filter(QRegularExpression("^Inicio: ")).size(), 3);
    QCOMPARE(lines.filter("Resultado: terminada").size(), 3);
    QVERIFY(lines.last() == "Resultado: terminada");
    const runs::RecordText record = recordOf(fx, runName(first));
    QVERIFY(record.hasResult);
    QCOMPARE(record.files.size(), size_t(3));
    // The second line of a.chr tells the copy's size and time, and what was written last.
    QCOMPARE(record.files[2].size, record.files[0].size);
    QCOMPARE(record.files[2].time, record.files[0].time);
    QCOMPARE(record.files[2].writtenDigest, runs::RunFolder::digest(character("9")));

    const auto outcomes = restore(fx, runName(first));
    QCOMPARE(outcomes.size(), 2);
    QCOMPARE(outcomes.value("a.chr"), runs::RunRestore::File::Outcome::Rewritten);
    QCOMPARE(fx.read("charfile/a.chr"), character("500"));
    QCOMPARE(fx.read("charfile/b.chr"), character("600"));
}

// The server saved between two edits: the second keeps the save in a new
// folder of the day, and neither restore undoes the save unseen.
void TestSingleEdit::aSaveInBetweenTakesANewFolder()
{
    Fixture fx;
    fx.write("charfile/a.chr", character("500"));
    const runs::SingleEdit first = edit(fx, "a.chr", "7");
    serverSave(fx, "charfile/a.chr", character("31337"));
    const runs::SingleEdit second = edit(fx, "a.chr", "9");
    QVERIFY(second.written && second.noted);
    QCOMPARE(runName(second), runName(first) + "-2");
    QCOMPARE(fx.read("respaldo/" + runName(second) + "/a.chr"), character("31337"));
    QCOMPARE(fx.read("respaldo/" + runName(first) + "/a.chr"), character("500"));

    QCOMPARE(restore(fx, runName(first)).value("a.chr"), runs::RunRestore::File::Outcome::ChangedSince);
    QCOMPARE(fx.read("charfile/a.chr"), character("9"));
    QCOMPARE(restore(fx, runName(second)).value("a.chr"), runs::RunRestore::File::Outcome::Rewritten);
    QCOMPARE(fx.read("charfile/a.chr"), character("31337"));
}

// However many folders a day of single edits took, it is one run: it pushes
// out one, and goes as one.
void TestSingleEdit::retentionCountsADayOnce()
{
    Fixture fx;
    for (const QString run : {"20000101-000001", "20000102-ediciones", "20000102-ediciones-2"}) {
        fx.write("respaldo/" + run + "/run.txt", "Velmora: respaldo de una corrida\r\nResultado: terminada\r\n");
        fx.write("respaldo/" + run + "/x.chr", "x");
    }
    fx.write("charfile/a.chr", character("500"));
    const runs::SingleEdit first = edit(fx, "a.chr", "7", 3);
    serverSave(fx, "charfile/a.chr", character("31337"));
    const runs::SingleEdit second = edit(fx, "a.chr", "9", 3);
    QCOMPARE(runName(second), runName(first) + "-2");
    // Three runs: the old one, the old day, today.
    QCOMPARE(runsIn(fx), (QStringList{"20000101-000001", "20000102-ediciones", "20000102-ediciones-2", runName(first),
                                      runName(second)}));

    fx.write("charfile/b.chr", character("600"));
    runs::RunFolder bulk(fx.path(), {"Eliminar Sel"}, 2);
    QCOMPARE(bulk.remove(chars(fx) + "\\b.chr", "b.chr"), runs::RunFolder::Removal::Removed);
    bulk.end(runs::RunFolder::End::Finished);
    QCOMPARE(runsIn(fx), (QStringList{QFileInfo(platform::nativePath(bulk.folder())).fileName(), runName(first), runName(second)}));
}

void TestSingleEdit::nothingKeptWithKeepZero()
{
    Fixture fx;
    fx.write("charfile/a.chr", character("500"));
    const runs::SingleEdit done = edit(fx, "a.chr", "7", 0);
    QVERIFY(done.written && done.noted);
    QVERIFY(done.keptIn.isEmpty());
    QCOMPARE(fx.read("charfile/a.chr"), character("7"));
    QVERIFY(!fx.exists("respaldo"));
}

// Today's folder name holding what no edit of this account left, or held
// by another: never written to or followed; the edit takes the next name.
void TestSingleEdit::onlyItsOwnFolderIsTakenUp_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("a link to a folder") << "link";
    QTest::newRow("open to others") << "open";
    QTest::newRow("another command's record") << "command";
    QTest::newRow("a record cut off") << "cut off";
    QTest::newRow("held by another edit") << "held";
    QTest::newRow("another account's") << "account";
}

void TestSingleEdit::onlyItsOwnFolderIsTakenUp()
{
    QFETCH(QString, planted);
    if (planted == "account" && ::geteuid() != 0)
        QSKIP("only root can give a folder to another account");
    Fixture fx;
    fx.write("charfile/a.chr", character("500"));
    fx.write("charfile/b.chr", character("600"));
    const QString day = todaysFolder();
    const runs::SingleEdit first = edit(fx, "b.chr", "8");
    QCOMPARE(runName(first), day);
    const QString folder = fx.file("respaldo/" + day);
    QByteArray record = fx.read("respaldo/" + day + "/run.txt");
    platform::KeptFolder holder;
    if (planted == "link") {
        QVERIFY(QDir(folder).removeRecursively());
        fx.write("elsewhere/run.txt", record);
        QVERIFY(QFile::link(fx.file("elsewhere"), folder));
    } else if (planted == "open") {
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    } else if (planted == "command") {
        record.replace("Comando: ediciones sueltas", "Comando: Eliminar Sel");
        fx.write("respaldo/" + day + "/run.txt", record);
    } else if (planted == "cut off") {
        record += "Inicio: 2026-01-01 00:00:00 UTC\r\n";
        fx.write("respaldo/" + day + "/run.txt", record);
    } else if (planted == "held") {
        QVERIFY(holder.open(fx.file("respaldo"), day) && holder.lock());
    } else {
        QVERIFY(::chown(QFile::encodeName(folder).constData(), 1234, 1234) == 0);
    }
    record = fx.read((planted == "link" ? "elsewhere" : "respaldo/" + day) + "/run.txt");

    const runs::SingleEdit done = edit(fx, "a.chr", "7");
    QVERIFY(done.written && done.noted);
    QVERIFY(runName(done) != day);
    if (runName(done).startsWith(day))
        QCOMPARE(runName(done), day + "-2");
    QCOMPARE(fx.read((planted == "link" ? "elsewhere" : "respaldo/" + day) + "/run.txt"), record);
    QVERIFY(!fx.exists("respaldo/" + day + "/a.chr") && !fx.exists("elsewhere/a.chr"));
    QCOMPARE(fx.read("respaldo/" + runName(done) + "/a.chr"), character("500"));
}

// An edit killed right after its file was replaced, in a folder taken up:
// the next start lists its copy and marks the record cut off, and the next
// edit of that file takes a new folder (its copy cannot tell), while one of
// another file goes on in the day's folder.
void TestSingleEdit::anEditCutOffIsMarked()
{
    Fixture fx;
    fx.write("charfile/a.chr", character("500"));
    fx.write("charfile/b.chr", character("600"));
    fx.write("charfile/c.chr", character("700"));
    QProcess probe;
    probe.start(RUN_PROBE, {fx.path(), chars(fx), "edited"});
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitCode(), 137);
    QCOMPARE(runsIn(fx).size(), 1);
    const QString day = runsIn(fx).front();
    QVERIFY(!recordOf(fx, day).hasResult);
    QCOMPARE(fx.read("respaldo/" + day + "/c.chr"), character("700"));

    QCOMPARE(runs::RunFolder::markInterrupted(fx.path()), QStringList{fx.path() + "\\respaldo\\" + day});
    const runs::RecordText marked = recordOf(fx, day);
    QCOMPARE(marked.result, "interrumpida");
    QCOMPARE(marked.files.back().name, "c.chr");
    QCOMPARE(marked.files.back().action, runs::FileAction::Unnoted);

    const runs::SingleEdit other = edit(fx, "b.chr", "8");
    QCOMPARE(runName(other), day);
    const runs::SingleEdit again = edit(fx, "c.chr", "9");
    QCOMPARE(runName(again), day + "-2");
    QCOMPARE(fx.read("respaldo/" + runName(again) + "/c.chr"), character("7"));
}

QTEST_GUILESS_MAIN(TestSingleEdit)
#include "test_singleedit.moc"
