// A bulk run's folder of kept files: what it holds, when it is made, which
// old run folders go, and what a run killed halfway leaves, on real folders.
#include "files/failuretext.h"
#include "runs/runfolder.h"
#include "runs/startuprepairs.h"
#include "runs/runrestore.h"
#include "platform/atomicwrite.h"
#include "platform/faults.h"
#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/claim.h"
#include "platform/keptfolder.h"
#include "platform/leftfiles.h"
#include "platform/quietperiod.h"
#include "platform/writejournal.h"

#include "fixture.h"
#include "fulldisk.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const runs::RunFolder::Run kChange{QStringLiteral("Buscar y Cambiar"), QStringLiteral("STATS"), QStringLiteral("ELV"),
                                   QStringLiteral("<5"), QStringLiteral("9")};
const runs::RunFolder::Run kDeleteSelected{QStringLiteral("Eliminar Sel")};
const QString kOldRun = QStringLiteral("20000101-000001");

QStringList runsIn(const QString& appFolder)
{
    return QDir(appFolder + "/respaldo").entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

QStringList runsIn(const Fixture& fx)
{
    return runsIn(fx.path());
}

// Every name in a folder, hidden ones too.
QStringList entriesOf(const QString& folder)
{
    return QDir(platform::nativePath(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray readAt(const QString& path)
{
    QFile f(platform::nativePath(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

void writeAt(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A save as a server makes it: a new file renamed over the old one.
void serverSave(const QString& path, const QByteArray& bytes)
{
    writeAt(path + ".saving", bytes);
    if (::rename(QFile::encodeName(path + ".saving").constData(), QFile::encodeName(path).constData()) != 0)
        qFatal("cannot save %s", qPrintable(path));
}

QStringList runText(const QString& folder)
{
    return QString::fromUtf8(readAt(folder + "/run.txt")).split("\r\n", Qt::SkipEmptyParts);
}

QString utc(qint64 modifiedNs)
{
    return QDateTime::fromMSecsSinceEpoch(modifiedNs / 1000000, Qt::UTC).toString("yyyy-MM-dd hh:mm:ss") + " UTC";
}

// A program folder, and a character folder in it or on a file system of
// its own.
struct Folders {
    explicit Folders(bool otherDisk) : chars(otherDisk ? disk.path() : fx.file("charfile")), ready(!otherDisk || disk.mounted())
    {
    }
    Fixture fx;
    FullDisk disk;
    QString chars;
    bool ready;   // false where this account may not mount (tests then skip)
};

const char* const kNoMount = "this account may not mount a file system";

// The old run every retention test starts from: one file kept.
void plantOldRun(const QString& appFolder, const QString& name = kOldRun)
{
    writeAt(appFolder + "/respaldo/" + name + "/run.txt",
            "Velmora: respaldo de una corrida\r\nArchivo\tAcci\xc3\xb3n\tTama\xc3\xb1o original\tModificado\r\n"
            "x.chr\teliminado\t1\t2000-01-01 00:00:00 UTC\r\nResultado: terminada\r\n");
    writeAt(appFolder + "/respaldo/" + name + "/x.chr", "x");
}

struct TimeZone {
    explicit TimeZone(const char* zone) : m_saved(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~TimeZone()
    {
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        ::tzset();
    }
    QByteArray m_saved;
    bool m_had;
};

}  // namespace

class TestRunFolder : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        platform::faults::clear();
        platform::setJournalFolder({});   // a start-up a test made set it to its fixture
    }
    void changeKeepsTheOldBytes();
    void aRecordNoLongerTheRunsStopsIt_data();
    void aRecordNoLongerTheRunsStopsIt();
    void aFileWithASecondNameIsKeptAsACopy_data();
    void aFileWithASecondNameIsKeptAsACopy();
    void deletionMovesTheFile();
    void refusedDeletionsAreNotKept();
    void nothingKeptWithKeepZero();
    void madeOnlyWhenAFileIsTouched();
    void runsOfTheSameSecond();
    void oldRunsGo();
    void noFolderNoTouch();

    void keptCopiesKeepWhatWasThere_data();
    void keptCopiesKeepWhatWasThere();
    void interruptedRunsAreMarked_data();
    void interruptedRunsAreMarked();
    void liveAndEndedRunsAreNotMarked();
    void retentionStaysInItsFolders_data();
    void retentionStaysInItsFolders();
    void noRunFolderWithoutItsRecord_data();
    void noRunFolderWithoutItsRecord();
    void deletionRemovesOnlyTheTestedFile_data();
    void deletionRemovesOnlyTheTestedFile();
    void linkedFileKeepsTheBytesItLedTo_data();
    void linkedFileKeepsTheBytesItLedTo();
    void keepingFoldersAreNeverLinks_data();
    void keepingFoldersAreNeverLinks();
    void startUpLeavesOthersRunFolders();
    void secondStartDuringAChange_data();
    void secondStartDuringAChange();
    void killedRightAfterAnExchange();
    void longestNameIsNeverHidden_data();
    void longestNameIsNeverHidden();
    void putBackNeverOverANewerSave();
    void deletionWaitsOutTheQuietPeriod_data();
    void deletionWaitsOutTheQuietPeriod();
    void refusedByItsFolder_data();
    void refusedByItsFolder();
    void twoRunsAtOnce();
    void namesAndTimesInUtc();
    void unwrittenLineStopsTheRun_data();
    void unwrittenLineStopsTheRun();
    void runTextInUtf8();
    void pruningHoldsAFolderWithoutItsLock();
    void aLockLetGoAsItIsTakenIsNoLock();
};

void TestRunFolder::changeKeepsTheOldBytes()
{
    Fixture fx;
    fx.write("charfile/a.chr", "old bytes");
    const QString path = fx.path() + "\\charfile\\a.chr";
    const qint64 modified = platform::stamp(path).modifiedNs;
    QString folder;
    {
        runs::RunFolder run(fx.path(), kChange, 20);
        const platform::FileStamp before = platform::stamp(path);
        const std::optional<QString> keepIn = run.keepingFolder();
        QVERIFY(keepIn && !keepIn->isEmpty());
        QVERIFY(platform::writeFileAtomic(path, "new bytes", &before, *keepIn));
        QVERIFY(run.changed("a.chr", before, "new bytes"));
        folder = run.folder();
        run.end(runs::RunFolder::End::Finished);
    }
    QCOMPARE(runsIn(fx).size(), 1);
    QCOMPARE(QFileInfo(platform::nativePath(folder)).fileName(), runsIn(fx).front());
    QVERIFY(QRegularExpression("^\\d{8}-\\d{6}$").match(runsIn(fx).front()).hasMatch());
    QFile kept(platform::nativePath(folder) + "/a.chr");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old bytes"));
    const QStringList text = runText(folder);
    QVERIFY(text.contains("Comando: Buscar y Cambiar"));
    QVERIFY(text.contains(QString::fromUtf8("Secci\xc3\xb3n: STATS")));
    QVERIFY(text.contains("Clave: ELV"));
    QVERIFY(text.contains(QString::fromUtf8("Condici\xc3\xb3n: <5")));
    QVERIFY(text.contains("Valor nuevo: 9"));
    // What was written: its size and SHA-256.
    QVERIFY(text.contains("a.chr\tcambiado\t9\t" + utc(modified) + "\t9\t"
                          + QCryptographicHash::hash("new bytes", QCryptographicHash::Sha256).toHex()));
    QVERIFY(text.filter(QRegularExpression("^Inicio: ")).size() == 1);
    QVERIFY(text.filter(QRegularExpression("^Fin: ")).size() == 1);
    QCOMPARE(text.last(), "Resultado: terminada");
    QCOMPARE(entriesOf(folder), (QStringList{"a.chr", "run.txt"}));   // the lock goes with the run
}

void TestRunFolder::deletionMovesTheFile()
{
    Fixture fx;
    fx.write("charfile/a.chr", "a's bytes");
    QString folder;
    {
        runs::RunFolder run(fx.path(), kDeleteSelected, 20);
        QCOMPARE(run.remove(fx.path() + "\\charfile\\a.chr", "a.chr"), runs::RunFolder::Removal::Removed);
        folder = run.folder();
    }   // never ended: a failed run
    QVERIFY(!fx.exists("charfile/a.chr"));
    QFile kept(platform::nativePath(folder) + "/a.chr");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("a's bytes"));
    const QStringList text = runText(folder);
    QVERIFY(text.filter(QRegularExpression("^a\\.chr\teliminado\t9\t")).size() == 1);
    QVERIFY(!text.filter(QRegularExpression("^Secci")).size());
    QCOMPARE(text.last(), QString::fromUtf8("Resultado: fall\xc3\xb3"));
}

// A file that is not there to delete, or read-only, makes no run folder.
void TestRunFolder::refusedDeletionsAreNotKept()
{
    Fixture fx;
    fx.write("charfile/ro.chr", "x");
    QVERIFY(fx.makeReadOnly("charfile/ro.chr"));
    runs::RunFolder run(fx.path(), {QStringLiteral("y Eliminar")}, 20);
    QCOMPARE(run.remove(fx.path() + "\\charfile\\ro.chr", "ro.chr"), runs::RunFolder::Removal::Refused);
    QCOMPARE(platform::lastFailure(), platform::Failure::ReadOnly);
    QCOMPARE(run.remove(fx.path() + "\\charfile\\gone.chr", "gone.chr"), runs::RunFolder::Removal::Refused);
    QCOMPARE(platform::lastFailure(), platform::Failure::Missing);
    QVERIFY(fx.exists("charfile/ro.chr"));
    QCOMPARE(run.folder(), QString());
    run.end(runs::RunFolder::End::Stopped);
    QVERIFY(!fx.exists("respaldo"));
}

void TestRunFolder::nothingKeptWithKeepZero()
{
    Fixture fx;
    fx.write("charfile/a.chr", "a");
    fx.write("charfile/b.chr", "b");
    const QString a = fx.path() + "\\charfile\\a.chr";
    const platform::FileStamp tested = platform::stamp(a);
    runs::RunFolder run(fx.path(), kChange, 0);
    QCOMPARE(run.keepingFolder(), QString());
    QCOMPARE(run.remove(fx.path() + "\\charfile\\b.chr", "b.chr"), runs::RunFolder::Removal::Removed);
    // Kept or not, only the file tested is deleted: a save since stands.
    fx.write("charfile/a.new", "a, saved again");
    QVERIFY(QFile::remove(fx.file("charfile/a.chr")) && QFile::rename(fx.file("charfile/a.new"), fx.file("charfile/a.chr")));
    QCOMPARE(run.remove(a, "a.chr", &tested), runs::RunFolder::Removal::Changed);
    run.end(runs::RunFolder::End::Finished);
    QVERIFY(!fx.exists("charfile/b.chr"));
    QCOMPARE(fx.read("charfile/a.chr"), QByteArray("a, saved again"));
    QVERIFY(!fx.exists("respaldo"));
}

void TestRunFolder::madeOnlyWhenAFileIsTouched()
{
    Fixture fx;
    {
        runs::RunFolder run(fx.path(), kChange, 20);
        run.end(runs::RunFolder::End::Finished);
    }
    QVERIFY(!fx.exists("respaldo"));
}

void TestRunFolder::runsOfTheSameSecond()
{
    Fixture fx;
    fx.write("charfile/a.chr", "a");
    runs::RunFolder first(fx.path(), kChange, 20);
    runs::RunFolder second(fx.path(), kChange, 20);
    runs::RunFolder third(fx.path(), kChange, 20);
    QVERIFY(first.keepingFolder() && second.keepingFolder() && third.keepingFolder());
    const QString name = QFileInfo(platform::nativePath(first.folder())).fileName();
    QCOMPARE(QFileInfo(platform::nativePath(second.folder())).fileName(), name + "-2");
    QCOMPARE(QFileInfo(platform::nativePath(third.folder())).fileName(), name + "-3");
}

void TestRunFolder::oldRunsGo()
{
    Fixture fx;
    QStringList made;
    for (int i = 0; i < 12; ++i) {
        const QString name = QString("20250101-0000%1").arg(i, 2, 10, QLatin1Char('0'));
        fx.write("respaldo/" + name + "/run.txt", "x");
        made.append(name);
    }
    fx.write("respaldo/20250101-000000-10/run.txt", "x");   // after -2 of the same second
    fx.write("respaldo/20250101-000000-2/run.txt", "x");
    fx.write("respaldo/20240101-000000/notes.txt", "no run.txt: not a run folder");
    fx.write("respaldo/mine/run.txt", "not a run folder's name");
    fx.write("charfile/a.chr", "a");
    runs::RunFolder run(fx.path(), kChange, 5);
    QCOMPARE(run.remove(fx.path() + "\\charfile\\a.chr", "a.chr"), runs::RunFolder::Removal::Removed);
    const QString latest = QFileInfo(platform::nativePath(run.folder())).fileName();
    QCOMPARE(runsIn(fx), (QStringList{"20240101-000000", "20250101-000008", "20250101-000009", "20250101-000010",
                                      "20250101-000011", latest, "mine"}));
}

void TestRunFolder::noFolderNoTouch()
{
    Fixture fx;
    fx.write("respaldo", "a file where the folder goes");
    fx.write("charfile/a.chr", "a");
    const QString path = fx.path() + "\\charfile\\a.chr";
    runs::RunFolder run(fx.path(), kChange, 20);
    QVERIFY(!run.keepingFolder());
    QCOMPARE(run.remove(path, "a.chr"), runs::RunFolder::Removal::NotKept);
    QCOMPARE(fx.read("charfile/a.chr"), QByteArray("a"));
}

// A restore from the run folder puts back the very file: bytes, mode, time,
// owner and group, whether the file was moved, copied from another file
// system or kept as a change run wrote it.
void TestRunFolder::keptCopiesKeepWhatWasThere_data()
{
    QTest::addColumn<bool>("otherDisk");
    QTest::addColumn<bool>("change");
    QTest::newRow("deleted on the same file system") << false << false;
    QTest::newRow("deleted from another file system") << true << false;
    QTest::newRow("changed") << false << true;
}

void TestRunFolder::keptCopiesKeepWhatWasThere()
{
    QFETCH(bool, otherDisk);
    QFETCH(bool, change);
    const Folders at(otherDisk);
    if (!at.ready)
        QSKIP(kNoMount);
    const Fixture& fx = at.fx;
    const QString path = at.chars + "/a.chr";
    writeAt(path, "old bytes");
    QVERIFY(::chown(QFile::encodeName(path).constData(), 1234, 5678) == 0);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 789), Qt::UTC), QFileDevice::FileModificationTime));
    }
    const platform::FileStamp before = platform::stamp(path);
    runs::RunFolder run(fx.path(), kChange, 20);
    if (change) {
        const std::optional<QString> keepIn = run.keepingFolder();
        QVERIFY(keepIn);
        QVERIFY(platform::writeFileAtomic(path, "new bytes", &before, *keepIn));
        QVERIFY(run.changed("a.chr", before, "new bytes"));
    } else {
        QCOMPARE(run.remove(path, "a.chr", &before), runs::RunFolder::Removal::Removed);
        QVERIFY(!QFileInfo::exists(path));
    }
    const QString kept = platform::nativePath(run.folder()) + "/a.chr";
    QCOMPARE(readAt(kept), QByteArray("old bytes"));
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(kept).constData(), &st) == 0);
    QCOMPARE(uint(st.st_uid), 1234u);
    QCOMPARE(uint(st.st_gid), 5678u);
    QCOMPARE(uint(st.st_mode & 07777), 0640u);
    QCOMPARE(qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec, before.modifiedNs);
    run.end(runs::RunFolder::End::Finished);
    QCOMPARE(entriesOf(run.folder()), (QStringList{"a.chr", "run.txt"}));   // nothing half made
}

