// The folder's change notices: every way a server changes a file is seen,
// a file left alone is not, and lost notices count as changes to every file.
#include "platform/atomicwrite.h"
#include "platform/folderchanges.h"

#include "fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

#include <cstdio>
#include <functional>

using platform::FolderChanges;

namespace {

using Change = std::function<void(const QString& folder)>;

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The character folder of a case, with the named files in it.
QString characterFolder(const Fixture& fx, const QStringList& names)
{
    const QString folder = fx.file("charfile");
    QDir().mkpath(folder);
    for (const QString& name : names)
        put(folder + '/' + name, "[STATS]\r\nGLD=1\r\n");
    return folder;
}

// Takes in what the system holds and gives a moment after it.
quint64 settled(FolderChanges& changes)
{
    changes.mayHaveChanged(QStringLiteral("-"), 0);
    return changes.now();
}

}  // namespace

Q_DECLARE_METATYPE(Change)

class TestFolderChanges : public QObject {
    Q_OBJECT
private slots:
    void changesAreSeen_data();
    void changesAreSeen();
    void lostNoticesMeanEveryFile();
    void manyOtherNames();
    void folderMovedAway();
    void missingFolder();
};

void TestFolderChanges::changesAreSeen_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("written in place") << Change([](const QString& f) { put(f + "/a.chr", "[STATS]\r\nGLD=2\r\n"); });
    QTest::newRow("appended to") << Change([](const QString& f) {
        QFile file(f + "/a.chr");
        QVERIFY(file.open(QIODevice::Append));
        file.write("X=1\r\n");
    });
    QTest::newRow("replaced by a rename") << Change([](const QString& f) {
        put(f + "/a.tmp", "[STATS]\r\nGLD=3\r\n");
        QVERIFY(std::rename(QFile::encodeName(f + "/a.tmp").constData(), QFile::encodeName(f + "/a.chr").constData()) == 0);
    });
    QTest::newRow("atomic write") << Change([](const QString& f) { QVERIFY(platform::writeFileAtomic(f + "/a.chr", "x")); });
    QTest::newRow("deleted") << Change([](const QString& f) { QVERIFY(QFile::remove(f + "/a.chr")); });
    QTest::newRow("permissions") << Change([](const QString& f) {
        QVERIFY(QFile::setPermissions(f + "/a.chr", QFileDevice::ReadOwner));
    });
    QTest::newRow("time") << Change([](const QString& f) {
        QFile file(f + "/a.chr");
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime));
    });
}

void TestFolderChanges::changesAreSeen()
{
    QFETCH(Change, change);
    Fixture fx;
    const QString folder = characterFolder(fx, {"a.chr", "b.chr"});
    FolderChanges changes(folder);
    const quint64 before = changes.now();
    QVERIFY(!changes.mayHaveChanged("a.chr", before));
    change(folder);
    QVERIFY(changes.mayHaveChanged("a.chr", before));
    QVERIFY(!changes.mayHaveChanged("b.chr", before));
    // Read again after the change: no longer changed since.
    const quint64 after = settled(changes);
    QVERIFY(!changes.mayHaveChanged("a.chr", after));
}

// The system drops notices beyond its queue; then any file may have changed.
void TestFolderChanges::lostNoticesMeanEveryFile()
{
    QFile limit("/proc/sys/fs/inotify/max_queued_events");
    if (!limit.open(QIODevice::ReadWrite))
        QSKIP("the notice queue's length can be set only by root on Linux");
    const QByteArray was = limit.readAll();
    limit.close();
    const auto setLimit = [&](const QByteArray& value) {
        QFile f(limit.fileName());
        return f.open(QIODevice::WriteOnly) && f.write(value) == value.size();
    };
    Fixture fx;
    const QString folder = fx.file("charfile");
    QVERIFY(QDir().mkpath(folder));
    put(folder + "/quiet.chr", "[STATS]\r\n");
    // The length is taken when the notices start, and set back at once.
    const auto restore = qScopeGuard([&] { setLimit(was); });
    QVERIFY(setLimit("8\n"));
    FolderChanges changes(folder);
    QVERIFY(setLimit(was));
    const quint64 before = changes.now();
    for (int i = 0; i < 40; ++i)
        put(folder + QStringLiteral("/c%1.chr").arg(i), "x");
    QVERIFY(changes.mayHaveChanged("quiet.chr", before));
    const quint64 after = settled(changes);
    QVERIFY(!changes.mayHaveChanged("quiet.chr", after));   // notices go on after the loss
}

// A server's temporary names, and every other name changed in the folder,
// are remembered up to a bound; past it they count as lost notices, and the
// changes after that are told file by file again.
void TestFolderChanges::manyOtherNames()
{
    Fixture fx;
    const QString folder = characterFolder(fx, {"quiet.chr", "saved.chr"});
    FolderChanges changes(folder);
    const quint64 before = changes.now();
    for (int i = 0; i <= FolderChanges::kNamesKept; ++i) {
        put(folder + QStringLiteral("/saved.chr.%1.tmp").arg(i), "x");
        if (i < FolderChanges::kNamesKept && i % 64 == 63)   // taken in before the system's queue fills
            QVERIFY(!changes.mayHaveChanged("quiet.chr", before));
    }
    QVERIFY(changes.mayHaveChanged("quiet.chr", before));
    const quint64 after = settled(changes);
    QVERIFY(!changes.mayHaveChanged("quiet.chr", after));
    put(folder + "/saved.chr", "[STATS]\r\nGLD=1\r\n");
    QVERIFY(changes.mayHaveChanged("saved.chr", after));
    QVERIFY(!changes.mayHaveChanged("quiet.chr", after));
}

void TestFolderChanges::folderMovedAway()
{
    Fixture fx;
    const QString folder = fx.file("charfile");
    QVERIFY(QDir().mkpath(folder));
    put(folder + "/a.chr", "x");
    FolderChanges changes(folder);
    QVERIFY(QDir().rename(folder, fx.file("moved")));
    const quint64 after = settled(changes);
    QVERIFY(changes.mayHaveChanged("a.chr", after));
}

void TestFolderChanges::missingFolder()
{
    Fixture fx;
    FolderChanges changes(fx.file("none"));
    QVERIFY(changes.mayHaveChanged("a.chr", changes.now()));
}

QTEST_GUILESS_MAIN(TestFolderChanges)
#include "test_folderchanges.moc"
