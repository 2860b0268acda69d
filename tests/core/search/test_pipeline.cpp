// The search pipeline against a walk of the same rows on one thread, as the
// window has always read them.
#include "search/pipeline.h"

#include "fixture.h"
#include "platform/atomicwrite.h"
#include "platform/faults.h"
#include "platform/fsys.h"
#include "profile/markedtext.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace std::chrono_literals;
using search::FileResult;
using search::Pipeline;
using search::PipelineOptions;

namespace {

// Bounds every wait in this file: each next() call in drain, and, converted to milliseconds
// (10000), the timeouts of the QTRY checks in the bounded tests.
constexpr auto kPatience = 10s;   // far beyond any run here: a hang fails, it does not block

// Builds a character as crlf lines with GLD, ELV and an EXP derived from GLD, a [FLAGS] section,
// and no MaxHP key, then appends extra bytes unchanged. For example, gld 500 gives
// EXP=1500%1000=500, and gld 700 gives EXP=100.
QByteArray character(int gld, int elv, const QByteArray& extra = {})
{
    return crlf({"[INIT]", "Genero=Mujer", "", "[STATS]", "GLD=" + QByteArray::number(gld),
                 "ELV=" + QByteArray::number(elv), "EXP=" + QByteArray::number(gld * 3 % 1000), "",
                 "[FLAGS]", "Muerto=0"})
        + extra;
}

// The character folder of a case, and its rows in order: as the pipeline
// takes them, and as paths for QFile.
struct Folder {
    // Declared before files so that fx exists when files' initializer calls fx.file; reordering
    // these fields would use the fixture before it is built.
    Fixture fx;
    // Starts with the folder and no names; each add or listed call appends one name, and that
    // order fixes the row numbers the pipeline and the reference walk both use.
    search::FileList files{fx.file("charfile"), {}};
    // Kept index for index with files.names, so paths[row] is the file of that row, used to
    // change, remove or replace it.
    QStringList paths;

    // Writes first, then lists; the returned path lets a case remove the file just written,
    // leaving a listed row with nothing behind it.
    QString add(const QString& name, const QByteArray& content)
    {
        fx.write("charfile/" + name, content);
        return listed(name);
    }
    // Lists a name without writing anything, so a row can name a file never made, a folder, or a
    // link made afterwards.
    QString listed(const QString& name)
    {
        files.names.append(name);
        paths.append(fx.file("charfile/" + name));
        return paths.last();
    }
    // Row i gets GLD i*37%1000 and ELV i%11; i=30 gives GLD 110 and ELV 8. A second call writes
    // c00000 onward again with the same content and lists those names once more as new rows.
    void addMany(int count)
    {
        for (int i = 0; i < count; ++i)
            add(QStringLiteral("c%1.chr").arg(i, 5, 10, QLatin1Char('0')), character(i * 37 % 1000, i % 11));
    }
};

using Setup = std::function<void(Folder&)>;
using Change = std::function<void(const QString& path)>;

// A row as the window reads it: profile::markedtext::readFile, and a file that
// exists but cannot be read holds nothing.
FileResult reference(const search::FileList& files, int row, const search::FileTest& test)
{
    // The row's path as the pipeline gets it, taken from the same FileList rather than rebuilt.
    const QString path = files.path(row);
    FileResult r;
    r.row = row;
    r.name = files.names.at(row);
    r.readable = profile::markedtext::readFile(path, r.text);
    // Taken right after the failed read and before fileExists runs, so it describes the read and
    // not the later check.
    r.failure = r.readable ? platform::Failure::None : platform::lastFailure();
    // A readable file exists without a second look; an unreadable one exists only if the path is
    // still there, which tells a denied file from a removed one.
    r.exists = r.readable || platform::fileExists(path);
    // A missing row keeps its default match count. An existing but unreadable row is still tested
    // on whatever text it holds, and an empty text with a numeric test can match, as the "empty
    // text, numeric" row shows.
    if (r.exists)
        r.matches = search::matchCount(r.text, test);
    return r;
}

// Reads every row in order on the calling thread, giving the list the pipeline's results are
// compared with index by index.
std::vector<FileResult> referenceWalk(const search::FileList& files, const search::FileTest& test)
{
    std::vector<FileResult> out;
    for (int row = 0; row < files.size(); ++row)
        out.push_back(reference(files, row, test));
    return out;
}

// Compares every field, the failure kind and the full text included, so right counts from other
// bytes still fail. A failing QCOMPARE returns from this helper only; the test is still marked
// failed.
void compareRow(const FileResult& got, const FileResult& want)
{
    QCOMPARE(got.row, want.row);
    QCOMPARE(got.name, want.name);
    QCOMPARE(got.exists, want.exists);
    QCOMPARE(got.readable, want.readable);
    QCOMPARE(got.failure, want.failure);
    QCOMPARE(got.text, want.text);
    QCOMPARE(got.matches, want.matches);
}

// Takes results until the end, at most `limit` of them.
std::vector<FileResult> drain(Pipeline& pipeline, int limit = INT_MAX)
{
    std::vector<FileResult> out;
    // atEnd is checked before each wait so a finished pipeline is not waited on, and limit lets a
    // test take only its first rows.
    while (int(out.size()) < limit && !pipeline.atEnd()) {
        std::optional<FileResult> r = pipeline.next(kPatience);
        // No result within kPatience also ends the loop, so the caller's size check reports a
        // stall instead of waiting on.
        if (!r)
            break;
        out.push_back(std::move(*r));
    }
    return out;
}

// The parsed condition is dereferenced directly, so every condition string passed here must parse.
search::FileTest statsTest(const QStringList& keys, const QString& condition)
{
    return search::fileTest(QStringLiteral("STATS"), keys, *search::parseCondition(condition));
}

// MaxHP is in no file that character() writes, so any test using these keys also covers a key that
// is missing.
const QStringList kAllKeys{"GLD", "ELV", "EXP", "MaxHP"};

// Joins each file's name, a zero byte and its contents in name order, so any change to a name or a
// byte changes the result. Files that cannot be opened are left out.
QByteArray folderBytes(const QString& folder)
{
    QByteArray all;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        QFile f(folder + "/" + name);
        if (f.open(QIODevice::ReadOnly))
            all += name.toUtf8() + '\0' + f.readAll();
    }
    return all;
}

}  // namespace