// The next start finds a run folder whose run never ended: it says so, and
// lists the file kept without a line; a copy cut off halfway is not kept.
void TestRunFolder::interruptedRunsAreMarked_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("killed once a file was moved into the run folder, before its line") << "claimed";
    QTest::newRow("killed halfway through a copy") << "copying";
}

void TestRunFolder::interruptedRunsAreMarked()
{
    QFETCH(QString, mode);
    const Folders at(mode == "copying");
    if (!at.ready)
        QSKIP(kNoMount);
    const Fixture& fx = at.fx;
    const QString& chars = at.chars;
    const QByteArray big(300000, 'c');
    writeAt(chars + "/a.chr", "a");
    writeAt(chars + "/b.chr", "bb");
    writeAt(chars + "/c.chr", big);
    QProcess probe;
    probe.start(RUN_PROBE, {fx.path(), chars, mode});
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitCode(), 137);
    QCOMPARE(runsIn(fx).size(), 1);
    const QString folder = fx.path() + "/respaldo/" + runsIn(fx).front();
    QVERIFY(runText(folder).filter("Resultado").isEmpty());

    const QStringList marked = runs::RunFolder::markInterrupted(fx.path());
    QCOMPARE(marked, QStringList{fx.path() + "\\respaldo\\" + runsIn(fx).front()});
    const QStringList text = runText(folder);
    QCOMPARE(text.last(), "Resultado: interrumpida");
    QCOMPARE(text.filter(QRegularExpression("^[ab]\\.chr\teliminado\t")).size(), 2);
    if (mode == "claimed") {
        // Killed once c.chr was moved into the run folder, before its line:
        // it is kept there, and listed so that a restore can put it back.
        QCOMPARE(entriesOf(folder), (QStringList{"a.chr", "b.chr", "c.chr", "run.txt"}));
        QCOMPARE(readAt(folder + "/c.chr"), big);
        QCOMPARE(text.filter(QRegularExpression("^c\\.chr\tguardado sin anotar\t")).size(), 1);
        QCOMPARE(platform::tidyLeftFiles(chars).putBack, QStringList());
        QCOMPARE(entriesOf(chars), QStringList());
        QCOMPARE(runs::RunFolder::markInterrupted(fx.path()), QStringList());   // once
        return;
    }
    // Killed halfway through the copy of c.chr to another disk: nothing of
    // it counts as kept, and the next start puts it back.
    QCOMPARE(entriesOf(folder), (QStringList{"a.chr", "b.chr", "run.txt"}));
    QVERIFY(text.filter("c.chr").isEmpty());
    QCOMPARE(platform::tidyLeftFiles(chars).putBack, QStringList{"c.chr"});
    QCOMPARE(readAt(chars + "/c.chr"), big);
    QCOMPARE(runs::RunFolder::markInterrupted(fx.path()), QStringList());   // once
}

