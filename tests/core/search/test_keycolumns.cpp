// Key columns kept between searches, on real files in temporary folders:
// every answer from a column is held to a full scan of the same files made
// at the same moment, and a read the column should not need is made to fail,
// so that a row read again shows in what the run tells.
#include "search/keycolumns.h"

#include "fixture.h"
#include "runrecording.h"
#include "platform/faults.h"
#include "platform/fsys.h"
#include "runs/bulkrun.h"
#include "search/keysummary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Mode = runs::RunDescription::Mode;
using Over = runs::BulkRun::Over;

QByteArray character(const QByteArray& gold)
{
    return crlf({"[INIT]", "Desc=x", "", "[STATS]", "ELV=3", "GLD=" + gold});
}

runs::RunDescription described(Mode mode, const QString& condition, const QString& key = QStringLiteral("GLD"))
{
    runs::RunDescription run;
    run.command = QStringLiteral("prueba");
    run.mode = mode;
    run.section = QStringLiteral("STATS");
    run.keys = QStringList{key};
    run.condition = condition;
    run.newValue = QStringLiteral("7");
    return run;
}

// A character folder of twenty files, c00 to c19 holding 0, 100 ... 1900
// gold, listed with one more name, "new.chr", that is not there yet.
struct Folder {
    Fixture fx;
    search::FileList files{fx.file("charfile"), {}};

    Folder()
    {
        QDir().mkpath(files.folder);
        for (int i = 0; i < 20; ++i) {
            const QString name = QStringLiteral("c%1.chr").arg(i, 2, 10, QLatin1Char('0'));
            fx.write("charfile/" + name, character(QByteArray::number(i * 100)));
            files.names << name;
        }
        files.names << QStringLiteral("new.chr");
    }
    QString path(const QString& name) const { return fx.file("charfile/" + name); }

    // What a listing tells, from `columns` where given.
    QStringList listed(const QString& condition, search::KeyColumns* columns,
                       const QString& key = QStringLiteral("GLD")) const
    {
        Recording sink;
        runs::BulkRun run(Over::Values, described(Mode::List, condition, key), files, sink);
        if (columns)
            run.answerFrom(*columns);
        const runs::RunResult result = run.exec();
        sink.events << QStringLiteral("end %1 done %2 matches %3")
                           .arg(int(result.end))
                           .arg(result.progress.done)
                           .arg(result.progress.matches);
        return sink.events;
    }

    // Every read in the folder fails but those of `readable`: a row the column reads again
    // without need is told unreadable.
    void onlyReadable(const QStringList& readable) const
    {
        QStringList paths;
        for (const QString& name : readable)
            paths << platform::nativePath(path(name));
        const QString folder = platform::nativePath(files.folder) + QDir::separator();
        platform::faults::setReadFailure([paths, folder](const QString& p) {
            const QString at = platform::nativePath(p);
            return at.startsWith(folder) && !paths.contains(at);
        });
    }
};

// A save as servers make it: a new file put in the old one's place.
void saveByRename(const QString& path, const QByteArray& content)
{
    QFile temporary(path + ".tmp");
    QVERIFY(temporary.open(QIODevice::WriteOnly));
    temporary.write(content);
    temporary.close();
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(path + ".tmp", path));
}

// A save over the same file's bytes.
void saveInPlace(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

}  // namespace