// Registers the function types so QTest data columns can carry them.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Change)

class TestPipeline : public QObject {
    Q_OBJECT
private slots:
    // A read failure a case installs stays until cleared here after each test function, so it
    // cannot reach the next data row or test.
    void cleanup() { platform::faults::clear(); }
    void matchCountPerKey_data();
    void matchCountPerKey();
    void sameAsOneThread_data();
    void sameAsOneThread();
    void stopAtRandomMoments();
    void stopFromAnotherThread();
    void destroyedMidRun();
    void freshenRereadsChangedFiles_data();
    void freshenRereadsChangedFiles();
    void failedReadIsReadAgain_data();
    void failedReadIsReadAgain();
    void linkedFileSavedElsewhere_data();
    void linkedFileSavedElsewhere();
    void fifoInPlaceOfAFile();
    void filesAheadBounded_data();
    void filesAheadBounded();
    void bytesAheadBounded();
};

void TestPipeline::matchCountPerKey_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("count");
    const QByteArray c = character(500, 7);
    QTest::newRow("one key holds") << c << QStringList{"GLD"} << ">100" << 1;
    QTest::newRow("one key fails") << c << QStringList{"GLD"} << "<100" << 0;
    // GLD 500, ELV 7 and EXP 500 are under 1000, and missing MaxHP, read as 0, is too.
    QTest::newRow("each key counts") << c << kAllKeys << "<1000" << 4;   // MaxHP is missing: "" reads as 0
    // GLD 500, ELV 7 and EXP 500 are above 6; MaxHP, read as 0, is not, so the count is 3.
    QTest::newRow("some keys") << c << kAllKeys << ">6" << 3;
    // Of 500, 7 and 500, only the two 500s contain 0.
    QTest::newRow("contains, never in a missing key") << c << kAllKeys << "0" << 2;
    // Lowercase names still find GLD and ELV; only ELV=7 equals 7, so the count is 1.
    QTest::newRow("names case-blind") << c << QStringList{"gld", "elv"} << "=7" << 1;
    QTest::newRow("other section") << crlf({"[INIT]", "GLD=900"}) << QStringList{"GLD"} << ">100" << 0;
    // With no text every key is missing; the numeric test reads each as 0, and 0<5 holds four
    // times.
    QTest::newRow("empty text, numeric") << QByteArray() << kAllKeys << "<5" << 4;
    QTest::newRow("empty text, contains") << QByteArray() << kAllKeys << "" << 0;
    QTest::newRow("no keys") << c << QStringList{} << "<5" << 0;
}

