// The server saver and its checker on their own, with nothing else writing:
// every save it makes is whole and its last one stays; the checker tells a
// lost save from a torn file.
#include "fixture.h"
#include "serversaver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

using serversaver::ValueEdit;

// A character file as the server writes one: ten sections, CR LF,
// Windows-1252.
QByteArray character(const QByteArray& name)
{
    // The name goes only into the Email value, so the bases, and with them the saves, of different
    // characters differ.
    return crlf({"[FLAGS]", "Muerto=0", "Ban=0", "", "[ATRIBUTOS]", "AT1=15", "AT2=17", "", "[CONTACTO]",
                 "Email=" + name + "@example.com", "", "[INIT]", "Genero=Mujer", "Clase=Palad\xEDn",
                 "Desc=Se\xF1or de las monta\xF1" "as", "", "[STATS]", "GLD=1200", "ELV=12", "EXP=3400", "",
                 "[MUERTES]", "UserMuertes=2", "", "[INVENTORY]", "CantidadItems=2", "Obj1=12-1-0", "Obj2=40-3-0", "",
                 "[REP]", "Asesino=0", "Nobles=1500", "Promedio=250", "", "[HECHIZOS]", "H1=1", "H2=7", "H3=0"});
}

// 77 differs from the ELV=12 in character(), so the edit always changes a save.
const ValueEdit kElv{"STATS", "ELV", "77"};

// The saver as a second process, writing its log where given.
struct Saver {
    explicit Saver(const QString& logPath) : log(logPath) {}
    // Killing here keeps a test that returns early from leaving a saver running; killing a process
    // that has ended does nothing harmful.
    ~Saver()
    {
        process.kill();
        process.waitForFinished();
    }
    QProcess process;
    const QString log;

    bool start(const QStringList& arguments)
    {
        // --log is appended to every argument list, so the tests never pass it themselves.
        process.start(serverSaverProgram(), arguments + QStringList{"--log", log});
        // Waits up to 30 s for the first output and accepts only "ready\n" as the first line,
        // which run prints once every base is in the log.
        return process.waitForStarted() && process.waitForReadyRead(30000) && process.readLine() == "ready\n";
    }
    // The saver's exit code; -1 when it did not end by itself.
    int finish()
    {
        // A saver still running after 60 s, or one that crashed, gives -1, apart from its own
        // codes 0, 1 and 2.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }
};

}  // namespace

class TestServerSaver : public QObject {
    Q_OBJECT
private slots:
    void everySaveIsWhole_data();
    void everySaveIsWhole();
    void saveContent_data();
    void saveContent();
    void withEdit_data();
    void withEdit();
    void checkTellsWhatAFileHolds_data();
    void checkTellsWhatAFileHolds();
    void logThatDoesNotHoldTogether_data();
    void logThatDoesNotHoldTogether();
    void killedInTheMiddleOfASave_data();
    void killedInTheMiddleOfASave();
    void stopsAtTheStopFile();
    void badArguments_data();
    void badArguments();
};

void TestServerSaver::everySaveIsWhole_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("writers");
    QTest::addColumn<bool>("byMatch");
    // Files named one by one, with one writer.
    QTest::newRow("in place, one writer") << QString("inplace") << 1 << false;
    // Four files matched among three writers, so writer 0 saves two of them.
    QTest::newRow("in place, three writers") << QString("inplace") << 3 << true;
    // By rename, with two writers of two files each.
    QTest::newRow("by rename") << QString("rename") << 2 << true;
}

