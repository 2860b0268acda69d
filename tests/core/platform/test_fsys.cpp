/*
 * Checks the platform file layer: mask matching, folder listings, deletion, file stamps, reads by
 * path and by name in an open folder, refusal of FIFOs and devices, atomic writes and the cp1252
 * code page. Paths handed to the platform calls are written Windows-style with backslashes, while
 * the Fixture helpers take forward-slash names relative to their folder. The slots that touch the
 * disk each build their own Fixture. The data-driven slots pair a _data table with a body that
 * reads each row through QFETCH.
 */
#include "platform/atomicwrite.h"
#include "platform/claim.h"
#include "platform/cp1252.h"
#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/listing.h"
#include "platform/readfile.h"

#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <future>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

class TestFsys : public QObject {
    Q_OBJECT
private slots:
    void mask_data();
    void mask();
    void listing();
    void listingWithoutTrailingSeparator();
    void listingOrderIsCaseBlind();
    void deleteRefusesMissingAndReadOnly();
    void stampTellsKindSizeAndTime();
    void stampTellsPermissions();
    void folderReadsAsPaths_data();
    void folderReadsAsPaths();
    void onlyFilesAreRead_data();
    void onlyFilesAreRead();
    void atomicWriteReplacesWhole();
    void cp1252RoundTripsEveryByte();
};

void TestFsys::mask_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("extension") << "*.chr" << "Alfa.chr" << true;
    // Matching is case-blind, so "*.chr" takes "ALFA.CHR".
    QTest::newRow("extension case") << "*.chr" << "ALFA.CHR" << true;
    QTest::newRow("other extension") << "*.chr" << "Alfa.chrx" << false;
    QTest::newRow("no extension") << "*.chr" << "chr" << false;
    // The star may take nothing, so a name that is only ".chr" matches.
    QTest::newRow("dot only name") << "*.chr" << ".chr" << true;
    QTest::newRow("prefix") << "chars*.chr" << "charsA.chr" << true;
    QTest::newRow("prefix missing") << "chars*.chr" << "A.chr" << false;
    // "*." takes only names with no dot at all.
    QTest::newRow("empty extension takes dotless") << "*." << "README" << true;
    QTest::newRow("empty extension skips dotted") << "*." << "a.chr" << false;
    QTest::newRow("question mark") << "?.chr" << "b.chr" << true;
    QTest::newRow("accented case") << "*.chr" << QString::fromUtf8("Ñandú.CHR") << true;
    QTest::newRow("star takes nothing") << "a*.chr" << "a.chr" << true;
    // The stars must back up: after "a" at index 3 and "b" at index 6, the first dot after that is
    // followed by "x", so the last star must grow past ".x" to reach ".chr" at index 9.
    QTest::newRow("stars back up") << "*a*b*.chr" << "xbxaxab.x.chr" << true;
    // Stars at the end take the empty rest of the name.
    QTest::newRow("trailing stars") << "*.chr**" << "a.chr" << true;
    QTest::newRow("question mark needs a character") << "a?" << "a" << false;
    // A hand-edited extension of many stars must not take exponential time.
    QTest::newRow("many stars, no match") << "*a*a*a*a*a*a*a*a*a*a*a*a*b" << QString(200, QLatin1Char('a')) << false;
    // The same pattern matches once a "b" ends the name.
    QTest::newRow("many stars, match") << "*a*a*a*a*a*a*a*a*a*a*a*a*b" << QString(200, QLatin1Char('a')) + "b" << true;
}

void TestFsys::mask()
{
    QFETCH(QString, mask);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    // The mask is matched against a bare name, with no folder in it.
    QCOMPARE(platform::maskMatches(mask, name), matches);
}

