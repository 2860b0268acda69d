// The command line's search of a whole folder against the window's walk of
// the same files: one row at a time, in the listing's order.
#include "search/foldersearch.h"

#include "fixture.h"
#include "platform/faults.h"
#include "platform/fsys.h"
#include "platform/listing.h"
#include "profile/markedtext.h"
#include "search/matchedkeys.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>
#include <memory>
#include <mutex>

using search::FolderMatch;
using search::FolderSearchProgress;
using search::FolderSearchResult;

namespace {

// Builds a character file whose [STATS] section holds GLD, ELV and EXP, with EXP derived as gld *
// 3 % 1000: for gld 400 that gives 1200 % 1000 = 200.
QByteArray character(int gld, int elv)
{
    return crlf({"[INIT]", "Genero=Mujer", "", "[STATS]", "GLD=" + QByteArray::number(gld),
                 "ELV=" + QByteArray::number(elv), "EXP=" + QByteArray::number(gld * 3 % 1000), ""});
}

// path and pattern are initialised from fx, so fx must stay declared first: members are
// initialised in declaration order.
struct Folder {
    Fixture fx;
    QString path = fx.file("charfile");
    QString pattern = path + "\\*.chr";

    void add(const QString& name, const QByteArray& content) const { fx.write("charfile/" + name, content); }
    // Names are padded to five digits so that name order is number order. For i = 12 the file is
    // c00012.chr, with gld 12 * 37 % 1000 = 444 and elv 12 % 11 = 1.
    void addMany(int count) const
    {
        for (int i = 0; i < count; ++i)
            add(QStringLiteral("c%1.chr").arg(i, 5, 10, QLatin1Char('0')), character(i * 37 % 1000, i % 11));
    }
    // Each name once, the names in `names` with the same content.
    void addNamed(const QStringList& names) const
    {
        // The file at index i gets gold 100 * i and elv i.
        for (int i = 0; i < names.size(); ++i)
            add(names[i], character(100 * i, i));
    }
};

using Setup = std::function<void(Folder&)>;

// What the window shows of the same folder, walking it row by row after the
// search: profile::markedtext::readFile, and a file there but unreadable holds nothing.
FolderSearchResult referenceWalk(const Folder& f, const search::FileTest& test, bool keys)
{
    FolderSearchResult want;
    for (const QString& name : platform::listMatching(f.pattern)) {
        const QString path = platform::filePath(f.path, name);
        QByteArray text;
        // A failed read counts as unreadable only if the file still exists; a file gone between
        // listing and reading is passed over silently.
        if (!profile::markedtext::readFile(path, text)) {
            if (platform::fileExists(path))
                want.unreadable.append(name);
            continue;
        }
        const int matches = search::matchCount(text, test);
        // Only files with at least one match become rows, and their matched keys are gathered only
        // when keys are asked for.
        if (matches > 0)
            want.matched.push_back({name, matches, keys ? search::matchedKeys(text, test) : std::vector<search::KeyMatch>()});
    }
    return want;
}

// The names are kept in result order, so comparing two such lists checks order as well as
// membership.
QStringList namesOf(const std::vector<FolderMatch>& matched)
{
    QStringList names;
    for (const FolderMatch& m : matched)
        names.append(m.name);
    return names;
}

}  // namespace

// Registering the std::function type lets it be used as a QTest data column.
Q_DECLARE_METATYPE(Setup)

class TestFolderSearch : public QObject {
    Q_OBJECT
private slots:
    void sameAsTheWindowsWalk_data();
    void sameAsTheWindowsWalk();
    void fileGoneBeforeItsRead();
    void folderChangingWhileListed();
};