// Each file ends with its last save, written in place into the same file or
// as a new file renamed over it; a file the match leaves out is not touched.
void TestServerSaver::everySaveIsWhole()
{
    QFETCH(QString, mode);
    QFETCH(int, writers);
    QFETCH(bool, byMatch);
    Fixture fx;
    const QStringList names{"Aldara.chr", "Brakus.chr", "Ceren.chr", "Dravok.chr"};
    // The files as they were, held open: a save in place shows in them, a
    // new file renamed over them does not.
    std::map<QString, std::unique_ptr<QFile>> held;
    // Each file is opened before the saver starts, so the handle shows which file the path held at
    // the start.
    for (const QString& name : names) {
        fx.write("charfile/" + name, character(name.toLatin1()));
        held[name] = std::make_unique<QFile>(fx.file("charfile/" + name));
        QVERIFY(held[name]->open(QIODevice::ReadOnly));
    }
    // notas.txt matches neither *.chr nor the listed names, so it must stay as it was.
    fx.write("charfile/notas.txt", "sin cambios\r\n");
    Saver saver(fx.file("saver.log"));
    // Three lines a piece with 0-2 ms pauses keep the run short while every save is still written
    // in several pieces.
    QVERIFY(saver.start({"--folder", fx.file("charfile"), byMatch ? "--match" : "--files",
                         byMatch ? "*.chr" : names.join(','), "--mode", mode, "--saves", "3", "--lines", "3",
                         "--pause", "0-2", "--writers", QString::number(writers)}));
    QCOMPARE(saver.finish(), 0);

    const serversaver::Check check = serversaver::check(fx.file("charfile"), saver.log);
    QCOMPARE(check.error, QString());
    QCOMPARE(check.lost, QStringList());
    QCOMPARE(check.torn, QStringList());
    // Four files with three saves each make 12.
    QCOMPARE(check.saves, 12);
    for (const QString& name : names) {
        const QByteArray last = serversaver::saveContent(character(name.toLatin1()), 3);
        QCOMPARE(fx.read("charfile/" + name), last);
        // In place, the held handle reads the same file and sees save 3; by rename it still reads
        // the file that was replaced, holding the base.
        QCOMPARE(held[name]->readAll(), mode == "inplace" ? last : character(name.toLatin1()));
    }
    QCOMPARE(fx.read("charfile/notas.txt"), QByteArray("sin cambios\r\n"));
    // Four character files and the notes; a temporary left by a save by rename would make six.
    QCOMPARE(QDir(fx.file("charfile")).entryList(QDir::Files).size(), names.size() + 1);   // no temporary left
}

void TestServerSaver::saveContent_data()
{
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("save");
    // SAVE=12 goes right after the header, ahead of ELV.
    QTest::newRow("first key of STATS")
        << crlf({"[INIT]", "Clase=Palad\xEDn", "[STATS]", "ELV=3", "[REP]", "Nobles=1"}) << 12
        << crlf({"[INIT]", "Clase=Palad\xEDn", "[STATS]", "SAVE=12", "ELV=3", "[REP]", "Nobles=1"});
    QTest::newRow("section named in another case") << crlf({"[Stats]", "ELV=3"}) << 2
                                                    << crlf({"[Stats]", "SAVE=2", "ELV=3"});
    // A last line end is there, so [STATS] follows at once.
    QTest::newRow("no STATS: added at the end") << crlf({"[INIT]", "Clase=Mago"}) << 1
                                                << crlf({"[INIT]", "Clase=Mago", "[STATS]", "SAVE=1"});
    // The base lacks its last line end, so one is added before [STATS].
    QTest::newRow("no STATS, no last line end") << QByteArray("[INIT]\r\nClase=Mago") << 4
                                                << crlf({"[INIT]", "Clase=Mago", "[STATS]", "SAVE=4"});
    QTest::newRow("STATS last, without its line end") << QByteArray("[INIT]\r\n[STATS]") << 3
                                                      << crlf({"[INIT]", "[STATS]", "SAVE=3"});
    QTest::newRow("save 0 is the base") << crlf({"[STATS]", "ELV=3"}) << 0 << crlf({"[STATS]", "ELV=3"});
}

void TestServerSaver::saveContent()
{
    QFETCH(QByteArray, base);
    QFETCH(int, number);
    QFETCH(QByteArray, save);
    QCOMPARE(serversaver::saveContent(base, number), save);
}

