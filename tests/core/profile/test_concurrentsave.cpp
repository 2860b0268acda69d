// A server that saves a character between Velmora's read and its replace:
// its save is never undone.
#include "platform/faults.h"
#include "profile/profilevalues.h"

#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// Checks that a write keeps a file which a server replaced after the write read it. A hook runs
// just before each replace and can put a new file in place.
class TestConcurrentSave : public QObject {
    Q_OBJECT
private slots:
    // Drops the before-replace hook and any other fault a row set, so each row starts with none.
    void cleanup() { platform::faults::clear(); }
    void saveBetweenReadAndReplace_data();
    void saveBetweenReadAndReplace();
};

// Each row names the file the server puts in place. bumped keeps ELV=5 and raises Contador, so a
// write that reads the file again still finds ELV and lays 9 over the server's save. keyGone drops
// ELV, so the write fails and the server's bytes stay. With 1000 saves, every attempt meets a new
// file, and the write gives up without writing.
void TestConcurrentSave::saveBetweenReadAndReplace_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("replaceOnly");   // the value editor's write, else a change run's
    QTest::addColumn<QByteArray>("serverSaves");
    QTest::addColumn<int>("saves");          // how many of the replaces it gets in before
    QTest::addColumn<bool>("written");
    QTest::addColumn<QByteArray>("after");
    const QByteArray bumped = crlf({"[STATS]", "ELV=5", "Contador=2"});
    QTest::newRow("change run, once") << true << false << bumped << 1 << true << crlf({"[STATS]", "ELV=9", "Contador=2"});
    QTest::newRow("value editor, once") << true << true << bumped << 1 << true << crlf({"[STATS]", "ELV=9", "Contador=2"});
    const QByteArray keyGone = crlf({"[STATS]", "Contador=2"});
    QTest::newRow("change run, key gone") << true << false << keyGone << 1 << false << keyGone;
    QTest::newRow("value editor, key gone") << true << true << keyGone << 1 << false << keyGone;
    QTest::newRow("saves at every attempt") << true << false << bumped << 1000 << false << bumped;
    QTest::newRow("change run, file made meanwhile")
        << false << false << bumped << 1 << true << crlf({"[STATS]", "ELV=9", "Contador=2"});
}

void TestConcurrentSave::saveBetweenReadAndReplace()
{
    QFETCH(bool, existing);
    QFETCH(bool, replaceOnly);
    QFETCH(QByteArray, serverSaves);
    QFETCH(int, saves);
    QFETCH(bool, written);
    QFETCH(QByteArray, after);
    Fixture fx;
    if (existing)
        fx.write("a.chr", crlf({"[STATS]", "ELV=5", "Contador=1"}));
    // Counts the hook's calls. Only the first saves calls put a file in place. With saves=1, the
    // first call sees 0 and saves, and the second sees 1 and returns.
    int saved = 0;
    platform::faults::setBeforeReplace([&](const QString&) {
        if (saved++ >= saves)
            return;
        // A whole new file put in place, as the server saves.
        fx.write("a.new", serverSaves);
        // Removes and then renames, so the name points at a whole new file rather than the same
        // file rewritten.
        QFile::remove(fx.file("a.chr"));
        QFile::rename(fx.file("a.new"), fx.file("a.chr"));
    });
    const QString path = fx.path() + "\\a.chr";
    const bool ok = replaceOnly ? profile::ReplaceVar(path, "STATS", "ELV", "9") : profile::WriteVar(path, "STATS", "ELV", "9");
    QCOMPARE(ok, written);
    QCOMPARE(fx.read("a.chr"), after);
    QCOMPARE(QDir(fx.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.chr"});   // no temporary left
}

QTEST_GUILESS_MAIN(TestConcurrentSave)
#include "test_concurrentsave.moc"
