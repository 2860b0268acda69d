// What start-up does with the record a write into a file leaves when it is
// cut off: it puts back only a torn write of this account's own, onto the
// very file written, in a folder it was given; anything else is left alone
// and named. And what a failed flush or a second copy of the program do to
// a write going on.
#include "platform/atomicwrite.h"
#include "platform/faults.h"
#include "platform/fsys.h"
#include "platform/leftfiles.h"
#include "platform/writejournal.h"

#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint kOtherId = 65534;
const QByteArray kOld = QByteArray("[INIT]\r\n") + QByteArray(300000, 'o');
constexpr qint64 kNewSize = 200000;

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QStringList records(const QString& folder)
{
    return QDir(folder).entryList({".velmora-keep-*"}, QDir::Files | QDir::Hidden | QDir::System);
}

bool giveAway(const QString& path)
{
    return ::geteuid() == 0 && ::chown(QFile::encodeName(path).constData(), kOtherId, kOtherId) == 0;
}

// A write into charfile/a.chr cut off halfway by a kill, as a second
// program: the record it leaves in the fixture's folder.
bool cutOffWrite(const Fixture& fx)
{
    const QString target = QFileInfo(fx.file("charfile/a.chr")).canonicalFilePath();
    struct stat st {};
    if (::stat(QFile::encodeName(target).constData(), &st) != 0)
        return false;
    const QByteArray identity = QByteArray::number(quint64(st.st_dev)) + ' ' + QByteArray::number(quint64(st.st_ino))
        + ' ' + QByteArray::number(kOld.size()) + ' ' + QByteArray::number(kNewSize) + '\n';
    const qint64 record = qint64(qstrlen("VELMORA-KEEP 2\n")) + QFile::encodeName(target).size() + 1 + identity.size()
        + kOld.size() + kNewSize;
    QProcess probe;
    probe.start(WRITE_PROBE, {fx.path(), target, QString::number(kNewSize), QString::number(record + kNewSize / 2)});
    return probe.waitForFinished(30000) && probe.exitCode() == 137 && records(fx.path()).size() == 1;
}

// charfile/a.chr as another account's, which this one may not give a new
// file to: a write goes into the file itself, its record in the fixture.
bool writtenIntoItself(const Fixture& fx)
{
    fx.write("charfile/a.chr", "[INIT]\r\nGLD=1\r\n");
    if (!giveAway(fx.file("charfile/a.chr")))
        return false;
    platform::setJournalFolder(fx.path());
    platform::faults::setOwnerChangeRefused(true);
    return true;
}

}  // namespace

class TestWriteJournal : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        platform::faults::clear();
        platform::setJournalFolder({});
    }
    void recordsActedOn_data();
    void recordsActedOn();
    void failedFlushPutsTheOldBytesBack_data();
    void failedFlushPutsTheOldBytesBack();
    void aSecondCopyLeavesAWriteGoingOn();
    void leftTemporaries_data();
    void leftTemporaries();
};

void TestWriteJournal::recordsActedOn_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("outcome");   // restored, aside, ignored
    QTest::newRow("torn write, nothing since") << "" << "restored";
    QTest::newRow("server saved into the file since") << "save in place" << "aside";
    QTest::newRow("server saved a new file since") << "save by rename" << "aside";
    QTest::newRow("record of another account") << "record owner" << "ignored";
    QTest::newRow("record others may write") << "record mode" << "ignored";
    QTest::newRow("record naming a file outside") << "record target" << "ignored";
    QTest::newRow("record is a link") << "record link" << "ignored";
}