void TestRunFolder::liveAndEndedRunsAreNotMarked()
{
    Fixture fx;
    plantOldRun(fx.path(), "20000101-000000");
    fx.write("respaldo/20000101-000000/run.txt", "Archivo\tAcci\xc3\xb3n\tTama\xc3\xb1o original\tModificado\r\n");
    fx.write("charfile/a.chr", "a");
    fx.write("charfile/b.chr", "b");
    runs::RunFolder live(fx.path(), kDeleteSelected, 20);
    QCOMPARE(live.remove(fx.path() + "\\charfile\\a.chr", "a.chr"), runs::RunFolder::Removal::Removed);
    {
        runs::RunFolder ended(fx.path(), kDeleteSelected, 20);
        QCOMPARE(ended.remove(fx.path() + "\\charfile\\b.chr", "b.chr"), runs::RunFolder::Removal::Removed);
        ended.end(runs::RunFolder::End::Finished);
    }
    QCOMPARE(runs::RunFolder::markInterrupted(fx.path()), QStringList{fx.path() + "\\respaldo\\20000101-000000"});
    QCOMPARE(runText(fx.file("respaldo/20000101-000000")).mid(1),
             (QStringList{"x.chr\tguardado sin anotar\t1\t" + utc(platform::stamp(fx.file("respaldo/20000101-000000/x.chr")).modifiedNs),
                          "Resultado: interrumpida"}));
    QVERIFY(runText(live.folder()).filter("Resultado").isEmpty());
    live.end(runs::RunFolder::End::Finished);
    QCOMPARE(runText(live.folder()).filter("Resultado").size(), 1);
    QCOMPARE(runText(live.folder()).filter("guardado sin anotar").size(), 0);
}

// With one run to keep, the old run goes; what was planted in respaldo
// stays whole, and nothing outside it is touched.
void TestRunFolder::retentionStaysInItsFolders_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("a link to a folder") << "link";
    QTest::newRow("a folder holding a folder") << "subfolder";
    QTest::newRow("a run.txt that is a link") << "linked run.txt";
    QTest::newRow("a link in a run folder") << "link inside";
}