void TestFsys::listing()
{
    Fixture fx;
    fx.write("charfile/beta.chr", "x");
    fx.write("charfile/Alfa.chr", "x");
    fx.write("charfile/GAMMA.CHR", "x");
    fx.write("charfile/notes.txt", "x");
    // A folder whose name fits the mask is left out; only files are listed.
    QDir(fx.path()).mkpath("charfile/folder.chr");
    // The result is bare names in case-blind order, not paths.
    const QStringList names = platform::listMatching(fx.path() + "\\charfile\\*.chr");
    QCOMPARE(names, (QStringList{"Alfa.chr", "beta.chr", "GAMMA.CHR"}));
    // An empty result stands both for no match and for a missing folder.
    QCOMPARE(platform::listMatching(fx.path() + "\\charfile\\*."), QStringList());
    QCOMPARE(platform::listMatching(fx.path() + "\\missing\\*.chr"), QStringList());
}

void TestFsys::listingWithoutTrailingSeparator()
{
    Fixture fx;
    fx.write("chars/inside.chr", "x");
    fx.write("charsBeside.chr", "x");
    // The part after the last separator is the mask, so "chars*.chr" is matched in the fixture's
    // own folder and the file inside chars/ is not listed.
    QCOMPARE(platform::listMatching(fx.path() + "\\chars*.chr"), QStringList{"charsBeside.chr"});
}

// Names that differ in case only, accented and punctuated names, and long
// names alike in their first twenty characters: in the order of their
// case-blind comparison, ties in their own order.
void TestFsys::listingOrderIsCaseBlind()
{
    Fixture fx;
    QStringList names{"b.chr", "B.chr", "a.chr", "_x.chr", "Z.chr", "zz.chr", "10.chr", "9.chr", "[a].chr", "~.chr",
                      "GuardianDelAcantilado_b.chr", "guardiandelacantilado_B.chr", "GuardianDelAcantilado_A.chr",
                      "GuardianDelAcantilado.chr", "guardiandelacantilado_.chr"};
    for (const char* utf8 : {"Á.chr", "á.chr", "ñ.chr", "Ñandú.chr", "éa.chr", "Eb.chr", "GuardianDelAcantilado_Á.chr",
                             "guardiandelacantilado_á.chr", "GuardianDelAcantiladó.chr", "Guardián.chr"})
        names.append(QString::fromUtf8(utf8));
    for (const QString& name : names)
        fx.write("charfile/" + name, "x");
    // The expected order: case-blind first, then ties such as "b.chr" and "B.chr" by plain QString
    // order, which puts "B" (0x42) before "b" (0x62).
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    QCOMPARE(platform::listMatching(fx.path() + "\\charfile\\*.chr"), names);
}

void TestFsys::deleteRefusesMissingAndReadOnly()
{
    Fixture fx;
    fx.write("a.chr", "x");
    fx.write("ro.chr", "x");
    QFile::setPermissions(fx.file("ro.chr"), QFile::ReadOwner | QFile::ReadGroup);
    // A doubled separator still names the file.
    QVERIFY(platform::deleteFile(fx.path() + "\\\\a.chr"));
    QVERIFY(!fx.exists("a.chr"));
    // Deleting a file that is already gone returns false.
    QVERIFY(!platform::deleteFile(fx.path() + "\\a.chr"));
    // A read-only file is refused and stays in place.
    QVERIFY(!platform::deleteFile(fx.path() + "\\ro.chr"));
    QVERIFY(fx.exists("ro.chr"));
    QDir(fx.path()).mkpath("sub.chr");
    // A folder is refused even when its name looks like a file's.
    QVERIFY(!platform::deleteFile(fx.path() + "\\sub.chr"));
}