class TestKeyColumns : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { platform::faults::clear(); }

    // A saved, deleted or new file is read again, and no other.
    void keptFreshThroughSaves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("how");
        QTest::newRow("saved by rename, now matching") << "c03.chr" << 0;
        QTest::newRow("saved by rename, no longer matching") << "c15.chr" << 0;
        QTest::newRow("saved in place, now matching") << "c04.chr" << 1;
        QTest::newRow("saved in place, no longer matching") << "c16.chr" << 1;
        QTest::newRow("deleted") << "c17.chr" << 2;
        QTest::newRow("new") << "new.chr" << 3;
    }
    void keptFreshThroughSaves()
    {
        QFETCH(QString, name);
        QFETCH(int, how);
        Folder f;
        search::KeyColumns columns;
        QCOMPARE(f.listed(">1000", &columns), f.listed(">1000", nullptr));
        QCOMPARE(columns.columns(), 1);

        const QString path = f.path(name);
        const QByteArray flipped = character(name.mid(1, 2).toInt() > 10 ? "5" : "250000");
        if (how == 0)
            saveByRename(path, flipped);
        else if (how == 1)
            saveInPlace(path, flipped);
        else if (how == 2)
            QVERIFY(QFile::remove(path));
        else
            f.fx.write("charfile/new.chr", character("123456"));
        if (QTest::currentTestFailed())
            return;

        // Another operand on the same key, against a full scan now.
        const QStringList expected = f.listed(">500", nullptr);
        QVERIFY(expected.join('\n').contains(name) != (how == 2 || name == "c15.chr" || name == "c16.chr"));
        f.onlyReadable({name});
        QCOMPARE(f.listed(">500", &columns), expected);
    }

    // Notices lost (the system's queue overflowed): every row is looked at,
    // and only those no longer the files read are read again.
    void noticesLost()
    {
        Folder f;
        search::KeyColumns columns;
        QCOMPARE(f.listed(">1000", &columns), f.listed(">1000", nullptr));
        saveInPlace(f.path("c02.chr"), character("777777"));
        const QStringList expected = f.listed(">1000", nullptr);
        QVERIFY(expected.join('\n').contains("c02.chr"));
        platform::faults::loseNotices();
        f.onlyReadable({"c02.chr"});
        QCOMPARE(f.listed(">1000", &columns), expected);
    }

    // A save to the file a link leads to raises a notice of that file's
    // name, not of the link's (a link is followed to a file of its own folder).
    void linkedFile()
    {
#ifdef _WIN32
        QSKIP("links are made by an administrator on Windows");
#endif
        Folder f;
        f.fx.write("charfile/real.dat", character("10"));
        QVERIFY(QFile::link(f.path("real.dat"), f.path("l.chr")));
        f.files.names << QStringLiteral("l.chr");
        search::KeyColumns columns;
        const QStringList before = f.listed(">1000", &columns);
        QCOMPARE(before, f.listed(">1000", nullptr));
        QVERIFY(!before.join('\n').contains("l.chr"));

        saveInPlace(f.path("real.dat"), character("999999"));
        const QStringList expected = f.listed(">1000", nullptr);
        QVERIFY(expected.join('\n').contains("listed l.chr"));
        f.onlyReadable({"l.chr", "real.dat"});
        QCOMPARE(f.listed(">1000", &columns), expected);
    }

    // The character folder is a link, pointed at another folder between two
    // searches: no notice tells of that, and the column is read anew.
    void folderLinkPointedElsewhere()
    {
#ifdef _WIN32
        QSKIP("links are made by an administrator on Windows");
#endif
        Fixture fx;
        search::FileList files{fx.file("charfile"), {}};
        for (int i = 0; i < 5; ++i) {
            const QString name = QStringLiteral("c%1.chr").arg(i);
            fx.write("charA/" + name, character(QByteArray::number(i)));
            fx.write("charB/" + name, character("999999"));
            files.names << name;
        }
        QVERIFY(QFile::link(fx.file("charA"), fx.file("charfile")));
        const auto listed = [&](search::KeyColumns* columns) {
            Recording sink;
            runs::BulkRun run(Over::Values, described(Mode::List, "=999999"), files, sink);
            if (columns)
                run.answerFrom(*columns);
            run.exec();
            return sink.events;
        };
        search::KeyColumns columns;
        QCOMPARE(listed(&columns), QStringList());
        QVERIFY(QFile::remove(fx.file("charfile")));
        QVERIFY(QFile::link(fx.file("charB"), fx.file("charfile")));
        const QStringList expected = listed(nullptr);
        QCOMPARE(expected.size(), 5);
        QCOMPARE(listed(&columns), expected);
    }

    // Whatever the condition, the answer from the column is a full scan's,
    // on values of every kind and on files that are not plain characters.
    void sameAsFullScan_data()
    {
        QTest::addColumn<QString>("condition");
        for (const char* condition : {"> 1000", "< 500", "= 700", "!= 700", ">= 1500", "<= 300", "<> 0", "00", "rico",
                                      "", "-"})
            QTest::newRow(*condition ? condition : "(empty)") << QString::fromLatin1(condition);
    }
    void sameAsFullScan()
    {
        QFETCH(QString, condition);
        Folder f;
        f.fx.write("charfile/text.chr", character("rico"));
        f.fx.write("charfile/empty.chr", character(""));
        f.fx.write("charfile/negative.chr", character("-3000"));
        f.fx.write("charfile/nokey.chr", crlf({"[STATS]", "ELV=3"}));
        f.fx.write("charfile/nosection.chr", crlf({"[INIT]", "GLD=99999"}));
        f.fx.write("charfile/twice.chr", crlf({"[STATS]", "GLD=5", "GLD=5000", "[STATS]", "GLD=70000"}));
        f.fx.write("charfile/unread.chr", character("3000"));
        QDir().mkpath(f.path("folder.chr"));
        f.files.names << "text.chr" << "empty.chr" << "negative.chr" << "nokey.chr" << "nosection.chr" << "twice.chr"
                      << "unread.chr" << "folder.chr";
        const QString unread = platform::nativePath(f.path("unread.chr"));
        platform::faults::setReadFailure([unread](const QString& p) { return platform::nativePath(p) == unread; });

        search::KeyColumns columns;
        f.listed("> 0", &columns);   // kept by a search with another condition
        const QStringList expected = f.listed(condition, nullptr);
        QVERIFY(expected.join('\n').contains("unreadable unread.chr"));
        QCOMPARE(f.listed(condition, &columns), expected);
        QCOMPARE(f.listed(condition, &columns), expected);

        // The summary of the key as well.
        const search::FileTest test = search::readingTest("STATS", "GLD");
        const std::atomic<bool> noStop = false;
        search::SummaryOptions fromColumn;
        fromColumn.columns = &columns;
        const search::KeySummary full = search::summarize(f.files, test, {}, noStop);
        const search::KeySummary kept = search::summarize(f.files, test, fromColumn, noStop);
        QCOMPARE(kept.read, full.read);
        QCOMPARE(kept.held, full.held);
        QCOMPARE(kept.numeric, full.numeric);
        QCOMPARE(kept.min, full.min);
        QCOMPARE(kept.max, full.max);
        QCOMPARE(kept.median, full.median);
        QCOMPARE(kept.unreadable, full.unreadable);
        QCOMPARE(kept.highest.front().name, full.highest.front().name);
        QCOMPARE(columns.columns(), 1);
    }

    // A change run reads and tests only the files the column says may match,
    // and still tests each as it writes it.
    void changeRunTestsFromColumn()
    {
        Folder f;
        search::KeyColumns columns;
        f.listed(">1000", &columns);
        saveByRename(f.path("c05.chr"), character("8000"));
        if (QTest::currentTestFailed())
            return;
        QStringList matching{"c05.chr"};
        for (int i = 11; i < 20; ++i)
            matching << QStringLiteral("c%1.chr").arg(i);
        f.onlyReadable(matching);

        Recording sink;
        runs::RunFolder kept(f.fx.path(), described(Mode::Change, ">1000").record(), 20);
        runs::BulkRun run(Over::Values, described(Mode::Change, ">1000"), f.files, sink, &kept);
        run.answerFrom(columns);
        const runs::RunResult result = run.exec();
        QCOMPARE(int(result.end), int(runs::RunFolder::End::Finished));
        QStringList changed;
        for (const QString& name : matching)
            changed << "changed " + name;
        changed.sort();
        QStringList told = sink.events;
        told.sort();
        QCOMPARE(told, changed);
        for (const QString& name : matching)
            QCOMPARE(f.fx.read("charfile/" + name), character("7"));
        // What the run wrote is read again by the next search.
        platform::faults::clear();
        QCOMPARE(f.listed(">1000", &columns), f.listed(">1000", nullptr));
    }

    // The first run on a key reads the files for its column; a file it then
    // acts on is taken as read, not read a second time.
    void firstRunReadsEachFileOnce_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("change") << int(Mode::Change);
        QTest::newRow("delete") << int(Mode::Delete);
    }
    void firstRunReadsEachFileOnce()
    {
        QFETCH(int, mode);
        Folder f;
        // Counted under the faults' own lock.
        auto reads = std::make_shared<QHash<QString, int>>();
        platform::faults::setReadFailure([reads](const QString& p) {
            ++(*reads)[QFileInfo(platform::nativePath(p)).fileName()];
            return false;
        });
        search::KeyColumns columns;
        Recording sink;
        runs::RunFolder kept(f.fx.path(), described(Mode(mode), ">1000").record(), 20);
        runs::BulkRun run(Over::Values, described(Mode(mode), ">1000"), f.files, sink, &kept);
        run.answerFrom(columns);
        const runs::RunResult result = run.exec();
        platform::faults::clear();
        QCOMPARE(int(result.end), int(runs::RunFolder::End::Finished));
        QCOMPARE(result.progress.matches, 9);   // c11 to c19
        QCOMPARE(columns.columns(), 1);
        for (int i = 0; i < 20; ++i) {
            const QString name = QStringLiteral("c%1.chr").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY2(reads->value(name) == 1, qPrintable(name + " read " + QString::number(reads->value(name))));
        }
    }

    // Past the budget the column used least recently goes.
    void leastRecentlyUsedGoes()
    {
        Folder f;
        search::KeyColumns columns;
        f.listed(">1000", &columns, "GLD");
        const qint64 one = columns.heldBytes();
        QVERIFY(one > 0);
        columns.setBudget(one + one / 2);
        f.listed(">1", &columns, "ELV");
        QCOMPARE(columns.columns(), 1);

        f.onlyReadable({});
        QVERIFY(!f.listed(">1", &columns, "ELV").join('\n').contains("unreadable"));
        QVERIFY(f.listed(">1000", &columns, "GLD").join('\n').contains("unreadable c00.chr"));
        // A budget of nothing keeps nothing.
        columns.setBudget(0);
        QCOMPARE(columns.columns(), 0);
    }
};

QTEST_GUILESS_MAIN(TestKeyColumns)
#include "test_keycolumns.moc"