void TestRunFolder::retentionStaysInItsFolders()
{
    QFETCH(QString, planted);
    Fixture fx;
    const QStringList outside{"outside/run.txt", "outside/a.chr", "outside/sub/b.chr"};
    for (const QString& name : outside)
        fx.write(name, name.toUtf8());
    const QString oldest = fx.file("respaldo/20000101-000000");
    QStringList inside;
    if (planted == "link") {
        QDir().mkpath(fx.file("respaldo"));
        QVERIFY(QFile::link(fx.file("outside"), oldest));
    } else {
        inside = {"respaldo/20000101-000000/a.chr"};
        if (planted == "subfolder")
            inside += {"respaldo/20000101-000000/run.txt", "respaldo/20000101-000000/sub/b.chr"};
        if (planted == "link inside")
            inside.append("respaldo/20000101-000000/run.txt");
        for (const QString& name : inside)
            fx.write(name, name.toUtf8());
        if (planted == "linked run.txt")
            QVERIFY(QFile::link(fx.file("outside/run.txt"), oldest + "/run.txt"));
        if (planted == "link inside")
            QVERIFY(QFile::link(fx.file("outside"), oldest + "/l"));
    }
    plantOldRun(fx.path());
    fx.write("charfile/a.chr", "a");
    runs::RunFolder run(fx.path(), kDeleteSelected, 1);
    QCOMPARE(run.remove(fx.path() + "\\charfile\\a.chr", "a.chr"), runs::RunFolder::Removal::Removed);
    run.end(runs::RunFolder::End::Finished);

    QCOMPARE(runsIn(fx), (QStringList{"20000101-000000", QFileInfo(platform::nativePath(run.folder())).fileName()}));
    for (const QString& name : outside + inside)
        QCOMPARE(fx.read(name), name.toUtf8());
    QVERIFY(QFileInfo(oldest).isSymLink() == (planted == "link"));
}

// A run that could not write its run.txt has no run folder, and pushes no
// older run out.
void TestRunFolder::noRunFolderWithoutItsRecord_data()
{
    QTest::addColumn<bool>("change");
    QTest::newRow("deletion") << false;
    QTest::newRow("change") << true;
}

void TestRunFolder::noRunFolderWithoutItsRecord()
{
    QFETCH(bool, change);
    FullDisk disk;
    if (!disk.mounted())
        QSKIP(kNoMount);
    plantOldRun(disk.path());
    writeAt(disk.path() + "/charfile/a.chr", "a");
    disk.fill();
    const QString path = disk.path() + "/charfile/a.chr";
    {
        runs::RunFolder run(disk.path(), kChange, 1);
        if (change)
            QVERIFY(!run.keepingFolder());
        else
            QCOMPARE(run.remove(path, "a.chr"), runs::RunFolder::Removal::NotKept);
        QCOMPARE(platform::lastFailure(), platform::Failure::DiskFull);
        QCOMPARE(files::notKeptReason(), QString::fromUtf8("no se pudo guardar su copia en respaldo (el disco est\xc3\xa1 lleno)"));
        QCOMPARE(run.folder(), QString());
    }
    QCOMPARE(runsIn(disk.path()), QStringList{kOldRun});
    QCOMPARE(entriesOf(disk.path() + "/respaldo/" + kOldRun), (QStringList{"run.txt", "x.chr"}));
    QCOMPARE(readAt(path), QByteArray("a"));
}

// A save that lands between a file's test and its deletion is never
// deleted: it stays at the path, and a file kept is the file tested. With
// or without a run folder, on one disk or two.
void TestRunFolder::deletionRemovesOnlyTheTestedFile_data()
{
    QTest::addColumn<bool>("otherDisk");
    QTest::addColumn<int>("keep");
    QTest::addColumn<QString>("saved");   // none, before the look, right before the claim, right after it
    QTest::addColumn<int>("removal");
    QTest::addColumn<QByteArray>("atPath");
    QTest::addColumn<QByteArray>("kept");
    const int removed = int(runs::RunFolder::Removal::Removed);
    const int changed = int(runs::RunFolder::Removal::Changed);
    for (const bool otherDisk : {false, true}) {
        for (const int keep : {20, 0}) {
            const QByteArray where = QByteArray(otherDisk ? "other disk" : "one disk") + (keep ? "" : ", nothing kept");
            const QByteArray kept = keep ? QByteArray("tested") : QByteArray();
            QTest::newRow(where + ", no save") << otherDisk << keep << "none" << removed << QByteArray() << kept;
            QTest::newRow(where + ", a save before the look")
                << otherDisk << keep << "before" << changed << QByteArray("save") << QByteArray();
            QTest::newRow(where + ", a save right before the claim")
                << otherDisk << keep << "claim" << changed << QByteArray("save") << QByteArray();
            QTest::newRow(where + ", a save once claimed") << otherDisk << keep << "claimed" << removed
                                                           << QByteArray("save") << kept;
        }
    }
}

void TestRunFolder::deletionRemovesOnlyTheTestedFile()
{
    QFETCH(bool, otherDisk);
    QFETCH(int, keep);
    QFETCH(QString, saved);
    QFETCH(int, removal);
    QFETCH(QByteArray, atPath);
    QFETCH(QByteArray, kept);
    const Folders at(otherDisk);
    if (!at.ready)
        QSKIP(kNoMount);
    const Fixture& fx = at.fx;
    const QString path = at.chars + "/a.chr";
    writeAt(path, "tested");
    const platform::FileStamp tested = platform::stamp(path);
    if (saved == "before")
        serverSave(path, "save");
    FaultsCleared faults;
    int saves = 0;
    platform::faults::setBeforeReplace([&](const QString&) {
        if (saved == "claim" && saves++ == 0)
            serverSave(path, "save");
    });
    platform::faults::setAfterExchange([&](const QString&) {
        if (saved == "claimed" && saves++ == 0)
            serverSave(path, "save");
    });

    runs::RunFolder run(fx.path(), kDeleteSelected, keep);
    QCOMPARE(int(run.remove(path, "a.chr", &tested)), removal);
    QCOMPARE(saves, saved == "claim" || saved == "claimed" ? 1 : 0);
    QCOMPARE(readAt(path), atPath.isNull() ? QByteArray("<none>") : atPath);
    // Nothing is left beside the file, and nothing is set aside.
    QCOMPARE(QDir(at.chars).entryList(QDir::Files | QDir::Hidden), atPath.isNull() ? QStringList() : QStringList{"a.chr"});
    run.end(runs::RunFolder::End::Finished);
    if (kept.isNull()) {
        QCOMPARE(runsIn(fx), QStringList());   // kept nothing: no run folder
        return;
    }
    const QStringList text = runText(run.folder());
    QCOMPARE(readAt(run.folder() + "/a.chr"), kept);
    QCOMPARE(text.filter(QRegularExpression("^a\\.chr\teliminado\t")).size(), 1);
}

