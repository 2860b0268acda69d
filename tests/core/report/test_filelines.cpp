/*
 * Checks that report::FileLines splits raw file bytes into lines exactly as report::splitLines
 * splits the same bytes decoded as Windows-1252, with CR, LF and CR LF each ending one line. It
 * also checks that readFileLines reads a name in a folder and returns nothing for a missing name,
 * a folder, or a path leading out of the folder.
 */
#include "report/charfile.h"
#include "report/filelines.h"
#include "platform/cp1252.h"
#include "platform/fsys.h"

#include "fixture.h"

#include <QtTest>

class TestFileLines : public QObject {
    Q_OBJECT
private slots:
    void linesAsTheReportSplitsThem_data();
    void linesAsTheReportSplitsThem();
    void readFromTheFolder_data();
    void readFromTheFolder();
};

void TestFileLines::linesAsTheReportSplitsThem_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("one blank line") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("CR LF") << crlf({"[A]", "k=1", "", "j=2"}) << QStringList{"[A]", "k=1", "", "j=2"};
    QTest::newRow("last line open") << QByteArray("a=1\r\nb=2") << QStringList{"a=1", "b=2"};
    QTest::newRow("lone LF and lone CR") << QByteArray("a\nb\rc\r\n") << QStringList{"a", "b", "c"};
    // A lone CR ends "a=1", then CR LF ends an empty line, so three lines result.
    QTest::newRow("CR CR LF") << QByteArray("a=1\r\r\nb=2") << QStringList{"a=1", "", "b=2"};
    // LF followed by CR is two line ends, not one pair, which leaves an empty line between "a" and
    // "b".
    QTest::newRow("LF CR") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("ends in lone CR") << QByteArray("a\r") << QStringList{"a"};
    // CR, then CR LF, then LF: three line ends, so three empty lines.
    QTest::newRow("only line ends") << QByteArray("\r\r\n\n") << QStringList{"", "", ""};
    // Bytes are decoded as Windows-1252, so 0xF1 becomes ñ and 0x80 becomes €.
    QTest::newRow("Windows-1252") << crlf({"Desc=Se\xF1or \x80"}) << QStringList{QString::fromUtf8("Desc=Señor €")};
}

void TestFileLines::linesAsTheReportSplitsThem()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, lines);
    const report::FileLines file(content);
    QStringList found;
    for (qsizetype i = 0; i < file.count(); ++i)
        found.append(file.text(i));
    QCOMPARE(found, lines);
    // The same lines the report of a whole text has.
    const QString text = platform::cp1252::decode(content);
    QStringList split;
    for (QStringView line : report::splitLines(text))
        split.append(line.toString());
    QCOMPARE(found, split);
}

void TestFileLines::readFromTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lines");   // -1: not read
    QTest::addColumn<int>("failure");
    QTest::newRow("file") << "Uno.chr" << 2 << int(platform::Failure::None);
    QTest::newRow("missing") << "Gone.chr" << -1 << int(platform::Failure::Missing);
    QTest::newRow("folder") << "Folder.chr" << -1 << int(platform::Failure::NotAFile);
    QTest::newRow("path out of the folder") << "../velmora.ini" << -1 << int(platform::Failure::None);
}

void TestFileLines::readFromTheFolder()
{
    QFETCH(QString, name);
    QFETCH(int, lines);
    QFETCH(int, failure);
    Fixture fx;
    // Folder.chr exists only as a directory, created by placing Inner.chr inside it.
    fx.standard({{"Uno.chr", crlf({"[INIT]", "a=1"})}, {"Folder.chr/Inner.chr", crlf({"b=2"})}});
    const QString folder = fx.file("charfile") + QStringLiteral("/");
    const std::optional<report::FileLines> read = report::readFileLines(folder, name);
    QCOMPARE(read ? int(read->count()) : -1, lines);
    // The failure kind is compared only when one is expected, so the out-of-folder row checks just
    // that nothing was read.
    if (failure != int(platform::Failure::None))
        QCOMPARE(int(platform::lastFailure()), failure);
}

QTEST_GUILESS_MAIN(TestFileLines)
#include "test_filelines.moc"