void TestServerSaver::withEdit_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("edited");
    // Everything after '=' is replaced, the space included, while the key keeps its case and its
    // space before '='.
    QTest::newRow("the key's value, its spelling kept")
        << crlf({"[INIT]", "ELV=1", "[STATS]", "GLD=5", "elv = 3", "[REP]"})
        << crlf({"[INIT]", "ELV=1", "[STATS]", "GLD=5", "elv =77", "[REP]"});
    QTest::newRow("the first of two lines") << crlf({"[STATS]", "ELV=3", "ELV=4"}) << crlf({"[STATS]", "ELV=77", "ELV=4"});
    // The first section whose name matches without regard to case is the one edited.
    QTest::newRow("the first section of the name")
        << crlf({"[stats]", "ELV=3", "[STATS]", "ELV=4"}) << crlf({"[stats]", "ELV=77", "[STATS]", "ELV=4"});
    // The value runs to the end of the content when the last line has no line end.
    QTest::newRow("last line without its end") << QByteArray("[STATS]\r\nELV=3") << QByteArray("[STATS]\r\nELV=77");
    QTest::newRow("key only in another section") << crlf({"[INIT]", "ELV=1", "[STATS]", "GLD=5"})
                                                 << crlf({"[INIT]", "ELV=1", "[STATS]", "GLD=5"});
    QTest::newRow("no such section") << crlf({"[INIT]", "ELV=1"}) << crlf({"[INIT]", "ELV=1"});
}

void TestServerSaver::withEdit()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, edited);
    QCOMPARE(serversaver::withEdit(content, kElv), edited);
    // An empty edit leaves any content unchanged.
    QCOMPARE(serversaver::withEdit(content, {}), content);
}

void TestServerSaver::checkTellsWhatAFileHolds_data()
{
    // A null array removes the file; QByteArray("") is not null and writes an empty one.
    QTest::addColumn<QByteArray>("content");   // null: no file
    QTest::addColumn<QString>("verdict");
    const QByteArray base = character("Aldara");
    // The saver in the test makes three saves of each file, so save 3 is the last and save 2 an
    // older one.
    const QByteArray last = serversaver::saveContent(base, 3);
    const QByteArray older = serversaver::saveContent(base, 2);
    QTest::newRow("the last save") << last << QString("whole");
    QTest::newRow("the last save, edited") << serversaver::withEdit(last, kElv) << QString("whole");
    QTest::newRow("an older save") << older << QString("lost");
    QTest::newRow("an older save, edited") << serversaver::withEdit(older, kElv) << QString("lost");
    QTest::newRow("the base") << base << QString("lost");
    QTest::newRow("no file") << QByteArray() << QString("lost");
    // A value of 78 matches neither the last save nor its kElv edit.
    QTest::newRow("another edit") << serversaver::withEdit(last, {"STATS", "ELV", "78"}) << QString("torn");
    // A cut file equals no save whole, so whatever number it tells, it is torn.
    QTest::newRow("cut short") << last.left(last.size() / 2) << QString("torn");
    QTest::newRow("cut short, edited") << serversaver::withEdit(last.left(last.size() / 2), kElv) << QString("torn");
    QTest::newRow("empty") << QByteArray("") << QString("torn");
    // The size stays that of the last save, but the content differs.
    QTest::newRow("NUL bytes at the end") << last.left(last.size() - 40) + QByteArray(40, '\0') << QString("torn");
    // It still tells SAVE=2 but is not save 2 whole, so it is torn and not lost.
    QTest::newRow("an older save cut short") << older.left(older.size() - 5) << QString("torn");
    // The whole last save is in it, but it does not equal it, so it is torn.
    QTest::newRow("the last save after a cut one") << last.left(100) + last << QString("torn");
}