// Another copy of the program starting in the middle of a change: right
// after the exchange, the old bytes are a live writer's and stay; as the new
// file is made, before it is held, the writer makes another. The change is
// made and kept either way.
void TestRunFolder::secondStartDuringAChange_data()
{
    QTest::addColumn<bool>("asNewIsMade");
    QTest::newRow("right after the exchange") << false;
    QTest::newRow("as the new file is made") << true;
}

void TestRunFolder::secondStartDuringAChange()
{
    QFETCH(bool, asNewIsMade);
    Fixture fx;
    fx.standard({{"a.chr", "old bytes"}});
    const QString path = fx.path() + "\\charfile\\a.chr";
    const platform::FileStamp before = platform::stamp(path);
    FaultsCleared faults;
    int starts = 0;
    const auto start = [&](const QString&) {
        if (starts++ > 0)
            return;
        runs::recoverWrites(fx.path(), fx.path() + "\\charfile\\", fx.file("velmora.ini"));
        runs::tidyAfterCutOff(fx.path());
    };
    if (asNewIsMade)
        platform::faults::setBeforeLockingNew(start);
    else
        platform::faults::setAfterExchange(start);
    runs::RunFolder run(fx.path(), kChange, 20);
    const std::optional<QString> keepIn = run.keepingFolder();
    QVERIFY(keepIn);
    QVERIFY(platform::writeFileAtomic(path, "new bytes", &before, *keepIn));
    QVERIFY(run.changed("a.chr", before, "new bytes"));
    run.end(runs::RunFolder::End::Finished);
    QCOMPARE(starts, asNewIsMade ? 2 : 1);   // the new file taken was made again
    QCOMPARE(fx.read("charfile/a.chr"), QByteArray("new bytes"));
    QCOMPARE(readAt(run.folder() + "/a.chr"), QByteArray("old bytes"));
    QCOMPARE(entriesOf(fx.file("charfile")), QStringList{"a.chr"});
}

// A name too long to be told beside the file is never claimed beside it:
// its deletion goes straight into the run's folder, or is refused where
// nothing is kept, and a change goes into the file itself.
void TestRunFolder::longestNameIsNeverHidden_data()
{
    QTest::addColumn<int>("keep");
    QTest::addColumn<runs::RunFolder::Removal>("removal");
    QTest::newRow("kept") << 20 << runs::RunFolder::Removal::Removed;
    QTest::newRow("nothing kept") << 0 << runs::RunFolder::Removal::Refused;
}

void TestRunFolder::longestNameIsNeverHidden()
{
    QFETCH(int, keep);
    QFETCH(runs::RunFolder::Removal, removal);
    Fixture fx;
    const QString name = QString(240, QLatin1Char('l')) + ".chr";
    fx.write("charfile/" + name, "old bytes");
    const QString path = fx.path() + "\\charfile\\" + name;
    {
        runs::RunFolder run(fx.path(), kDeleteSelected, keep);
        QCOMPARE(run.remove(path, name), removal);
        if (removal == runs::RunFolder::Removal::Removed)
            QCOMPARE(readAt(run.folder() + "/" + name), QByteArray("old bytes"));
        run.end(runs::RunFolder::End::Finished);
    }
    QCOMPARE(entriesOf(fx.file("charfile")), removal == runs::RunFolder::Removal::Removed ? QStringList() : QStringList{name});
    fx.write("charfile/" + name, "old bytes");
    const platform::FileStamp before = platform::stamp(path);
    QVERIFY(platform::writeFileAtomic(path, "new bytes", &before));
    QCOMPARE(fx.read("charfile/" + name), QByteArray("new bytes"));
    QCOMPARE(entriesOf(fx.file("charfile")), QStringList{name});
}

// Killed right after the exchange: the file holds the new bytes, and the
// next start finds the old ones in the run folder with a line that says so.
void TestRunFolder::killedRightAfterAnExchange()
{
    Fixture fx;
    const QString chars = fx.file("charfile");
    for (const char* name : {"a.chr", "b.chr", "c.chr"})
        writeAt(chars + "/" + name, QByteArray("old ") + name);
    QProcess probe;
    probe.start(RUN_PROBE, {fx.path(), chars, "exchanged"});
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitCode(), 137);
    QCOMPARE(readAt(chars + "/c.chr"), QByteArray("new c.chr"));

    const runs::WriteRepairs repairs = runs::recoverWrites(fx.path(), chars, fx.file("velmora.ini"));
    QCOMPARE(repairs.recovery.leftAside, QStringList());   // the run folder has them
    QCOMPARE(runs::tidyAfterCutOff(fx.path()).size(), 1);
    QCOMPARE(entriesOf(chars), (QStringList{"a.chr", "b.chr", "c.chr"}));
    const QString folder = fx.path() + "/respaldo/" + runsIn(fx).front();
    QCOMPARE(readAt(folder + "/c.chr"), QByteArray("old c.chr"));
    QCOMPARE(runText(folder).filter(QRegularExpression("^c\\.chr\tguardado sin anotar\t9\t")).size(), 1);
}