void TestPipeline::matchCountPerKey()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, keys);
    QFETCH(QString, condition);
    QFETCH(int, count);
    QCOMPARE(search::matchCount(text, statsTest(keys, condition)), count);
}

void TestPipeline::sameAsOneThread_data()
{
    // Each row pairs a folder setup with the three pipeline options, in the order PipelineOptions
    // takes them: reads, files ahead, bytes ahead.
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("reads");
    QTest::addColumn<int>("filesAhead");
    QTest::addColumn<qint64>("bytesAhead");
    // One mebibyte as qint64, so 64 * mb is 67108864 without int overflow.
    const qint64 mb = 1 << 20;

    const Setup many = [](Folder& f) { f.addMany(700); };
    QTest::newRow("many files, one key") << many << QStringList{"GLD"} << ">600" << 8 << 64 << 64 * mb;
    QTest::newRow("many files, all keys") << many << kAllKeys << "<300" << 16 << 512 << 64 * mb;
    // One read and one file ahead force the pipeline to move a single file at a time, the case
    // closest to the reference walk.
    QTest::newRow("many files, one read") << many << QStringList{"ELV"} << "=3" << 1 << 1 << 64 * mb;
    // A 1000-byte bound is far below what 700 files hold together, so workers keep stopping until
    // the consumer takes rows.
    QTest::newRow("many files, tight bytes") << many << QStringList{"GLD"} << "7" << 4 << 512 << qint64(1000);
    QTest::newRow("empty folder") << Setup([](Folder&) {}) << QStringList{"GLD"} << ">1" << 8 << 64 << 64 * mb;
    // gone.chr is listed but never written, vanished.chr is written and removed, and addMany(3)
    // lists c00000 to c00002 again as three more rows.
    QTest::newRow("missing after listing") << Setup([](Folder& f) {
        f.addMany(20);
        f.listed("gone.chr");
        QFile::remove(f.add("vanished.chr", character(900, 1)));
        f.addMany(3);
    }) << kAllKeys << "<300" << 8 << 8 << 64 * mb;
    QTest::newRow("a folder in its place") << Setup([](Folder& f) {
        f.addMany(5);
        // A folder under a listed name exists but is no file to read; the reference walk fixes
        // what the pipeline must report for it.
        QDir().mkpath(f.listed("dir.chr"));
        f.add("after.chr", character(1, 1));
    }) << QStringList{"GLD"} << "<300" << 4 << 8 << 64 * mb;
    QTest::newRow("unreadable files") << Setup([](Folder& f) {
        f.addMany(50);
        f.add("locked1.chr", character(900, 1));
        f.add("locked2.chr", character(1, 1));
        // Denies reads of any path containing "locked". It is installed during setup, before
        // either walk reads, and cleanup clears it.
        platform::faults::setReadFailure([](const QString& path) { return path.contains(QLatin1String("locked")); });
    }) << kAllKeys << "<300" << 8 << 16 << 64 * mb;
    // The filler grows to at least 24 MiB, far over this row's one-MiB byte bound, so one file
    // alone exceeds what may be held ahead and must still come through whole.
    QTest::newRow("a huge file") << Setup([](Folder& f) {
        f.addMany(10);
        QByteArray filler;
        for (int i = 0; filler.size() < 24 * mb; ++i)
            filler += "Linea" + QByteArray::number(i) + "=" + QByteArray(60, 'x') + "\r\n";
        f.add("huge.chr", character(999, 2, "[BIG]\r\n" + filler));
        f.addMany(10);
    }) << QStringList{"GLD"} << ">900" << 4 << 8 << mb;
    QTest::newRow("binary files") << Setup([](Folder& f) {
        // A fixed seed makes the same bytes each run.
        QRandomGenerator random(7);
        for (int i = 0; i < 20; ++i) {
            QByteArray bytes(1000 + i * 97, '\0');
            // fillRange fills size/4 words, so when the size is not a multiple of 4 the last bytes
            // stay zero; i=1 gives 1097 bytes, 274 words, one zero byte left.
            random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            // Odd rows begin with a 15-byte header whose key line sits between a lone CR and a
            // NUL; the explicit length keeps the NUL in.
            f.add(QStringLiteral("bin%1.chr").arg(i), (i % 2 ? QByteArray("[STATS]\rGLD=5\0\n", 15) : QByteArray()) + bytes);
        }
    }) << kAllKeys << "<300" << 4 << 8 << 64 * mb;
    QTest::newRow("marked files") << Setup([](Folder& f) {
        f.addMany(5);
        f.add("utf8.chr", utf8Marked("[STATS]\r\nGLD=250\r\nELV=Ñandú €\r\n"));
        f.add("utf16.chr", utf16leMarked("[STATS]\r\nGLD=260\r\nELV=ĸ€\r\n"));
        // Three more bytes stand before a marked text, so this file's mark is not at its start.
        f.add("marksecond.chr", "\xEF\xBB\xBF" + utf8Marked("[STATS]\r\nGLD=270\r\n"));
    }) << kAllKeys << "<300" << 4 << 8 << 64 * mb;
}