void TestFolderSearch::sameAsTheWindowsWalk_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("withKeys");
    QTest::addColumn<int>("reads");

    const QStringList allKeys{"GLD", "ELV", "EXP"};
    // The rows also vary the reads option passed to searchFolder, from 1 to 8.
    const Setup many = [](Folder& f) { f.addMany(700); };
    QTest::newRow("many files, one key") << many << QStringList{"GLD"} << ">600" << false << 8;
    QTest::newRow("many files, all keys with values") << many << allKeys << "<300" << true << 8;
    QTest::newRow("many files, one read") << many << QStringList{"ELV"} << "=3" << false << 1;
    // Beyond the batches the listing may hold before the reads catch up.
    QTest::newRow("more files than are held") << Setup([](Folder& f) { f.addMany(9000); }) << QStringList{"GLD"}
                                              << "<30" << false << 2;
    QTest::newRow("empty folder") << Setup([](Folder&) {}) << QStringList{"GLD"} << ">1" << false << 8;
    // The empty condition matches every file, since each holds a non-empty GLD, so these rows test
    // only how names are ordered and handled.
    QTest::newRow("names differing by case") << Setup([](Folder& f) {
        f.addNamed({"ana.chr", "Ana.chr", "ANA.chr", "anA.CHR", "Zoe.chr", "b.chr", "B.CHR"});
    }) << QStringList{"GLD"} << "" << false << 4;
    QTest::newRow("accented names") << Setup([](Folder& f) {
        f.addNamed({"Ñandú.chr", "ñandu.chr", "Nandu.chr", "Éter.chr", "eter.chr", "Zoe.chr", "álvaro.chr", "Álvaro.chr"});
    }) << QStringList{"GLD"} << "" << true << 4;
    QTest::newRow("unreadable files") << Setup([](Folder& f) {
        f.addMany(50);
        f.add("locked2.chr", character(900, 1));
        f.add("Locked1.chr", character(1, 1));
        // Reads of both locked files fail; the search must report them as unreadable, in the
        // listing's order, as the walk does.
        platform::faults::setReadFailure([](const QString& path) { return path.contains(QLatin1String("ocked")); });
    }) << allKeys << "<300" << false << 8;
    QTest::newRow("a read that fails once is made again") << Setup([](Folder& f) {
        f.addMany(30);
        f.add("flaky.chr", character(900, 1));
        // The shared counter lets the first read of flaky.chr fail and every later read succeed.
        // By the time the reference walk runs, the file reads fine, so the search matches it only
        // if it retried the failed read.
        auto left = std::make_shared<int>(1);
        platform::faults::setReadFailure(
            [left](const QString& path) { return path.endsWith(QLatin1String("flaky.chr")) && (*left)-- > 0; });
    }) << QStringList{"GLD"} << ">800" << false << 8;
    QTest::newRow("a folder named like a file") << Setup([](Folder& f) {
        f.addMany(5);
        QDir().mkpath(f.fx.file("charfile/dir.chr"));
    }) << QStringList{"GLD"} << "<300" << false << 4;
}

void TestFolderSearch::sameAsTheWindowsWalk()
{
    QFETCH(Setup, setup);
    QFETCH(QStringList, keys);
    QFETCH(QString, condition);
    QFETCH(bool, withKeys);
    QFETCH(int, reads);
    const FaultsCleared cleared;
    Folder f;
    QDir().mkpath(f.path);
    setup(f);
    // Every condition given in these rows parses, so dereferencing the optional here is sound.
    const search::FileTest test = search::fileTest(QStringLiteral("STATS"), keys, *search::parseCondition(condition));

    FolderSearchProgress last;
    int reports = 0;
    const FolderSearchResult got = search::searchFolder(f.path, f.pattern, test, {.keys = withKeys, .reads = reads},
                                                        [&](const FolderSearchProgress& now) {
                                                            // Each progress report must have done at least as
                                                            // many files as the last one.
                                                            QVERIFY(now.done >= last.done);
                                                            last = now;
                                                            ++reports;
                                                        });
    // The reference walk runs after the search, over the folder as the search left it.
    const FolderSearchResult want = referenceWalk(f, test, withKeys);

    QCOMPARE(namesOf(got.matched), namesOf(want.matched));
    for (size_t i = 0; i < want.matched.size(); ++i) {
        QCOMPARE(got.matched[i].matches, want.matched[i].matches);
        QCOMPARE(got.matched[i].keys.size(), want.matched[i].keys.size());
        for (size_t k = 0; k < want.matched[i].keys.size(); ++k) {
            QCOMPARE(got.matched[i].keys[k].key, want.matched[i].keys[k].key);
            QCOMPARE(got.matched[i].keys[k].value, want.matched[i].keys[k].value);
        }
    }
    QCOMPARE(got.unreadable, want.unreadable);
    QVERIFY(reports > 0);
    // The last report must show the listing finished, every listed file done, and a count equal to
    // a fresh listing.
    QVERIFY(last.allListed);
    QCOMPARE(last.listed, int(platform::listMatching(f.pattern).size()));
    QCOMPARE(last.done, last.listed);
}

