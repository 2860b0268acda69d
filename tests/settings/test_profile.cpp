/*
 * Tests the INI-style reading and writing in profile, first on byte buffers with profile::read and
 * profile::write, then on real files through GetVar, WriteVar and ReplaceVar inside a Fixture
 * folder. The read rows pin down the parsing: CR, LF and CR LF line ends, trimming, case-blind
 * names, the first matching section and key, quote stripping, and a value cut to the buffer size.
 * The write rows check that only the value's bytes change, where a missing key or section is
 * added, and which names and values are refused. The file tests add backslash paths, single-byte
 * text, permissions and the reason WriteFailure reports.
 */
#include "platform/fsys.h"
#include "settings/APIFunctions.h"
#include "settings/profile.h"

#include "fixture.h"

#include <QFile>
#include <QtTest>

class TestProfile : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void readCutsToBuffer();
    void write_data();
    void write();
    void writeRefusesBrokenLines_data();
    void writeRefusesBrokenLines();
    void getVarOnFiles();
    void writeVarOnFiles();
    void writeVarKeepsUnchangedFileUntouched();
    void writeVarFailsOnReadOnlyFile();
    void writeVarRefusesUnencodableText();
    void replaceVarOnlyChangesAKeyThere();
    void writeTellsWhyItFailed_data();
    void writeTellsWhyItFailed();
};