void TestPipeline::sameAsOneThread()
{
    QFETCH(Setup, setup);
    QFETCH(QStringList, keys);
    QFETCH(QString, condition);
    QFETCH(int, reads);
    QFETCH(int, filesAhead);
    QFETCH(qint64, bytesAhead);
    Folder folder;
    setup(folder);
    const search::FileTest test = statsTest(keys, condition);
    const std::vector<FileResult> want = referenceWalk(folder.files, test);

    // The options are built positionally from the row's columns.
    Pipeline pipeline(folder.files, test, {reads, filesAhead, bytesAhead});
    const std::vector<FileResult> got = drain(pipeline);
    // After draining, atEnd holds and a zero-wait next gives nothing: no result comes after the
    // last row.
    QVERIFY(pipeline.atEnd());
    QVERIFY(!pipeline.next(0ms));
    // Equal sizes plus the row-by-row comparison show that no row was skipped, repeated or
    // reordered.
    QCOMPARE(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        compareRow(got[i], want[i]);
}

// The consumer stops after a random number of rows, at a random pause:
// what it took is the reference's first rows, and nothing comes after.
void TestPipeline::stopAtRandomMoments()
{
    Folder folder;
    folder.addMany(400);
    const search::FileTest test = statsTest(kAllKeys, ">500");
    const std::vector<FileResult> want = referenceWalk(folder.files, test);
    // The seed differs each run and is printed on failure so a failing run can be repeated.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    for (int run = 0; run < 30; ++run) {
        // takes runs from 0 to 400 inclusive, so some runs stop before taking anything and some
        // only after every row.
        const int takes = random.bounded(int(want.size()) + 1);
        Pipeline pipeline(folder.files, test, {1 + random.bounded(16), 1 + random.bounded(64), qint64(1) << 20});
        const std::vector<FileResult> got = drain(pipeline, takes);
        // A pause of up to 2 ms lets workers run further ahead before stop is called.
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(2000)));
        pipeline.stop();
        QVERIFY2(pipeline.atEnd(), qPrintable(QString("seed %1").arg(seed)));
        QVERIFY(!pipeline.next(0ms));
        QCOMPARE(int(got.size()), takes);
        for (size_t i = 0; i < got.size(); ++i)
            compareRow(got[i], want[i]);
    }
}

// A stop from another thread while the consumer waits or takes.
void TestPipeline::stopFromAnotherThread()
{
    Folder folder;
    folder.addMany(2000);
    const search::FileTest test = statsTest({"GLD"}, ">500");
    const std::vector<FileResult> want = referenceWalk(folder.files, test);
    Pipeline pipeline(folder.files, test, {8, 32, qint64(1) << 20});
    // The stop comes about 2 ms into the run, so got may hold anything from no rows to all; only
    // that it is a prefix of the reference is checked.
    std::thread stopper([&] {
        std::this_thread::sleep_for(2ms);
        pipeline.stop();
    });
    const std::vector<FileResult> got = drain(pipeline);
    // Joined before the checks, so stop has surely been called when atEnd is asserted.
    stopper.join();
    QVERIFY(pipeline.atEnd());
    QVERIFY(got.size() <= want.size());
    for (size_t i = 0; i < got.size(); ++i)
        compareRow(got[i], want[i]);
}