void TestServerSaver::checkTellsWhatAFileHolds()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, verdict);
    Fixture fx;
    fx.write("charfile/Aldara.chr", character("Aldara"));
    fx.write("charfile/Brakus.chr", character("Brakus"));
    Saver saver(fx.file("saver.log"));
    // By rename with no pauses the two files get three saves each, six in all.
    QVERIFY(saver.start({"--folder", fx.file("charfile"), "--match", "*.chr", "--mode", "rename", "--saves", "3",
                         "--pause", "0-0"}));
    QCOMPARE(saver.finish(), 0);
    if (content.isNull())
        QVERIFY(QFile::remove(fx.file("charfile/Aldara.chr")));
    else
        fx.write("charfile/Aldara.chr", content);
    // The other file gets the edit, so an edited last save must count neither as lost nor as torn.
    fx.write("charfile/Brakus.chr", serversaver::withEdit(fx.read("charfile/Brakus.chr"), kElv));

    const serversaver::Check check = serversaver::check(fx.file("charfile"), saver.log, kElv);
    QCOMPARE(check.error, QString());
    QCOMPARE(check.saves, 6);
    QCOMPARE(check.lost, verdict == "lost" ? QStringList{"Aldara.chr"} : QStringList());
    QCOMPARE(check.torn, verdict == "torn" ? QStringList{"Aldara.chr"} : QStringList());
}

void TestServerSaver::logThatDoesNotHoldTogether_data()
{
    QTest::addColumn<QByteArray>("log");
    // The log is written by hand in the saver's format: a base line with base64 content, and the
    // SHA-1 hex of save 1 and of save 2.
    const QByteArray base = "base a.chr " + crlf({"[STATS]", "ELV=3"}).toBase64() + '\n';
    const QByteArray save1 = QCryptographicHash::hash(crlf({"[STATS]", "SAVE=1", "ELV=3"}), QCryptographicHash::Sha1).toHex();
    const QByteArray save2 = QCryptographicHash::hash(crlf({"[STATS]", "SAVE=2", "ELV=3"}), QCryptographicHash::Sha1).toHex();
    // Save 2's hash under number 1.
    QTest::newRow("another hash") << base + "save a.chr 1 " + save2 + '\n';
    // Number 2 with no save 1 before it.
    QTest::newRow("a save skipped") << base + "save a.chr 2 " + save2 + '\n';
    // b.chr has no base line.
    QTest::newRow("a file without base") << base + "save b.chr 1 " + save1 + '\n';
    // Four fields, but the first word is not save.
    QTest::newRow("a line of nothing known") << base + "saved a.chr 1 " + save1 + '\n';
    // Null: no log file is written, so readLog finds none.
    QTest::newRow("no log") << QByteArray();
}

void TestServerSaver::logThatDoesNotHoldTogether()
{
    QFETCH(QByteArray, log);
    Fixture fx;
    fx.write("a.chr", crlf({"[STATS]", "SAVE=1", "ELV=3"}));
    if (!log.isNull())
        fx.write("saver.log", log);
    // check hands on the error readLog found.
    QVERIFY(!serversaver::check(fx.path(), fx.file("saver.log")).error.isEmpty());
    QVERIFY(!serversaver::readLog(fx.file("saver.log")).error.isEmpty());
}

void TestServerSaver::killedInTheMiddleOfASave_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("torn");
    QTest::newRow("in place: torn") << QString("inplace") << QStringList{"Aldara.chr"};
    QTest::newRow("by rename: the old file stays") << QString("rename") << QStringList();
}

// A server that stops for good after the first line of a save: in place,
// the file is what the checker must catch; by rename, the file never saw it.
void TestServerSaver::killedInTheMiddleOfASave()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, torn);
    Fixture fx;
    const QByteArray base = character("Aldara");
    fx.write("charfile/Aldara.chr", base);
    Saver saver(fx.file("saver.log"));
    // One line a piece and a ten-minute pause: the saver writes "[FLAGS]\r\n" and then rests, so
    // the kill lands in the middle of the save.
    QVERIFY(saver.start({"--folder", fx.file("charfile"), "--files", "Aldara.chr", "--mode", mode, "--saves", "1",
                         "--lines", "1", "--pause", "600000-600000"}));
    // The begin line follows the base line, hence the leading line end; it is logged before the
    // file is touched.
    QTRY_VERIFY(fx.read("saver.log").contains("\nbegin Aldara.chr 1\n"));
    if (mode == "inplace")
        QTRY_COMPARE(fx.read("charfile/Aldara.chr"), QByteArray("[FLAGS]\r\n"));
    saver.process.kill();
    QVERIFY(saver.process.waitForFinished());

    const serversaver::Check check = serversaver::check(fx.file("charfile"), saver.log);
    QCOMPARE(check.error, QString());
    // No save line was logged, so last is 0 and the file must still be the base; "[FLAGS]\r\n"
    // tells no number and is not the base, so it is torn.
    QCOMPARE(check.saves, 0);
    QCOMPARE(check.lost, QStringList());
    QCOMPARE(check.torn, torn);
    if (torn.isEmpty())
        QCOMPARE(fx.read("charfile/Aldara.chr"), base);
}