// Each row gives the file bytes, the section, the key and the value read back; def matches the
// default passed by read(), so a row expecting it expects no match.
void TestProfile::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray def = "<def>";
    QTest::newRow("crlf") << QByteArray("[S]\r\nk=v\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("v");
    QTest::newRow("lf") << QByteArray("[S]\nk=v\n") << QByteArray("S") << QByteArray("k") << QByteArray("v");
    // A lone CR also ends a line; otherwise the second key would be swallowed into the value of k.
    QTest::newRow("lone cr") << QByteArray("[S]\rk=v\rj=w") << QByteArray("S") << QByteArray("j") << QByteArray("w");
    // Any mix of line ends parses, and a last line with no end still counts.
    QTest::newRow("mixed ends, no final end") << QByteArray("[S]\r\na=1\nb=2\rc=3") << QByteArray("S") << QByteArray("c") << QByteArray("3");
    // Spaces and tabs are trimmed around the brackets, the section name, the key and the value,
    // while the blank inside "v w" stays.
    QTest::newRow("blanks trimmed") << QByteArray("  [ S ]  \r\n\t k \t=  v w \t\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("v w");
    // Both the section and the key match whatever their case.
    QTest::newRow("section case") << QByteArray("[stats]\r\nELV=5\r\n") << QByteArray("STATS") << QByteArray("elv") << QByteArray("5");
    QTest::newRow("text after ] ignored") << QByteArray("[S] junk\r\nk=v\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("v");
    // The name runs to the last ] on the line, so "[a]b]" names section a]b, while in the row
    // above the last ] follows S and the junk is dropped.
    QTest::newRow("name runs to last ]") << QByteArray("[a]b]\r\nk=v\r\n") << QByteArray("a]b") << QByteArray("k") << QByteArray("v");
    // "[T" has no ], so it opens no section and k=v still belongs to S.
    QTest::newRow("[ without ] is no header") << QByteArray("[S]\r\n[T\r\nk=v\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("v");
    QTest::newRow("comment line") << QByteArray("[S]\r\n;k=x\r\nk=v\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("v");
    QTest::newRow("value holds =") << QByteArray("[S]\r\nk=a=b\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("a=b");
    QTest::newRow("line without = is no key") << QByteArray("[S]\r\nk\r\nk=v\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("v");
    // Only the first [S] is searched: its k is missing, so the second [S] holding k=v is never
    // reached and the default comes back.
    QTest::newRow("first section only") << QByteArray("[S]\r\na=1\r\n[T]\r\n[S]\r\nk=v\r\n") << QByteArray("S") << QByteArray("k") << def;
    // The first matching key wins even when a later one differs only in case.
    QTest::newRow("first key wins") << QByteArray("[S]\r\nk=1\r\nK=2\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("1");
    QTest::newRow("key in other section") << QByteArray("[T]\r\nk=1\r\n[S]\r\n") << QByteArray("S") << QByteArray("k") << def;
    QTest::newRow("double quotes") << QByteArray("[S]\r\nk=\"a b\"\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("a b");
    QTest::newRow("single quotes") << QByteArray("[S]\r\nk='x'\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("x");
    // Quotes are removed only as a matching pair at both ends; a mismatched pair or a single quote
    // character comes back as it is.
    QTest::newRow("unmatched quotes kept") << QByteArray("[S]\r\nk=\"x'\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("\"x'");
    QTest::newRow("lone quote kept") << QByteArray("[S]\r\nk=\"\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("\"");
    // A key with nothing after = is found and yields an empty value, not the default.
    QTest::newRow("empty value is not default") << QByteArray("[S]\r\nk=\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("");
    QTest::newRow("missing key") << QByteArray("[S]\r\nj=1\r\n") << QByteArray("S") << QByteArray("k") << def;
    QTest::newRow("missing section") << QByteArray("[T]\r\nk=1\r\n") << QByteArray("S") << QByteArray("k") << def;
    QTest::newRow("empty text") << QByteArray() << QByteArray("S") << QByteArray("k") << def;
    // A key above the first header belongs to no section.
    QTest::newRow("key before any section") << QByteArray("k=1\r\n[S]\r\n") << QByteArray("S") << QByteArray("k") << def;
    // The explicit length 11 keeps the NUL inside the buffer; the value comes back with its NUL,
    // so reading goes by length and not by C-string end.
    QTest::newRow("nul bytes") << QByteArray("[S]\r\nk=a\0b\r\n", 11) << QByteArray("S") << QByteArray("k") << QByteArray("a\0b", 3);
    // A byte outside ASCII passes through unchanged: read works on raw bytes.
    QTest::newRow("cp1252 bytes") << QByteArray("[S]\r\nNombre=Se\xF1or\r\n") << QByteArray("S") << QByteArray("nombre") << QByteArray("Se\xF1or");
    // A line of 4 << 20 = 4,194,304 '[' characters has no ], so it is no header, and the key after
    // it is still found: the 5000 buffer bounds the value, not the line.
    QTest::newRow("line of megabytes before the key") << "[S]\r\n" + QByteArray(4 << 20, '[') + "\r\nk=v" << QByteArray("S") << QByteArray("k") << QByteArray("v");
}

void TestProfile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, expected);
    // 5000 is the buffer size that limits the value's length, as readCutsToBuffer shows.
    QCOMPARE(profile::read(content, section, key, "<def>", 5000), expected);
}

// The returned value is one byte shorter than the buffer size: 6000 bytes with size 5000 give
// 4999, and size 4 gives 3.
void TestProfile::readCutsToBuffer()
{
    const QByteArray longValue(6000, 'x');
    const QByteArray content = "[S]\r\nk=" + longValue + "\r\n";
    QCOMPARE(profile::read(content, "S", "k", {}, 5000), QByteArray(4999, 'x'));
    QCOMPARE(profile::read(content, "S", "k", {}, 4), QByteArray("xxx"));
}

// Each row gives the file bytes before, the section, key and value written, and the exact bytes
// expected after.
void TestProfile::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("replace value only")
        << QByteArray("[S]\r\na=1\r\nk=old\r\nb=2\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("new")
        << QByteArray("[S]\r\na=1\r\nk=new\r\nb=2\r\n");
    // Only the text after = changes: "Nivel = 3" becomes "Nivel =12", keeping the key's spelling
    // and the blank before =, while the LF and lone CR ends elsewhere stay untouched.
    QTest::newRow("keeps spelling, blanks and other line ends")
        << QByteArray("[s]\nNivel = 3\r\nx=1\r") << QByteArray("S") << QByteArray("NIVEL") << QByteArray("12")
        << QByteArray("[s]\nNivel =12\r\nx=1\r");
    QTest::newRow("first matching key only")
        << QByteArray("[S]\r\nk=1\r\nk=2\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("9")
        << QByteArray("[S]\r\nk=9\r\nk=2\r\n");
    // The key goes into the first [S] even though a later [S] already holds k, and that later k=2
    // is left alone.
    QTest::newRow("first matching section only")
        << QByteArray("[S]\r\na=1\r\n[S]\r\nk=2\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("9")
        << QByteArray("[S]\r\na=1\r\nk=9\r\n[S]\r\nk=2\r\n");
    // A missing key is inserted right after the section's last non-blank line, so the blank line
    // separating [T] stays below it.
    QTest::newRow("missing key after last non-blank line")
        << QByteArray("[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("v")
        << QByteArray("[S]\r\na=1\r\nk=v\r\n\r\n[T]\r\nb=2\r\n");
    // A header with no line end first gets CR LF, then the new key line.
    QTest::newRow("missing key in empty last section without line end")
        << QByteArray("[T]\r\nb=2\r\n[S]") << QByteArray("S") << QByteArray("k") << QByteArray("v")
        << QByteArray("[T]\r\nb=2\r\n[S]\r\nk=v\r\n");
    // A missing section is appended at the end as a header plus the key, each ending in CR LF.
    QTest::newRow("missing section appended")
        << QByteArray("[T]\r\nb=2\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("v")
        << QByteArray("[T]\r\nb=2\r\n[S]\r\nk=v\r\n");
    QTest::newRow("missing section, no final line end")
        << QByteArray("[T]\r\nb=2") << QByteArray("S") << QByteArray("k") << QByteArray("v")
        << QByteArray("[T]\r\nb=2\r\n[S]\r\nk=v\r\n");
    QTest::newRow("empty file")
        << QByteArray() << QByteArray("S") << QByteArray("k") << QByteArray("v") << QByteArray("[S]\r\nk=v\r\n");
    QTest::newRow("empty value")
        << QByteArray("[S]\r\nk=5\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("")
        << QByteArray("[S]\r\nk=\r\n");
    // A line starting with ; is a comment, so k is added as a new line after it.
    QTest::newRow("commented key is not the key")
        << QByteArray("[S]\r\n;k=1\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("2")
        << QByteArray("[S]\r\n;k=1\r\nk=2\r\n");
    // The written "5  " trims to the stored "5", so the line, trailing blanks included, stays byte
    // for byte.
    QTest::newRow("same value leaves bytes")
        << QByteArray("[S]\nk=5  \n") << QByteArray("S") << QByteArray("k") << QByteArray("5  ")
        << QByteArray("[S]\nk=5  \n");
}

void TestProfile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);
    // An empty optional means write() refused the request.
    const auto written = profile::write(before, section, key, value);
    QVERIFY(written.has_value());
    QCOMPARE(*written, after);
    // Reading the result back must give the trimmed value, which ties the write rules to the read
    // rules.
    QCOMPARE(profile::read(*written, section, key, "<def>", 5000), value.trimmed());
}

// Section, key and value combinations write() must refuse; every row is tried against the same
// small file.
void TestProfile::writeRefusesBrokenLines_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("value with LF") << QByteArray("S") << QByteArray("k") << QByteArray("a\nb");
    QTest::newRow("value with CR") << QByteArray("S") << QByteArray("k") << QByteArray("a\rb");
    QTest::newRow("key with =") << QByteArray("S") << QByteArray("k=x") << QByteArray("1");
    QTest::newRow("empty key") << QByteArray("S") << QByteArray(" ") << QByteArray("1");
    QTest::newRow("key starting with [") << QByteArray("S") << QByteArray("[x") << QByteArray("1");
    QTest::newRow("section with ]") << QByteArray("S]") << QByteArray("k") << QByteArray("1");
    QTest::newRow("empty section") << QByteArray("") << QByteArray("k") << QByteArray("1");
}

void TestProfile::writeRefusesBrokenLines()
{
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QVERIFY(!profile::write("[S]\r\nk=1\r\n", section, key, value).has_value());
}

// GetVar takes a backslash path, decodes the file's single-byte text into a QString and gives an
// empty QString for a missing section or a missing file.
void TestProfile::getVarOnFiles()
{
    Fixture fx;
    fx.write("data/OBJ.dat", "[OBJ57]\r\nName=Poci\xF3n Roja\r\n[OBJ58]\r\nName=" + QByteArray(6000, 'a') + "\r\n");
    const QString file = fx.path() + "\\data\\\\OBJ.dat";   // doubled separator as the windows join it
    QCOMPARE(GetVar(file, "OBJ57", "Name"), QString::fromUtf8("Poción Roja"));
    // The 6000-byte value comes back cut to 4999 characters, the same limit as read() with 5000.
    QCOMPARE(GetVar(file, "OBJ58", "Name").size(), 4999);
    QCOMPARE(GetVar(file, "OBJ59", "Name"), QString());
    QCOMPARE(GetVar(fx.path() + "\\missing.dat", "OBJ57", "Name"), QString());
}

// WriteVar encodes "6ñ" to the file's single-byte form, changes only the ELV line and keeps Desc's
// non-UTF-8 byte as it was.
void TestProfile::writeVarOnFiles()
{
    Fixture fx;
    const QByteArray before = "[INIT]\r\nDesc=Se\xF1or\r\n[STATS]\r\nELV=5\r\nGLD=10\r\n";
    fx.write("c/A.chr", before);
    QVERIFY(WriteVar(fx.path() + "\\c\\\\A.chr", "STATS", "ELV", QString::fromUtf8("6ñ")));
    QCOMPARE(fx.read("c/A.chr"), QByteArray("[INIT]\r\nDesc=Se\xF1or\r\n[STATS]\r\nELV=6\xF1\r\nGLD=10\r\n"));
    // A file that does not exist yet is created in an existing folder.
    QVERIFY(WriteVar(fx.path() + "\\c\\New.chr", "S", "k", "v"));
    QCOMPARE(fx.read("c/New.chr"), QByteArray("[S]\r\nk=v\r\n"));
    // A file in a missing folder fails, and the folder is not created.
    QVERIFY(!WriteVar(fx.path() + "\\nofolder\\B.chr", "S", "k", "v"));
    QVERIFY(!fx.exists("nofolder"));
}

// The file is owner-read-only, yet WriteVar succeeds because the value equals the stored one, so
// nothing is written.
void TestProfile::writeVarKeepsUnchangedFileUntouched()
{
    Fixture fx;
    fx.write("A.chr", "[S]\r\nk=5\r\n");
    const QString file = fx.file("A.chr");
    QFile::setPermissions(file, QFile::ReadOwner);   // a write would fail
    QVERIFY(WriteVar(file, "S", "k", "5"));
    QCOMPARE(fx.read("A.chr"), QByteArray("[S]\r\nk=5\r\n"));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

void TestProfile::writeVarFailsOnReadOnlyFile()
{
    Fixture fx;
    fx.write("A.chr", "[S]\r\nk=5\r\n");
    const QString file = fx.file("A.chr");
    QFile::setPermissions(file, QFile::ReadOwner);
    // A changed value on a read-only file fails and leaves its bytes as they were.
    QVERIFY(!WriteVar(file, "S", "k", "6"));
    QCOMPARE(fx.read("A.chr"), QByteArray("[S]\r\nk=5\r\n"));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

void TestProfile::writeVarRefusesUnencodableText()
{
    Fixture fx;
    fx.write("A.chr", "[S]\r\nk=5\r\n");
    // This character has no single-byte form, so WriteVar refuses and the file keeps its bytes.
    QVERIFY(!WriteVar(fx.file("A.chr"), "S", "k", QString::fromUtf8("星")));
    QCOMPARE(fx.read("A.chr"), QByteArray("[S]\r\nk=5\r\n"));
}

void TestProfile::replaceVarOnlyChangesAKeyThere()
{
    Fixture fx;
    const QByteArray before = "[S]\r\nk=5\r\n[T]\r\n";
    fx.write("A.chr", before);
    const QString file = fx.file("A.chr");
    QVERIFY(!ReplaceVar(file, "S", "j", "1"));   // no such key
    QVERIFY(!ReplaceVar(file, "T", "k", "1"));   // not in that section
    QVERIFY(!ReplaceVar(file, "U", "k", "1"));   // no such section
    QCOMPARE(fx.read("A.chr"), before);
    // ReplaceVar never creates a missing file.
    QVERIFY(!ReplaceVar(fx.file("New.chr"), "S", "k", "1"));
    QVERIFY(!fx.exists("New.chr"));
    // Section and key match ignoring case, and the file keeps its own spelling of the key.
    QVERIFY(ReplaceVar(file, "s", "K", "6"));
    QCOMPARE(fx.read("A.chr"), QByteArray("[S]\r\nk=6\r\n[T]\r\n"));
}

// Each row says whether ReplaceVar or WriteVar is called, the file, key and value, the expected
// WriteFailure and, for file failures, the expected fsys::lastFailure.
void TestProfile::writeTellsWhyItFailed_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("why");
    QTest::addColumn<int>("fileFailure");
    const auto none = int(fsys::Failure::None);
    QTest::newRow("written") << false << "A.chr" << "k" << "6" << int(WriteFailure::None) << none;
    QTest::newRow("key missing, replace") << true << "A.chr" << "j" << "6" << int(WriteFailure::KeyMissing) << none;
    QTest::newRow("file missing, replace") << true << "Gone.chr" << "k" << "6" << int(WriteFailure::File)
                                           << int(fsys::Failure::Missing);
    QTest::newRow("read-only file") << false << "RO.chr" << "k" << "6" << int(WriteFailure::File)
                                    << int(fsys::Failure::ReadOnly);
    QTest::newRow("no cp1252 form") << false << "A.chr" << "k" << QString::fromUtf8("星") << int(WriteFailure::Text)
                                    << none;
    // A value holding CR LF is refused as Text, even by ReplaceVar on an existing key.
    QTest::newRow("value breaks the line") << true << "A.chr" << "k" << "6\r\nx=1" << int(WriteFailure::Text) << none;
}

void TestProfile::writeTellsWhyItFailed()
{
    QFETCH(bool, replace);
    QFETCH(QString, file);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, why);
    QFETCH(int, fileFailure);
    Fixture fx;
    fx.write("A.chr", "[S]\r\nk=5\r\n");
    fx.write("RO.chr", "[S]\r\nk=5\r\n");
    QVERIFY(fx.makeReadOnly("RO.chr"));
    // told starts at KeyMissing, so the success row proves the call sets None.
    WriteFailure told = WriteFailure::KeyMissing;
    const bool written = replace ? ReplaceVar(fx.file(file), "S", key, value, &told)
                                 : WriteVar(fx.file(file), "S", key, value, &told);
    // The call reports success exactly when the expected reason is None.
    QCOMPARE(written, why == int(WriteFailure::None));
    QCOMPARE(int(told), why);
    // fsys::lastFailure is checked only when the reason is a file failure.
    if (why == int(WriteFailure::File))
        QCOMPARE(int(fsys::lastFailure()), fileFailure);
    // Write permission goes back to RO.chr before the fixture folder is removed.
    QFile::setPermissions(fx.file("RO.chr"), QFile::ReadOwner | QFile::WriteOwner);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestProfile)
#include "test_profile.moc"