// Destroyed with reads in flight and results held: the workers end, and
// no file of the folder changed.
void TestPipeline::destroyedMidRun()
{
    Folder folder;
    folder.addMany(1500);
    const QByteArray before = folderBytes(folder.fx.file("charfile"));
    const search::FileTest test = statsTest(kAllKeys, "<500");
    const std::vector<FileResult> want = referenceWalk(folder.files, test);
    for (int takes : {0, 1, 100}) {
        // Held by unique_ptr so reset() destroys the pipeline at a chosen point, after taking 0, 1
        // or 100 of 1500 rows.
        auto pipeline = std::make_unique<Pipeline>(folder.files, test, PipelineOptions{16, 256, qint64(1) << 20});
        const std::vector<FileResult> got = drain(*pipeline, takes);
        pipeline.reset();
        QCOMPARE(int(got.size()), takes);
        for (size_t i = 0; i < got.size(); ++i)
            compareRow(got[i], want[i]);
    }
    // One comparison over all three runs: no name or byte in the folder changed.
    QCOMPARE(folderBytes(folder.fx.file("charfile")), before);
}

void TestPipeline::freshenRereadsChangedFiles_data()
{
    QTest::addColumn<bool>("missingAtRead");
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("reread");
    const Change none = [](const QString&) {};
    QTest::newRow("untouched") << false << none << false;
    QTest::newRow("still missing") << true << none << false;
    // The rows were removed before the pipeline read them; written now, they must be read again.
    QTest::newRow("made after the read") << true << Change([](const QString& path) {
        QVERIFY(platform::writeFileAtomic(path, character(777, 7)));
    }) << true;
    QTest::newRow("saved in place, longer") << false << Change([](const QString& path) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(character(12345, 3));
    }) << true;
    QTest::newRow("replaced, same size") << false << Change([](const QString& path) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        bytes.replace("GLD=", "GLD=9");
        bytes.chop(1);   // the last LF: the same size, another value
        QVERIFY(platform::writeFileAtomic(path, bytes));
    }) << true;
    QTest::newRow("saved elsewhere, moved in") << false << Change([](const QString& path) {
        // Written outside the folder and renamed over the path, so the entry is replaced rather
        // than its bytes rewritten.
        const QString elsewhere = QDir::tempPath() + "/velmora-moved-in.chr";
        QFile::remove(elsewhere);
        QFile f(elsewhere);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(character(4321, 4));
        f.close();
        QVERIFY(std::rename(QFile::encodeName(elsewhere).constData(), QFile::encodeName(path).constData()) == 0);
    }) << true;
    QTest::newRow("deleted") << false << Change([](const QString& path) { QVERIFY(QFile::remove(path)); }) << true;
    QTest::newRow("a folder now") << false << Change([](const QString& path) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
    }) << true;
    QTest::newRow("permissions") << false << Change([](const QString& path) {
        // Only the permission bits change, not the bytes; the row is still expected to be read
        // again.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }) << true;
}

void TestPipeline::freshenRereadsChangedFiles()
{
    QFETCH(bool, missingAtRead);
    QFETCH(Change, change);
    QFETCH(bool, reread);
    Folder folder;
    folder.addMany(30);
    // The first, a middle and the last row.
    const int changed[] = {0, 17, 29};
    if (missingAtRead)
        for (int row : changed)
            QVERIFY(QFile::remove(folder.paths[row]));
    const search::FileTest test = statsTest(kAllKeys, ">500");
    Pipeline pipeline(folder.files, test, {4, 64, qint64(1) << 20});
    std::vector<FileResult> got = drain(pipeline);   // every file read before any change
    QCOMPARE(got.size(), size_t(folder.paths.size()));
    for (int row : changed)
        change(folder.paths[row]);
    for (FileResult& r : got) {
        const bool isChanged = std::find(std::begin(changed), std::end(changed), r.row) != std::end(changed);
        // freshen reports true exactly for changed rows when the case expects a reread; after it
        // every row matches a fresh reference read.
        QCOMPARE(pipeline.freshen(r), isChanged && reread);
        compareRow(r, reference(folder.files, r.row, test));
    }
}

void TestPipeline::failedReadIsReadAgain_data()
{
    QTest::addColumn<int>("failures");
    QTest::newRow("failed once") << 1;
    // The file fails every read, the one freshen makes included.
    QTest::newRow("failing still") << INT_MAX;
}

// A read that failed on a worker (a file the server held open, a lack of
// descriptors) is made again when its row comes up, though nothing about
// the file changed.
void TestPipeline::failedReadIsReadAgain()
{
    QFETCH(int, failures);
    Folder folder;
    folder.addMany(30);
    const QString failing = folder.files.path(17);
    // Shared so every copy of the hook counts down one counter; atomic because worker threads call
    // it. Only reads of the failing path use it up.
    auto left = std::make_shared<std::atomic<int>>(failures);
    platform::faults::setReadFailure([failing, left](const QString& path) { return path == failing && (*left)-- > 0; });
    const search::FileTest test = statsTest(kAllKeys, ">500");
    Pipeline pipeline(folder.files, test, {4, 64, qint64(1) << 20});
    std::vector<FileResult> got = drain(pipeline);
    QCOMPARE(got.size(), size_t(folder.paths.size()));
    QVERIFY(got[17].exists && !got[17].readable);
    // An injected failure is reported as Denied.
    QCOMPARE(got[17].failure, platform::Failure::Denied);
    for (FileResult& r : got) {
        // Only row 17 is read again, though its file never changed.
        QCOMPARE(pipeline.freshen(r), r.row == 17);
        compareRow(r, reference(folder.files, r.row, test));
    }
    // With one failure, the worker's read used it up and freshen's read succeeds; with INT_MAX the
    // row stays unreadable.
    QCOMPARE(got[17].readable, failures == 1);
}

void TestPipeline::linkedFileSavedElsewhere_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("untouched") << Change([](const QString&) {});
    QTest::newRow("saved in place") << Change([](const QString& path) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(character(12345, 3));
    });
    QTest::newRow("replaced, same size") << Change([](const QString& path) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        bytes.replace("GLD=", "GLD=9");
        bytes.chop(1);
        QVERIFY(platform::writeFileAtomic(path, bytes));
    });
    QTest::newRow("deleted") << Change([](const QString& path) { QVERIFY(QFile::remove(path)); });
}