// The kill happened; then someone changed the file or the record; then the
// program starts again.
void TestWriteJournal::recordsActedOn()
{
    QFETCH(QString, change);
    QFETCH(QString, outcome);
    Fixture fx;
    fx.write("charfile/a.chr", kOld);
    fx.write("elsewhere/secret.txt", "root's own");
    if (!giveAway(fx.file("charfile/a.chr")))
        QSKIP("only an administrator may give a file to another account");
    QVERIFY(cutOffWrite(fx));
    const QString record = fx.file(records(fx.path()).front());
    const QByteArray torn = fx.read("charfile/a.chr");
    QVERIFY(torn != kOld);

    QByteArray expected = outcome == "restored" ? kOld : torn;
    if (change == "save in place") {
        QFile file(fx.file("charfile/a.chr"));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        file.write("[INIT]\r\nserver=saved\r\n");
        expected = "[INIT]\r\nserver=saved\r\n";
    } else if (change == "save by rename") {
        fx.write("charfile/a.new", "[INIT]\r\nserver=renamed\r\n");
        QVERIFY(::rename(QFile::encodeName(fx.file("charfile/a.new")).constData(),
                         QFile::encodeName(fx.file("charfile/a.chr")).constData()) == 0);
        expected = "[INIT]\r\nserver=renamed\r\n";
    } else if (change == "record owner") {
        QVERIFY(::chown(QFile::encodeName(record).constData(), kOtherId, kOtherId) == 0);
    } else if (change == "record mode") {
        QVERIFY(::chmod(QFile::encodeName(record).constData(), 0666) == 0);
    } else if (change == "record target") {
        // Planted: the same record, naming a file outside the folders, with its identity.
        QByteArray bytes = fx.read(QFileInfo(record).fileName());
        const QByteArray victim = QFile::encodeName(QFileInfo(fx.file("elsewhere/secret.txt")).canonicalFilePath());
        struct stat st {};
        QVERIFY(::stat(victim.constData(), &st) == 0);
        const qsizetype pathEnd = bytes.indexOf('\n', 15);
        const qsizetype numbersEnd = bytes.indexOf('\n', pathEnd + 1);
        const QList<QByteArray> numbers = bytes.mid(pathEnd + 1, numbersEnd - pathEnd - 1).split(' ');
        bytes = "VELMORA-KEEP 2\n" + victim + '\n' + QByteArray::number(quint64(st.st_dev)) + ' '
            + QByteArray::number(quint64(st.st_ino)) + ' ' + numbers[2] + ' ' + numbers[3] + '\n'
            + bytes.mid(numbersEnd + 1);
        QFile::remove(record);
        fx.write(QFileInfo(record).fileName(), bytes);
        QVERIFY(::chmod(QFile::encodeName(record).constData(), 0600) == 0);
    } else if (change == "record link") {
        QVERIFY(QFile::rename(record, fx.file("elsewhere/record")));
        QVERIFY(QFile::link(fx.file("elsewhere/record"), record));
    }

    const platform::Recovery recovery =
        platform::recoverInterruptedWrites(fx.path(), {fx.path() + "\\charfile\\"}, {fx.path() + "\\velmora.ini"});
    QCOMPARE(fx.read("charfile/a.chr"), expected);
    QCOMPARE(fx.read("elsewhere/secret.txt"), QByteArray("root's own"));
    QCOMPARE(recovery.restored.size(), outcome == "restored" ? 1 : 0);
    QCOMPARE(recovery.leftAside.size(), outcome == "aside" ? 1 : 0);
    QCOMPARE(recovery.ignored, outcome == "ignored" ? QStringList{QFileInfo(record).fileName()} : QStringList());
    if (outcome == "restored")
        QVERIFY(recovery.restored.front().endsWith("charfile/a.chr"));
    // A record acted on goes; one ignored stays for the operator to look at.
    QCOMPARE(QFileInfo::exists(record), outcome == "ignored");
    if (outcome == "aside") {
        QVERIFY(recovery.leftAside.front().contains("a.chr"));
        QCOMPARE(fx.read(QFileInfo(recovery.leftAside.front()).fileName()), kOld);
    }
}

void TestWriteJournal::failedFlushPutsTheOldBytesBack_data()
{
    QTest::addColumn<int>("failures");
    QTest::newRow("the flush fails once") << 1;
    QTest::newRow("every flush fails") << 1000;
}

// The flush of the new bytes fails (a network file system's quota): the
// old bytes go back at once, or, where even that cannot reach the disk, the
// record stays and the next start puts them back.
void TestWriteJournal::failedFlushPutsTheOldBytesBack()
{
    QFETCH(int, failures);
    Fixture fx;
    if (!writtenIntoItself(fx))
        QSKIP("only an administrator may give a file to another account");
    platform::faults::setFlushFailures(failures);
    QVERIFY(!platform::writeFileAtomic(fx.path() + "\\charfile\\a.chr", "[INIT]\r\nGLD=2\r\n"));
    QVERIFY(platform::lastFailure() != platform::Failure::None);
    platform::faults::clear();
    if (failures == 1) {
        QCOMPARE(fx.read("charfile/a.chr"), QByteArray("[INIT]\r\nGLD=1\r\n"));
        QCOMPARE(records(fx.path()), QStringList());
        return;
    }
    // Nothing reached the disk for sure: the record stays for the next start,
    // which finds the old bytes there and lets the record go.
    QCOMPARE(records(fx.path()).size(), 1);
    const platform::Recovery recovery = platform::recoverInterruptedWrites(fx.path(), {fx.path() + "\\charfile\\"}, {});
    QVERIFY(recovery.leftAside.isEmpty() && recovery.ignored.isEmpty());
    QCOMPARE(fx.read("charfile/a.chr"), QByteArray("[INIT]\r\nGLD=1\r\n"));
    QCOMPARE(records(fx.path()), QStringList());
}

// A second copy of the program starts while the first writes into a file:
// its start-up leaves the first one's record and file alone.
void TestWriteJournal::aSecondCopyLeavesAWriteGoingOn()
{
    Fixture fx;
    if (!writtenIntoItself(fx))
        QSKIP("only an administrator may give a file to another account");
    platform::Recovery during;
    QStringList recordsDuring;
    platform::faults::setBeforeReplace([&](const QString&) {
        recordsDuring = records(fx.path());
        during = platform::recoverInterruptedWrites(fx.path(), {fx.path() + "\\charfile\\"}, {});
    });
    QVERIFY(platform::writeFileAtomic(fx.path() + "\\charfile\\a.chr", "[INIT]\r\nGLD=2\r\n"));
    QCOMPARE(recordsDuring.size(), 1);
    QVERIFY(during.restored.isEmpty() && during.leftAside.isEmpty() && during.ignored.isEmpty());
    QCOMPARE(fx.read("charfile/a.chr"), QByteArray("[INIT]\r\nGLD=2\r\n"));
    QCOMPARE(records(fx.path()), QStringList());
}