// While a change settles, the server writes into the old file it had open
// and then renames a newer save in: the newest save holds the path, the
// older one is set aside, and nothing is kept for a change not made.
void TestRunFolder::putBackNeverOverANewerSave()
{
    Fixture fx;
    fx.standard({{"a.chr", "old bytes"}});
    const QString path = fx.file("charfile/a.chr");
    const platform::FileStamp before = platform::stamp(path);
    QFile open(path);
    QVERIFY(open.open(QIODevice::ReadWrite));
    FaultsCleared faults;
    platform::faults::setAfterExchange([&](const QString&) {
        open.seek(0);
        open.write("written in place");
        open.flush();
        serverSave(path, "newest save");
    });
    runs::RunFolder run(fx.path(), kChange, 20);
    const std::optional<QString> keepIn = run.keepingFolder();
    QVERIFY(keepIn);
    QVERIFY(!platform::writeFileAtomic(path, "ours", &before, *keepIn));
    QCOMPARE(platform::lastFailure(), platform::Failure::Changed);
    QCOMPARE(readAt(path), QByteArray("newest save"));
    const QStringList aside = QDir(fx.file("charfile")).entryList({"a.chr.guardado-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readAt(fx.file("charfile/" + aside.front())), QByteArray("written in place"));
    QCOMPARE(readAt(run.folder() + "/a.chr"), QByteArray("<none>"));
    QCOMPARE(entriesOf(fx.file("charfile")), (QStringList{"a.chr", aside.front()}));
}

// A file saved moments ago is not deleted yet, however the deletion came
// to it: by a run's test or by name.
void TestRunFolder::deletionWaitsOutTheQuietPeriod_data()
{
    QTest::addColumn<bool>("byName");
    QTest::addColumn<int>("keep");
    QTest::newRow("tested, kept") << false << 20;
    QTest::newRow("tested, nothing kept") << false << 0;
    QTest::newRow("by name, kept") << true << 20;
    QTest::newRow("by name, nothing kept") << true << 0;
}

void TestRunFolder::deletionWaitsOutTheQuietPeriod()
{
    QFETCH(bool, byName);
    QFETCH(int, keep);
    Fixture fx;
    fx.standard();
    fx.write("charfile/a.chr", "being saved", Fixture::Saved::JustNow);
    const QString path = fx.file("charfile/a.chr");
    const platform::FileStamp tested = platform::stamp(path);
    platform::setQuietPeriod(60000);
    runs::RunFolder run(fx.path(), kDeleteSelected, keep);
    const runs::RunFolder::Removal removal = run.remove(path, "a.chr", byName ? nullptr : &tested);
    platform::setQuietPeriod(0);
    QCOMPARE(removal, runs::RunFolder::Removal::Busy);
    QCOMPARE(readAt(path), QByteArray("being saved"));
    QCOMPARE(run.remove(path, "a.chr", byName ? nullptr : &tested), runs::RunFolder::Removal::Removed);
}

// Deleting a character file that is a link to a file of its own folder
// removes the link; the run folder keeps a copy of the file it led to,
// which stays. A link to a file elsewhere is never followed: refused, and
// nothing of what it leads to is read or kept.
void TestRunFolder::linkedFileKeepsTheBytesItLedTo_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a file of the same folder") << "real.chr" << true;
    QTest::newRow("a file of another folder") << "../elsewhere/real.chr" << false;
}

void TestRunFolder::linkedFileKeepsTheBytesItLedTo()
{
    QFETCH(QString, target);
    QFETCH(bool, removed);
    Fixture fx;
    fx.write("elsewhere/real.chr", "real bytes");
    fx.write("charfile/real.chr", "real bytes");
    QVERIFY(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(fx.file("charfile/a.chr")).constData()) == 0);
    const QString path = fx.path() + "\\charfile\\a.chr";
    const platform::FileStamp tested = platform::stamp(path);
    runs::RunFolder run(fx.path(), kDeleteSelected, 20);
    QCOMPARE(run.remove(path, "a.chr", &tested), removed ? runs::RunFolder::Removal::Removed : runs::RunFolder::Removal::Refused);
    QCOMPARE(QFileInfo(fx.file("charfile/a.chr")).isSymLink(), !removed);
    QCOMPARE(fx.read("elsewhere/real.chr"), QByteArray("real bytes"));
    QCOMPARE(fx.read("charfile/real.chr"), QByteArray("real bytes"));
    QCOMPARE(entriesOf(fx.file("charfile")), removed ? QStringList{"real.chr"} : (QStringList{"a.chr", "real.chr"}));
    run.end(runs::RunFolder::End::Finished);
    if (!removed) {
        QCOMPARE(platform::lastFailure(), platform::Failure::Outside);
        QCOMPARE(runsIn(fx), QStringList());
        return;
    }
    const QFileInfo kept(platform::nativePath(run.folder()) + "/a.chr");
    QVERIFY(kept.isFile() && !kept.isSymLink());
    QCOMPARE(readAt(kept.filePath()), QByteArray("real bytes"));
    QVERIFY(runText(run.folder()).contains("a.chr\teliminado\t10\t" + utc(tested.modifiedNs)));
}

// respaldo and its run folders are the program's own: never reached through
// a link, made with fixed modes whatever the umask.
void TestRunFolder::keepingFoldersAreNeverLinks_data()
{
    QTest::addColumn<bool>("linked");
    QTest::addColumn<int>("umask");
    QTest::newRow("umask 0") << false << 0;
    QTest::newRow("umask 077") << false << 077;
    QTest::newRow("respaldo a link") << true << 022;
}

void TestRunFolder::keepingFoldersAreNeverLinks()
{
    QFETCH(bool, linked);
    QFETCH(int, umask);
    Fixture fx;
    fx.write("charfile/a.chr", "a");
    QDir().mkpath(fx.file("elsewhere"));
    if (linked)
        QVERIFY(QFile::link(fx.file("elsewhere"), fx.file("respaldo")));
    const mode_t before = ::umask(mode_t(umask));
    runs::RunFolder run(fx.path(), kDeleteSelected, 20);
    const runs::RunFolder::Removal removal = run.remove(fx.path() + "\\charfile\\a.chr", "a.chr");
    ::umask(before);
    run.end(runs::RunFolder::End::Finished);
    QCOMPARE(entriesOf(fx.file("elsewhere")), QStringList());
    if (linked) {
        QCOMPARE(removal, runs::RunFolder::Removal::NotKept);
        QCOMPARE(fx.read("charfile/a.chr"), QByteArray("a"));
        return;
    }
    QCOMPARE(removal, runs::RunFolder::Removal::Removed);
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(fx.file("respaldo")).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0755));
    QVERIFY(::stat(QFile::encodeName(platform::nativePath(run.folder())).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0755));
}

// Start-up marks only its own account's cut-off runs: another's run.txt is
// never written to.
void TestRunFolder::startUpLeavesOthersRunFolders()
{
    if (::geteuid() != 0)
        QSKIP("only an administrator may give a folder to another account");
    Fixture fx;
    const QString folder = fx.file("respaldo/20260101-000000");
    const QByteArray record = "Velmora: respaldo de una corrida\r\nArchivo\tAcci\xc3\xb3n\r\n";
    writeAt(folder + "/run.txt", record);
    writeAt(folder + "/a.chr", "kept");
    for (const QString& path : {folder, folder + "/run.txt", folder + "/a.chr"})
        QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
    QCOMPARE(runs::RunFolder::markInterrupted(fx.path()), QStringList());
    QCOMPARE(readAt(folder + "/run.txt"), record);
}

// A folder that refuses the deletion: the file stays, the reason is the
// deletion's, and no copy is left for it.
void TestRunFolder::refusedByItsFolder_data()
{
    QTest::addColumn<bool>("readOnlyDisk");
    QTest::addColumn<QString>("reason");
    QTest::newRow("immutable folder") << false << "no hay permiso para eliminarlo";
    QTest::newRow("read-only file system") << true << "es de solo lectura";
}

void TestRunFolder::refusedByItsFolder()
{
    QFETCH(bool, readOnlyDisk);
    QFETCH(QString, reason);
    const Folders at(readOnlyDisk);
    if (!at.ready)
        QSKIP(kNoMount);
    const Fixture& fx = at.fx;
    const QString& chars = at.chars;
    writeAt(chars + "/a.chr", "a");
    std::optional<ImmutableFolder> immutable;
    if (readOnlyDisk)
        QVERIFY(at.disk.makeReadOnly());
    else if (!immutable.emplace(chars).set())
        QSKIP("this file system takes no immutable folders");
    const platform::FileStamp tested = platform::stamp(chars + "/a.chr");
    {
        runs::RunFolder run(fx.path(), kDeleteSelected, 20);
        QCOMPARE(run.remove(chars + "/a.chr", "a.chr", &tested), runs::RunFolder::Removal::Refused);
        QCOMPARE(files::failureReason(platform::lastFailure(), files::Action::Delete), reason);
        if (!run.folder().isEmpty())
            QCOMPARE(entriesOf(run.folder()), (QStringList{".velmora-lock", "run.txt"}));
    }
    QCOMPARE(readAt(chars + "/a.chr"), QByteArray("a"));
    QCOMPARE(runsIn(fx), QStringList());
}