void TestServerSaver::stopsAtTheStopFile()
{
    Fixture fx;
    fx.write("charfile/Aldara.chr", character("Aldara"));
    fx.write("charfile/Brakus.chr", character("Brakus"));
    Saver saver(fx.file("saver.log"));
    QVERIFY(saver.start({"--folder", fx.file("charfile"), "--match", "*.chr", "--mode", "inplace", "--saves", "0",
                         "--stop-file", fx.file("stop"), "--pause", "0-1", "--writers", "3"}));   // one with no file
    QTRY_VERIFY(serversaver::readLog(saver.log).saveCount >= 4);
    // Writers look for the stop file before each save, so a save in progress finishes and the
    // saver ends with 0.
    fx.write("stop", "");
    QCOMPARE(saver.finish(), 0);

    const serversaver::Check check = serversaver::check(fx.file("charfile"), saver.log);
    QCOMPARE(check.error, QString());
    QVERIFY(check.saves >= 4);
    QCOMPARE(check.lost, QStringList());
    QCOMPARE(check.torn, QStringList());
    const serversaver::Log log = serversaver::readLog(saver.log);
    QCOMPARE(fx.read("charfile/Brakus.chr"),
             serversaver::saveContent(character("Brakus"), int(log.saves.at("Brakus.chr").size())));
}

void TestServerSaver::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The pieces every row shares are appended in badArguments, so the rows differ only in what
    // they lack or add.
    QTest::newRow("no mode") << QStringList{"--files", "a.chr", "--saves", "1"};
    QTest::newRow("another mode") << QStringList{"--files", "a.chr", "--mode", "append", "--saves", "1"};
    QTest::newRow("for ever without a stop file") << QStringList{"--files", "a.chr", "--mode", "inplace", "--saves", "0"};
    QTest::newRow("files and a match") << QStringList{"--files", "a.chr", "--match", "*.chr", "--mode", "inplace"};
    QTest::newRow("no files") << QStringList{"--mode", "inplace"};
    QTest::newRow("unknown option") << QStringList{"--files", "a.chr", "--mode", "inplace", "--fast", "1"};
    QTest::newRow("pause the wrong way round") << QStringList{"--files", "a.chr", "--mode", "inplace", "--pause", "20-5"};
    // --saves takes "--folder" from the appended arguments as its value, which is not a number.
    QTest::newRow("option without value") << QStringList{"--files", "a.chr", "--mode", "inplace", "--saves"};
}

void TestServerSaver::badArguments()
{
    QFETCH(QStringList, arguments);
    Fixture fx;
    fx.write("a.chr", character("Aldara"));
    QProcess saver;
    // The folder and the log are appended to every row, so only the row's own fault can make
    // parsing fail.
    saver.start(serverSaverProgram(), arguments + QStringList{"--folder", fx.path(), "--log", fx.file("saver.log")});
    QVERIFY(saver.waitForFinished());
    QCOMPARE(saver.exitCode(), 2);
    QCOMPARE(fx.read("a.chr"), character("Aldara"));
    // Parsing fails before the log is opened, so no log file is made and the character file is
    // never touched.
    QVERIFY(!fx.exists("saver.log"));
}

QTEST_GUILESS_MAIN(TestServerSaver)
#include "test_serversaver.moc"