void TestFsys::stampTellsKindSizeAndTime()
{
    Fixture fx;
    fx.write("f.dat", "12345");
    // 250 ms past a whole second, so a stamp that kept only seconds would fail the comparison
    // below.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC).addMSecs(250);
    {
        QFile f(fx.file("f.dat"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    const platform::FileStamp file = platform::stamp(fx.path() + "\\f.dat");
    QVERIFY(file.exists);
    QVERIFY(!file.isDir);
    QCOMPARE(file.size, 5);
    // The nanoseconds are cut to milliseconds to compare with the time that was set.
    QCOMPARE(file.modifiedNs / 1000000, when.toMSecsSinceEpoch());

    QDir(fx.path()).mkpath("sub");
    const platform::FileStamp folder = platform::stamp(fx.path() + "\\sub");
    QVERIFY(folder.exists && folder.isDir);
    QVERIFY(!platform::stamp(fx.path() + "\\missing.dat").exists);
}

// A change of permissions alone, as one that lets a file be read again,
// changes its stamp; a read stamps the file as a look does.
void TestFsys::stampTellsPermissions()
{
    Fixture fx;
    fx.write("f.chr", "12345");
    const QString path = fx.path() + "\\f.chr";
    // The owner may only write, so the file cannot be read.
    QVERIFY(QFile::setPermissions(fx.file("f.chr"), QFileDevice::WriteOwner));
    const platform::FileStamp closed = platform::stamp(path);
    QVERIFY(QFile::setPermissions(fx.file("f.chr"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    const platform::FileStamp open = platform::stamp(path);
    QCOMPARE(open.size, closed.size);
    QCOMPARE(open.modifiedNs, closed.modifiedNs);
    // Size and time are the same, yet the stamps differ, so the stamp carries the permissions as
    // well.
    QVERIFY(open != closed);
    QByteArray bytes;
    platform::FileStamp read;
    QVERIFY(platform::readFile(path, bytes, &read));
    // The stamp a read reports equals the one stamp() gives for the same file.
    QCOMPARE(read, open);
}

void TestFsys::folderReadsAsPaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a file") << "a.chr";
    QTest::newRow("an accented name") << QString::fromUtf8("Ni\xC3\xB1o.chr");
    QTest::newRow("a missing file") << "missing.chr";
    QTest::newRow("a folder") << "sub.chr";
    QTest::newRow("an empty file") << "empty.chr";
}

// A file read by name in an open folder is read, stamped and refused as
// the same file read by its path.
void TestFsys::folderReadsAsPaths()
{
    QFETCH(QString, name);
    Fixture fx;
    fx.write("a.chr", "[STATS]\r\nGLD=1\r\n");
    fx.write(QString::fromUtf8("Ni\xC3\xB1o.chr"), "[STATS]\r\nGLD=2\r\n");
    fx.write("empty.chr", "");
    QVERIFY(QDir(fx.path()).mkpath("sub.chr"));
    // Names given to folder below are taken inside this folder.
    const platform::Folder folder(fx.path());
    const QString path = fx.path() + "\\" + name;
    // path() joins with a backslash, the same form the path-based calls are given.
    QCOMPARE(folder.path(name), path);

    QByteArray byPath;
    platform::FileStamp readByPath;
    const bool readPath = platform::readFile(path, byPath, &readByPath);
    // Taken right after each read, so each read's own failure is what gets compared.
    const platform::Failure failedByPath = platform::lastFailure();
    QByteArray byName;
    platform::FileStamp readByName;
    QCOMPARE(folder.readFile(name, byName, &readByName), readPath);
    QCOMPARE(platform::lastFailure(), failedByPath);
    QCOMPARE(byName, byPath);
    QCOMPARE(readByName, readByPath);
    QCOMPARE(folder.stamp(name), platform::stamp(path));
    if (readPath)
        QCOMPARE(readByPath, platform::stamp(path));
}

void TestFsys::onlyFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");   // fifo, device, a link to a device elsewhere
    QTest::addColumn<bool>("byName");
    QTest::addColumn<int>("failure");
    // Failure values travel through the test table as int.
    const int special = int(platform::Failure::Special);
    QTest::newRow("a FIFO, by path") << "fifo" << false << special;
    QTest::newRow("a FIFO, by name in the folder") << "fifo" << true << special;
    QTest::newRow("a device, by path") << "device" << false << special;
    QTest::newRow("a device, by name in the folder") << "device" << true << special;
    const int outside = int(platform::Failure::Outside);
    // A link that leads to a device outside the folder fails as Outside, not as Special.
    QTest::newRow("a link to a device elsewhere, by path") << "link" << false << outside;
    QTest::newRow("a link to a device elsewhere, by name") << "link" << true << outside;
}

// A FIFO or a device where a character file was listed is refused as no
// file at once: a FIFO without a writer would hold the read for ever, a
// device would give what it gives.
void TestFsys::onlyFilesAreRead()
{
#ifdef _WIN32
    QSKIP("no FIFOs or devices in a Windows folder");
#else
    QFETCH(QString, kind);
    QFETCH(bool, byName);
    QFETCH(int, failure);
    Fixture fx;
    const QByteArray os = QFile::encodeName(fx.file("x.chr"));
    if (kind == "fifo")
        QVERIFY(::mkfifo(os.constData(), 0644) == 0);
    else if (kind == "link")
        QVERIFY(QFile::link("/dev/null", fx.file("x.chr")));
    else if (::mknod(os.constData(), S_IFCHR | 0644, makedev(1, 3)) != 0)
        QSKIP("only an administrator may make a device");
    const platform::Folder folder(fx.path());
    // The read runs on its own thread, so a read stuck on a FIFO can be given up on after a
    // timeout.
    auto reading = std::async(std::launch::async, [&] {
        QByteArray bytes;
        const bool read = byName ? folder.readFile("x.chr", bytes) : platform::readFile(fx.path() + "\\x.chr", bytes);
        return std::pair(read, platform::lastFailure());
    });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the waiting read go before failing, or the test would wait for it.
        const int writer = ::open(os.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // The open fails when no reader has the FIFO open; then nothing is waiting and there is
        // nothing to close.
        if (writer >= 0)
            ::close(writer);
        QFAIL("the read waits for a writer");
    }
    // Reached only once the read has returned, so get() does not wait.
    const auto [read, why] = reading.get();
    QVERIFY(!read);
    QCOMPARE(int(why), failure);
    // The refused file is left where it was.
    QVERIFY(platform::fileExists(fx.path() + "\\x.chr"));
#endif
}

void TestFsys::atomicWriteReplacesWhole()
{
    Fixture fx;
    fx.write("f.txt", "old content");
    // Here the path is the fixture's forward-slash form, not a backslash path.
    QVERIFY(platform::writeFileAtomic(fx.file("f.txt"), "new"));
    QCOMPARE(fx.read("f.txt"), QByteArray("new"));
    QCOMPARE(QDir(fx.path()).entryList(QDir::Files), QStringList{"f.txt"});   // no temporary left
}

void TestFsys::cp1252RoundTripsEveryByte()
{
    QByteArray all;
    // Every one of the 256 byte values, in order.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    bool ok = false;
    // Decoding and then encoding gives back every byte, and ok stays true.
    QCOMPARE(platform::cp1252::encode(platform::cp1252::decode(all), &ok), all);
    QVERIFY(ok);
    // 0x80 decodes to the euro sign, where Latin-1 would give a control character.
    QCOMPARE(platform::cp1252::decode("\xF1\xE1\x80"), QString::fromUtf8("ñá€"));
    // Qt's own windows-1252 decoder serves as the reference, one byte at a time.
    QStringDecoder converter("windows-1252");
    for (int b = 0; b < 256; ++b)   // alone, a byte may take the Latin-1 shortcut
        QCOMPARE(platform::cp1252::decode(QByteArray(1, char(b))), converter.decode(QByteArray(1, char(b))));
    // A Cyrillic letter has no cp1252 byte, so encoding it sets ok to false.
    platform::cp1252::encode(QString::fromUtf8("ж"), &ok);
    QVERIFY(!ok);
}

// A test main that needs no GUI application.
QTEST_GUILESS_MAIN(TestFsys)
#include "test_fsys.moc"