// Each run holds its folder: with one run to keep, two at once keep both.
void TestRunFolder::twoRunsAtOnce()
{
    Fixture fx;
    plantOldRun(fx.path());
    for (const char* name : {"a.chr", "b.chr", "c.chr"})
        fx.write(QString("charfile/") + name, name);
    const auto path = [&](const QString& name) { return fx.path() + "\\charfile\\" + name; };
    runs::RunFolder first(fx.path(), kDeleteSelected, 1);
    runs::RunFolder second(fx.path(), kDeleteSelected, 1);
    QCOMPARE(first.remove(path("a.chr"), "a.chr"), runs::RunFolder::Removal::Removed);
    QCOMPARE(second.remove(path("b.chr"), "b.chr"), runs::RunFolder::Removal::Removed);
    QCOMPARE(first.remove(path("c.chr"), "c.chr"), runs::RunFolder::Removal::Removed);
    second.end(runs::RunFolder::End::Finished);
    first.end(runs::RunFolder::End::Finished);
    const QString firstName = QFileInfo(platform::nativePath(first.folder())).fileName();
    const QString secondName = QFileInfo(platform::nativePath(second.folder())).fileName();
    QCOMPARE(runsIn(fx), (QStringList{firstName, secondName}));
    QCOMPARE(entriesOf(first.folder()), (QStringList{"a.chr", "c.chr", "run.txt"}));
    QCOMPARE(entriesOf(second.folder()), (QStringList{"b.chr", "run.txt"}));
}

// Folder names and run.txt's times are in UTC, whatever the local zone.
void TestRunFolder::namesAndTimesInUtc()
{
    const TimeZone zone("<-05>5");   // five hours behind UTC, no summer time
    Fixture fx;
    fx.write("charfile/a.chr", "a");
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1000);
    runs::RunFolder run(fx.path(), kDeleteSelected, 20);
    QCOMPARE(run.remove(fx.path() + "\\charfile\\a.chr", "a.chr"), runs::RunFolder::Removal::Removed);
    run.end(runs::RunFolder::End::Finished);
    const QDateTime after = QDateTime::currentDateTimeUtc();
    const QDateTime named = QDateTime::fromString(QFileInfo(platform::nativePath(run.folder())).fileName(), "yyyyMMdd-hhmmss");
    QVERIFY(named.isValid());
    QDateTime namedUtc = named;
    namedUtc.setTimeSpec(Qt::UTC);
    QVERIFY2(namedUtc >= before && namedUtc <= after, qPrintable(named.toString()));
    const QStringList text = runText(run.folder());
    for (const QString& heading : {QStringLiteral("Inicio: "), QStringLiteral("Fin: ")}) {
        const QStringList lines = text.filter(QRegularExpression("^" + heading));
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.front().endsWith(" UTC"));
        QDateTime said = QDateTime::fromString(lines.front().mid(heading.size()).chopped(4), "yyyy-MM-dd hh:mm:ss");
        said.setTimeSpec(Qt::UTC);
        QVERIFY2(said >= before && said <= after, qPrintable(lines.front()));
    }
}

// A line run.txt cannot take ends the run: nothing more is changed or
// deleted, and run.txt holds no part of that line.
void TestRunFolder::unwrittenLineStopsTheRun_data()
{
    noRunFolderWithoutItsRecord_data();
}

void TestRunFolder::unwrittenLineStopsTheRun()
{
    QFETCH(bool, change);
    Fixture fx;
    for (const char* name : {"a.chr", "b.chr", "c.chr"})
        fx.write(QString("charfile/") + name, name);
    const auto path = [&](const QString& name) { return fx.path() + "\\charfile\\" + name; };
    FaultsCleared faults;
    runs::RunFolder run(fx.path(), change ? kChange : kDeleteSelected, 20);
    QCOMPARE(run.remove(path("a.chr"), "a.chr"), runs::RunFolder::Removal::Removed);
    const QByteArray record = readAt(run.folder() + "/run.txt");
    if (change) {
        const platform::FileStamp before = platform::stamp(path("b.chr"));
        QVERIFY(platform::writeFileAtomic(path("b.chr"), "new", &before, *run.keepingFolder()));
        platform::faults::setWriteLimit(10);
        QVERIFY(!run.changed("b.chr", before, "new"));
        QVERIFY(!run.keepingFolder());
    } else {
        // b.chr went into the folder, its line did not: the run stops there.
        platform::faults::setWriteLimit(10);
        // Deleted and kept, but not noted: the run stops with it.
        QCOMPARE(run.remove(path("b.chr"), "b.chr"), runs::RunFolder::Removal::NotNoted);
        QCOMPARE(run.remove(path("c.chr"), "c.chr"), runs::RunFolder::Removal::NotKept);
    }
    QCOMPARE(platform::lastFailure(), platform::Failure::DiskFull);
    QCOMPARE(fx.read("charfile/c.chr"), QByteArray("c.chr"));
    platform::faults::clear();
    QCOMPARE(run.remove(path("c.chr"), "c.chr"), runs::RunFolder::Removal::NotKept);   // for good
    run.end(runs::RunFolder::End::Finished);
    QCOMPARE(readAt(run.folder() + "/run.txt"), record);
    QCOMPARE(fx.read("charfile/c.chr"), QByteArray("c.chr"));
}

// run.txt is UTF-8 without a byte-order mark, with a name's own bytes
// escaped where they are not UTF-8; the kept file keeps its name's bytes.
void TestRunFolder::runTextInUtf8()
{
    Fixture fx;
    const QByteArray legacyName = "\xd1" "and\xfa.chr";   // Windows-1252
    QDir().mkpath(fx.file("charfile"));
    const QByteArray onDisk = QFile::encodeName(fx.file("charfile")) + "/" + legacyName;
    const int fd = ::open(onDisk.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0 && ::write(fd, "n", 1) == 1);
    ::close(fd);
    const QString shown = QString::fromUtf8("\xc3\x91" "and\xc3\xba.chr");
    QByteArray kept;   // a name no QString path gives: the fixture could not remove it
    const auto removeKept = qScopeGuard([&] {
        if (!kept.isEmpty())
            ::unlink(kept.constData());
    });
    runs::RunFolder run(fx.path(), {QStringLiteral("Buscar y Eliminar"), QString::fromUtf8("Secci\xc3\xb3n"), "ELV", "<5", {}}, 20);
    QCOMPARE(run.remove(fx.path() + "\\charfile\\" + shown, shown), runs::RunFolder::Removal::Removed);
    run.end(runs::RunFolder::End::Finished);
    kept = QFile::encodeName(platform::nativePath(run.folder())) + "/" + legacyName;
    QVERIFY(::access(kept.constData(), F_OK) == 0);
    const QByteArray text = readAt(run.folder() + "/run.txt");
    QVERIFY(!text.startsWith("\xef\xbb\xbf"));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(text);
    QVERIFY(!utf8.hasError());
    QVERIFY(decoded.contains("\\xD1and\\xFA.chr\teliminado\t1\t"));
    QVERIFY(decoded.contains(QString::fromUtf8("Secci\xc3\xb3n: Secci\xc3\xb3n")));
    QVERIFY(decoded.contains(QString::fromUtf8("Archivo\tAcci\xc3\xb3n\tTama\xc3\xb1o original\tModificado\t"
                                               "Tama\xc3\xb1o escrito\tSHA-256 escrito\r\n")));
}