void TestWriteJournal::leftTemporaries_data()
{
    QTest::addColumn<QString>("name");      // {ino}: the inode of the file made under it
    QTest::addColumn<QString>("kind");      // own, other's, link, held, linked twice, with a.chr
    QTest::addColumn<QString>("outcome");   // removed, kept, back (as a.chr), aside (as a.chr.guardado-*)
    QTest::newRow("new bytes") << ".a.chr.velmora-n-3f2a" << "own" << "removed";
    QTest::newRow("new bytes of a long name") << ".velmora-n-9c" << "own" << "removed";
    QTest::newRow("new bytes given to the file's owner") << ".a.chr.velmora-n-3f2a" << "other's" << "removed";
    QTest::newRow("a replacement never exchanged") << ".a.chr.velmora-x{ino}-3f2a" << "own" << "removed";
    QTest::newRow("old bytes out of the path") << ".a.chr.velmora-x1-3f2a" << "own" << "aside";
    QTest::newRow("old bytes kept in a run folder too") << ".a.chr.velmora-x1-3f2a" << "linked twice" << "removed";
    QTest::newRow("old bytes of another account's file") << ".a.chr.velmora-x1-3f2a" << "other's" << "aside";
    QTest::newRow("a claimed file") << ".a.chr.velmora-d-3f2a" << "own" << "back";
    QTest::newRow("a claimed file, saved again since") << ".a.chr.velmora-d-3f2a" << "with a.chr" << "aside";
    QTest::newRow("a left file of unknown role") << ".a.chr.velmora-3f2a" << "own" << "aside";
    QTest::newRow("a link named like one") << ".a.chr.velmora-n-3f2a" << "link" << "kept";
    QTest::newRow("a claimed link") << ".a.chr.velmora-d-3f2a" << "link" << "back";
    QTest::newRow("one a write holds") << ".a.chr.velmora-x1-3f2a" << "held" << "kept";
    QTest::newRow("a character file") << "a.chr" << "own" << "kept";
    QTest::newRow("not a side file's name") << ".a.chr.velmora-notes" << "own" << "kept";
    QTest::newRow("a save set aside") << "a.chr.guardado-20261213-120000" << "own" << "kept";
}

// Start-up removes only what a name proves is new bytes; old bytes and
// claimed files go back or aside, never away; what a live writer holds stays.
void TestWriteJournal::leftTemporaries()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, outcome);
    Fixture fx;
    fx.write("charfile/target.txt", "a file elsewhere");
    if (kind == "with a.chr")
        fx.write("charfile/a.chr", "saved since");
    QString path = fx.file("charfile/" + name);
    if (kind == "link") {
        QVERIFY(QFile::link(fx.file("charfile/target.txt"), path));
    } else {
        fx.write("charfile/made", "left");
        const QString made = fx.file("charfile/made");
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(made).constData(), &st) == 0);
        path = fx.file("charfile/" + QString(name).replace("{ino}", QString::number(quint64(st.st_ino), 16)));
        QVERIFY(QFile::rename(made, path));
    }
    if (kind == "linked twice")
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(fx.file("charfile/kept")).constData()) == 0);
    if (kind == "other's" && !giveAway(path))
        QSKIP("only an administrator may give a file to another account");
    QFile held(path);
    if (kind == "held")
        QVERIFY(held.open(QIODevice::ReadOnly) && ::flock(held.handle(), LOCK_SH) == 0);

    const platform::LeftFiles left = platform::tidyLeftFiles(fx.path() + "\\charfile\\");
    const QStringList asides = QDir(fx.file("charfile")).entryList({"a.chr.guardado-2*"}, QDir::Files);
    QCOMPARE(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), outcome == "kept");
    QCOMPARE(left.removed, outcome == "removed" ? 1 : 0);
    if (outcome == "back") {
        QCOMPARE(fx.read("charfile/a.chr"), kind == "link" ? QByteArray("a file elsewhere") : QByteArray("left"));
        QCOMPARE(QFileInfo(fx.file("charfile/a.chr")).isSymLink(), kind == "link");
        QCOMPARE(left.putBack, QStringList{"a.chr"});
    }
    if (outcome == "aside" && !name.startsWith("a.chr.guardado")) {
        QCOMPARE(asides.size(), 1);
        QCOMPARE(left.setAside, asides);
        QCOMPARE(fx.read("charfile/" + asides.front()), QByteArray("left"));
    }
    if (kind == "linked twice")
        QCOMPARE(fx.read("charfile/kept"), QByteArray("left"));
    if (kind == "with a.chr")
        QCOMPARE(fx.read("charfile/a.chr"), QByteArray("saved since"));
    QCOMPARE(fx.read("charfile/target.txt"), QByteArray("a file elsewhere"));
}

QTEST_GUILESS_MAIN(TestWriteJournal)
#include "test_writejournal.moc"