// A listed name may be a link to a file in another folder: it is never read
// through, whatever that file does; its row is unreadable, and the others
// are as a full read finds them.
void TestPipeline::linkedFileSavedElsewhere()
{
    QFETCH(Change, change);
    Folder folder;
    folder.addMany(20);
    QVERIFY(QDir().mkpath(folder.fx.file("elsewhere")));
    const QString target = folder.fx.file("elsewhere/target.chr");
    folder.fx.write("elsewhere/target.chr", character(1, 1));
    // The link is row 20, listed after the first twenty files and before the last five.
    QVERIFY(QFile::link(target, folder.listed("linked.chr")));
    folder.addMany(5);
    const search::FileTest test = statsTest(kAllKeys, ">500");
    Pipeline pipeline(folder.files, test, {4, 64, qint64(1) << 20});
    std::vector<FileResult> got = drain(pipeline);   // every file read before the save
    QCOMPARE(got.size(), size_t(folder.paths.size()));
    QVERIFY(!got[20].readable);
    QCOMPARE(got[20].failure, platform::Failure::Outside);
    // The change is made to the target, not to the listed link.
    change(target);
    for (FileResult& r : got) {
        pipeline.freshen(r);
        compareRow(r, reference(folder.files, r.row, test));
    }
    QVERIFY(!got[20].readable);
}