// An old run folder without its lock file is held while it is emptied: a
// restore of it that comes in meanwhile is refused, never left holding a
// folder whose files go.
void TestRunFolder::pruningHoldsAFolderWithoutItsLock()
{
    Fixture fx;
    fx.write("charfile/a.chr", "a");
    plantOldRun(fx.path());
    FaultsCleared faults;
    std::optional<runs::RunRestore> restore;
    std::optional<runs::RunRestore::Start> started;
    platform::faults::setBeforeEmptying([&](const QString&) {
        restore.emplace(fx.path(), fx.path() + "\\charfile", kOldRun, runs::RunRestore::Options{});
        started = restore->open();
    });
    runs::RunFolder run(fx.path(), kDeleteSelected, 1);
    QCOMPARE(run.remove(fx.path() + "\\charfile\\a.chr", "a.chr"), runs::RunFolder::Removal::Removed);
    run.end(runs::RunFolder::End::Finished);
    QCOMPARE(started, std::optional<runs::RunRestore::Start>(runs::RunRestore::Start::InUse));
    QCOMPARE(runsIn(fx), QStringList{QFileInfo(platform::nativePath(run.folder())).fileName()});
}

// The holder of a run folder lets go of it (its lock file removed, then
// closed) just as another opens that file to lock it: the other's lock on
// the removed file is no lock, so two never hold one folder at once.
void TestRunFolder::aLockLetGoAsItIsTakenIsNoLock()
{
    Fixture fx;
    QVERIFY(QDir().mkpath(fx.file("respaldo/20000101-000000")));
    const QString root = fx.path() + "\\respaldo";
    const QString run = QStringLiteral("20000101-000000");
    platform::KeptFolder holder;
    platform::KeptFolder taker;
    platform::KeptFolder third;
    QVERIFY(holder.open(root, run) && holder.lock());
    QVERIFY(taker.open(root, run) && third.open(root, run));
    FaultsCleared faults;
    bool letGo = false;
    platform::faults::setBeforeLockingNew([&](const QString& name) {
        if (name == QLatin1String(".velmora-lock") && !std::exchange(letGo, true))
            holder.unlock();
    });
    QVERIFY(taker.lock());
    QVERIFY(letGo);
    QVERIFY(!third.lock());
    QCOMPARE(platform::lastFailure(), platform::Failure::InUse);
    taker.unlock();
    QVERIFY(third.lock());
}

// run.txt moved away, replaced by another file, or written by another
// process while the run goes: its next line is not written anywhere else,
// and the run must stop.
void TestRunFolder::aRecordNoLongerTheRunsStopsIt_data()
{
    QTest::addColumn<QString>("done");
    QTest::newRow("moved away") << "moved";
    QTest::newRow("replaced by a copy") << "replaced";
    QTest::newRow("written by another") << "written";
    QTest::newRow("overwritten in place, as long as it was") << "overwritten";
}

void TestRunFolder::aRecordNoLongerTheRunsStopsIt()
{
    QFETCH(QString, done);
    Fixture fx;
    fx.standard({{"a.chr", "a"}, {"b.chr", "b"}});
    runs::RunFolder run(fx.path(), kDeleteSelected, 20);
    QCOMPARE(run.remove(fx.file("charfile/a.chr"), "a.chr"), runs::RunFolder::Removal::Removed);
    const QString record = platform::nativePath(run.folder()) + "/run.txt";
    if (done == "moved") {
        QVERIFY(QFile::rename(record, fx.file("elsewhere.txt")));
    } else if (done == "replaced") {
        QVERIFY(QFile::copy(record, record + ".copy"));
        QVERIFY(::rename(QFile::encodeName(record + ".copy").constData(), QFile::encodeName(record).constData()) == 0);
    } else if (done == "written") {
        QFile other(record);
        QVERIFY(other.open(QIODevice::Append));
        other.write("x\r\n");
    } else {
        // Past the file system's clock tick, so that its time tells the write.
        QThread::msleep(20);
        QFile other(record);
        QVERIFY(other.open(QIODevice::ReadWrite));
        other.write("X");
    }
    QCOMPARE(run.remove(fx.file("charfile/b.chr"), "b.chr"), runs::RunFolder::Removal::NotNoted);
    QCOMPARE(readAt(run.folder() + "/b.chr"), QByteArray("b"));   // kept all the same
    QVERIFY(!readAt(record).contains("b.chr"));
    QVERIFY(!readAt(fx.file("elsewhere.txt")).contains("b.chr"));
}

// A character file with a second name in its folder: what the run keeps of
// it is a copy, which a save written through the other name leaves as it was.
void TestRunFolder::aFileWithASecondNameIsKeptAsACopy_data()
{
    QTest::addColumn<bool>("deletion");
    QTest::newRow("deleted") << true;
    QTest::newRow("changed") << false;
}

void TestRunFolder::aFileWithASecondNameIsKeptAsACopy()
{
    QFETCH(bool, deletion);
    Fixture fx;
    fx.standard({{"a.chr", "old bytes"}});
    const QString path = fx.file("charfile/a.chr");
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(fx.file("charfile/b.chr")).constData()) == 0);
    const platform::FileStamp before = platform::stamp(path);
    runs::RunFolder run(fx.path(), deletion ? kDeleteSelected : kChange, 20);
    if (deletion) {
        QCOMPARE(run.remove(path, "a.chr", &before), runs::RunFolder::Removal::Removed);
    } else {
        const std::optional<QString> keepIn = run.keepingFolder();
        QVERIFY(keepIn);
        QVERIFY(platform::writeFileAtomic(path, "new bytes", &before, *keepIn));
        QVERIFY(run.changed("a.chr", before, "new bytes"));
    }
    // The server saves b.chr in place.
    QFile other(fx.file("charfile/b.chr"));
    QVERIFY(other.open(QIODevice::ReadWrite));
    other.write("SAVED BY B");
    other.close();
    QCOMPARE(readAt(run.folder() + "/a.chr"), QByteArray("old bytes"));
    QCOMPARE(readAt(path), deletion ? QByteArray("<none>") : QByteArray("new bytes"));
}

QTEST_GUILESS_MAIN(TestRunFolder)
#include "test_runfolder.moc"