void TestFolderSearch::fileGoneBeforeItsRead()
{
    // Listed, then removed by the server before its read: passed over, as
    // the window passes over a row whose file went.
    const FaultsCleared cleared;
    Folder f;
    QDir().mkpath(f.path);
    f.addMany(40);
    f.add("gone.chr", character(950, 1));
    const QString gone = platform::filePath(f.path, QStringLiteral("gone.chr"));
    // The hook deletes gone.chr as its read begins and returns false, so the read is not made to
    // fail; the file is simply gone when opened.
    platform::faults::setReadFailure([gone](const QString& path) {
        if (path == gone)
            QFile::remove(platform::nativePath(path));
        return false;
    });
    const search::FileTest test = search::fileTest(QStringLiteral("STATS"), {"GLD"}, *search::parseCondition(">900"));
    FolderSearchProgress last;
    const FolderSearchResult got =
        search::searchFolder(f.path, f.pattern, test, {}, [&](const FolderSearchProgress& now) { last = now; });

    QVERIFY(!QFile::exists(platform::nativePath(gone)));
    // 40 files from addMany plus gone.chr.
    QCOMPARE(last.listed, 41);
    QCOMPARE(namesOf(got.matched), namesOf(referenceWalk(f, test, false).matched));
    QVERIFY(!namesOf(got.matched).contains(QStringLiteral("gone.chr")));
    QVERIFY(got.unreadable.isEmpty());
}

void TestFolderSearch::folderChangingWhileListed()
{
    // The server makes and removes files while the folder is still being
    // listed: each file there all along is found once, a removed one is
    // passed over, a new one is found at most once, and the matches keep
    // the listing's order.
    const FaultsCleared cleared;
    Folder f;
    QDir().mkpath(f.path);
    f.addMany(3000);
    // The once_flag, shared by every copy of the hook, makes the folder change on the first read
    // only, whichever thread makes it.
    auto changed = std::make_shared<std::once_flag>();
    // The hook points at f; it is cleared further down, before f is destroyed.
    const Folder* folder = &f;
    platform::faults::setReadFailure([changed, folder](const QString&) {
        std::call_once(*changed, [folder] {
            // This removes every third original file, 1000 of the 3000 (i = 0, 3, ..., 2997), and
            // adds 1500 new files with gold 999, each matching ">500".
            for (int i = 0; i < 3000; i += 3)
                QFile::remove(platform::nativePath(folder->fx.file(QStringLiteral("charfile/c%1.chr").arg(i, 5, 10, QLatin1Char('0')))));
            for (int i = 0; i < 1500; ++i)
                folder->add(QStringLiteral("new%1.chr").arg(i, 4, 10, QLatin1Char('0')), character(999, 1));
        });
        return false;
    });
    const search::FileTest test = search::fileTest(QStringLiteral("STATS"), {"GLD"}, *search::parseCondition(">500"));
    FolderSearchProgress last;
    const FolderSearchResult got = search::searchFolder(f.path, f.pattern, test, {.reads = 4},
                                                        [&](const FolderSearchProgress& now) { last = now; });
    platform::faults::setReadFailure({});

    // The reference walk sees the folder after the change, so removed files are absent from it and
    // new ones present.
    const QStringList want = namesOf(referenceWalk(f, test, false).matched);
    const QStringList found = namesOf(got.matched);
    QStringList kept;   // matches there all along
    for (const QString& name : want)
        if (!name.startsWith(QLatin1String("new")))
            kept.append(name);
    // More than 500 lasting matches are required, so the order and membership checks below cover
    // real data.
    QVERIFY(kept.size() > 500);
    QStringList foundKept;
    for (const QString& name : found) {
        QVERIFY2(want.contains(name), qPrintable(name));   // no removed file, nothing twice below
        if (!name.startsWith(QLatin1String("new")))
            foundKept.append(name);
    }
    // Files there all along must be found exactly as the walk finds them, in the same order.
    QCOMPARE(foundKept, kept);
    // No name may be found twice, a new file included.
    QCOMPARE(QSet<QString>(found.begin(), found.end()).size(), found.size());
    QStringList ordered = found;
    // nameOrder gives the index of each name in listing order; rebuilding found through it and
    // getting found back shows found was already in that order.
    const std::vector<qsizetype> order = platform::nameOrder(found);
    for (size_t i = 0; i < order.size(); ++i)
        ordered[qsizetype(i)] = found[order[i]];
    QCOMPARE(found, ordered);
    QVERIFY(got.unreadable.isEmpty());
    QVERIFY(last.allListed);
    QCOMPARE(last.done, last.listed);
    // The listing may or may not include the changes: at least the 2000 files that stayed, at most
    // those plus the 1500 added.
    QVERIFY(last.listed >= 3000 - 1000 && last.listed <= 3000 + 1500);
}

// QTEST_GUILESS_MAIN runs the tests under a core application, with no GUI.
QTEST_GUILESS_MAIN(TestFolderSearch)
#include "test_foldersearch.moc"