// A FIFO put in place of a listed file after the listing is no file to
// read: its row is unreadable, the run goes on to its end and stops.
void TestPipeline::fifoInPlaceOfAFile()
{
#ifdef _WIN32
    QSKIP("no FIFOs in a Windows folder");
#else
    Folder folder;
    folder.addMany(40);
    const QByteArray fifo = QFile::encodeName(folder.paths[17]);
    QVERIFY(QFile::remove(folder.paths[17]));
    // A FIFO now stands at the removed file's path, after the listing.
    QVERIFY(::mkfifo(fifo.constData(), 0644) == 0);
    const search::FileTest test = statsTest(kAllKeys, ">500");
    Pipeline pipeline(folder.files, test, {4, 64, qint64(1) << 20});
    // A read still waiting on the FIFO is let go by a writer, so that the
    // pipeline's end does not wait for ever when the check fails.
    const auto release = qScopeGuard([&] {
        // With O_NONBLOCK, opening the write end fails at once when no reader holds the FIFO, so
        // the guard never blocks; when a read is waiting, opening and closing the write end gives
        // it end-of-file.
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    });
    std::vector<FileResult> got = drain(pipeline);
    QVERIFY(pipeline.atEnd());
    QCOMPARE(got.size(), size_t(folder.paths.size()));
    for (FileResult& r : got) {
        QVERIFY(r.exists);
        QCOMPARE(r.readable, r.row != 17);
        QCOMPARE(r.failure, r.row == 17 ? platform::Failure::Special : platform::Failure::None);
        // The FIFO row matches nothing; every other row matches as its reference read does.
        QCOMPARE(r.matches, r.row == 17 ? 0 : reference(folder.files, r.row, test).matches);
    }
    QVERIFY(pipeline.freshen(got[17]));   // looked at again, and refused again
    QVERIFY(got[17].exists && !got[17].readable);
#endif
}

void TestPipeline::filesAheadBounded_data()
{
    QTest::addColumn<int>("reads");
    QTest::addColumn<int>("filesAhead");
    QTest::newRow("one read, one file") << 1 << 1;
    QTest::newRow("fewer reads than files") << 3 << 5;
    QTest::newRow("more reads than files") << 8 << 4;
    QTest::newRow("many") << 16 << 100;
}

// The consumer waits until the workers have gone as far ahead as they may,
// then takes everything: they never went further.
void TestPipeline::filesAheadBounded()
{
    QFETCH(int, reads);
    QFETCH(int, filesAhead);
    Folder folder;
    folder.addMany(300);
    Pipeline pipeline(folder.files, statsTest({"GLD"}, ">1"), {reads, filesAhead, qint64(1) << 30});
    // Polls until the peak reaches filesAhead, waiting at most kPatience before failing.
    QTRY_COMPARE_WITH_TIMEOUT(pipeline.peakFilesAhead(), filesAhead, int(std::chrono::milliseconds(kPatience).count()));
    QCOMPARE(int(drain(pipeline).size()), folder.paths.size());
    // After all 300 rows are taken the peak is still filesAhead, so the workers never went past
    // it.
    QCOMPARE(pipeline.peakFilesAhead(), filesAhead);
}

// Bytes held stay under the bound but for the rows that workers had
// claimed when it was reached.
void TestPipeline::bytesAheadBounded()
{
    Folder folder;
    const QByteArray big = character(1, 1, "[BIG]\r\n" + QByteArray(10000, 'x') + "\r\n");
    for (int i = 0; i < 100; ++i)
        folder.add(QStringLiteral("b%1.chr").arg(i, 3, 10, QLatin1Char('0')), big);
    const int reads = 3;
    // Four files fit within the bound and a fifth does not, one byte short; files ahead are set to
    // 1000 so only the byte bound limits.
    const qint64 bound = 4 * big.size() + 1;
    Pipeline pipeline(folder.files, statsTest({"GLD"}, ">1"), {reads, 1000, bound});
    QTRY_VERIFY_WITH_TIMEOUT(pipeline.peakBytesAhead() >= bound, int(std::chrono::milliseconds(kPatience).count()));
    QCOMPARE(int(drain(pipeline).size()), folder.paths.size());
    // Each of the three reads may have claimed Pipeline::kClaim rows of big.size() bytes when the
    // bound was reached, so that much is allowed above it.
    QVERIFY(pipeline.peakBytesAhead() < bound + reads * Pipeline::kClaim * big.size());
}

// Gives a main without a GUI; the moc include that follows is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestPipeline)
#include "test_pipeline.moc"
