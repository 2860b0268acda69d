/*
 * Checks the profile code's handling of INI-style text, first as bytes in memory and then on real
 * files made by Fixture. The byte checks fix the parsing rules: every kind of line end, trimmed
 * blanks, names matched without case, quotes, first section and first key winning, and values cut
 * to a buffer. They also check that KeySet, firstSection, write and keyLine agree with read. The
 * file checks cover GetVar, WriteVar and ReplaceVar. They cover encodings chosen by a leading byte
 * order mark and Windows-1252 text without one. They check that files stay byte for byte unchanged
 * when a write fails or changes nothing, and the failure reasons the writes report.
 */
#include "platform/fsys.h"
#include "profile/profile.h"
#include "profile/profilevalues.h"

#include "fixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Each _data slot feeds rows to the slot of the same name without the suffix. The other slots run
// once.
class TestProfile : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void readCutsToBuffer();
    void keySetAgreesWithRead_data();
    void keySetAgreesWithRead();
    void write_data();
    void write();
    void writeRefusesBrokenLines_data();
    void writeRefusesBrokenLines();
    void getVarOnFiles();
    void getVarOnMarkedFiles_data();
    void getVarOnMarkedFiles();
    void writeVarOnFiles();
    void writeVarKeepsUnchangedFileUntouched();
    void writeVarFailsOnReadOnlyFile();
    void writeVarRefusesUnencodableText();
    void replaceVarOnlyChangesAKeyThere();
    void writeOnMarkedFiles_data();
    void writeOnMarkedFiles();
    void keyLine_data();
    void keyLine();
    void writeTellsWhyItFailed_data();
    void writeTellsWhyItFailed();
};

// Every row asks read with "<def>" as the default. def in the expected column marks a key not
// found, while "" marks an empty value that was found.
void TestProfile::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray def = "<def>";
    QTest::newRow("crlf") << QByteArray("[S]\r\nk=v\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("v");
    QTest::newRow("lf") << QByteArray("[S]\nk=v\n") << QByteArray("S") << QByteArray("k") << QByteArray("v");
    // A lone CR ends a line, and the last line needs no line end to count.
    QTest::newRow("lone cr") << QByteArray("[S]\rk=v\rj=w") << QByteArray("S") << QByteArray("j") << QByteArray("w");
    QTest::newRow("mixed ends, no final end") << QByteArray("[S]\r\na=1\nb=2\rc=3") << QByteArray("S") << QByteArray("c") << QByteArray("3");
    // Blanks and tabs around the header name, the key and the value are trimmed, but the blank
    // inside "v w" stays.
    QTest::newRow("blanks trimmed") << QByteArray("  [ S ]  \r\n\t k \t=  v w \t\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("v w");
    QTest::newRow("section case") << QByteArray("[stats]\r\nELV=5\r\n") << QByteArray("STATS") << QByteArray("elv") << QByteArray("5");
    QTest::newRow("text after ] ignored") << QByteArray("[S] junk\r\nk=v\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("v");
    // The name runs from [ to the last ] on the line, so [a]b] names the section a]b.
    QTest::newRow("name runs to last ]") << QByteArray("[a]b]\r\nk=v\r\n") << QByteArray("a]b") << QByteArray("k") << QByteArray("v");
    // [T has no ], so it is no header, and k still belongs to S.
    QTest::newRow("[ without ] is no header") << QByteArray("[S]\r\n[T\r\nk=v\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("v");
    QTest::newRow("comment line") << QByteArray("[S]\r\n;k=x\r\nk=v\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("v");
    QTest::newRow("value holds =") << QByteArray("[S]\r\nk=a=b\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("a=b");
    QTest::newRow("line without = is no key") << QByteArray("[S]\r\nk\r\nk=v\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("v");
    // k lives only in the second [S]. read looks at the first section of a name alone, so it finds
    // no key there.
    QTest::newRow("first section only") << QByteArray("[S]\r\na=1\r\n[T]\r\n[S]\r\nk=v\r\n") << QByteArray("S") << QByteArray("k") << def;
    // Keys match without case, so K=2 is the same key as k=1, and the first line wins.
    QTest::newRow("first key wins") << QByteArray("[S]\r\nk=1\r\nK=2\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("1");
    QTest::newRow("key in other section") << QByteArray("[T]\r\nk=1\r\n[S]\r\n") << QByteArray("S") << QByteArray("k") << def;
    QTest::newRow("double quotes") << QByteArray("[S]\r\nk=\"a b\"\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("a b");
    QTest::newRow("single quotes") << QByteArray("[S]\r\nk='x'\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("x");
    // Quotes are stripped only when the first and last bytes are the same quote. Here " and '
    // differ, so all three bytes stay.
    QTest::newRow("unmatched quotes kept") << QByteArray("[S]\r\nk=\"x'\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("\"x'");
    QTest::newRow("lone quote kept") << QByteArray("[S]\r\nk=\"\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("\"");
    QTest::newRow("empty value is not default") << QByteArray("[S]\r\nk=\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("");
    QTest::newRow("missing key") << QByteArray("[S]\r\nj=1\r\n") << QByteArray("S") << QByteArray("k") << def;
    QTest::newRow("missing section") << QByteArray("[T]\r\nk=1\r\n") << QByteArray("S") << QByteArray("k") << def;
    QTest::newRow("empty text") << QByteArray() << QByteArray("S") << QByteArray("k") << def;
    QTest::newRow("key before any section") << QByteArray("k=1\r\n[S]\r\n") << QByteArray("S") << QByteArray("k") << def;
    // The explicit length keeps the NUL inside the literal. read works on bytes, so the value a
    // NUL b comes back whole.
    QTest::newRow("nul bytes") << QByteArray("[S]\r\nk=a\0b\r\n", 11) << QByteArray("S") << QByteArray("k") << QByteArray("a\0b", 3);
    QTest::newRow("cp1252 bytes") << QByteArray("[S]\r\nNombre=Se\xF1or\r\n") << QByteArray("S") << QByteArray("nombre") << QByteArray("Se\xF1or");
    // A 4 MiB line of [ bytes is neither a header nor a key line, and the read still finds k after
    // it.
    QTest::newRow("line of megabytes before the key") << "[S]\r\n" + QByteArray(4 << 20, '[') + "\r\nk=v" << QByteArray("S") << QByteArray("k") << QByteArray("v");
}

void TestProfile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, expected);
    QCOMPARE(profile::read(content, section, key, "<def>", 5000), expected);
    // Looked up with other keys, in one walk of the section: the same value,
    // and "" where there is none; a key named twice gets it twice.
    const profile::KeySet keys({key, "other", key.toUpper()});
    std::vector<QByteArrayView> values;
    // values gives one entry per key of the set, in the set's order, including the repeated key.
    keys.values(profile::firstSection(content, section), 5000, values);
    // Read again with an empty default, which is what KeySet gives for a key it does not find.
    const QByteArray value = profile::read(content, section, key, {}, 5000);
    QCOMPARE(values.size(), size_t(3));
    QCOMPARE(values[0].toByteArray(), value);
    QCOMPARE(values[1].toByteArray(), profile::read(content, section, "other", {}, 5000));
    QCOMPARE(values[2].toByteArray(), value);
}

// The buffer size counts one terminating byte. A buffer of 5000 gives 4999 bytes of the 6000, and
// a buffer of 4 gives 3.
void TestProfile::readCutsToBuffer()
{
    const QByteArray longValue(6000, 'x');
    const QByteArray content = "[S]\r\nk=" + longValue + "\r\n";
    QCOMPARE(profile::read(content, "S", "k", {}, 5000), QByteArray(4999, 'x'));
    QCOMPARE(profile::read(content, "S", "k", {}, 4), QByteArray("xxx"));
    std::vector<QByteArrayView> values;
    // KeySet cuts to the same buffer size as read.
    profile::KeySet({"k"}).values(profile::firstSection(content, "S"), 4, values);
    QCOMPARE(values.front().toByteArray(), QByteArray("xxx"));
}

// Keys looked up together, in the order files hold them or not, named twice
// or in other cases: each gets what a lone read gives.
void TestProfile::keySetAgreesWithRead_data()
{
    QTest::addColumn<QByteArrayList>("keys");
    const QByteArrayList inOrder{"GLD", "BANCO", "MaxHP", "ELV"};
    QTest::newRow("the file's order") << inOrder;
    QTest::newRow("reversed") << QByteArrayList(inOrder.rbegin(), inOrder.rend());
    // The lowercase gld must get GLD's first value, 10, and not the later GLD=11.
    QTest::newRow("one named twice, the second next in the file") << QByteArrayList{"GLD", "gld", "BANCO"};
    QTest::newRow("one named twice, apart") << QByteArrayList{"BANCO", "ELV", "banco", "GLD"};
    // elv and ELV both get 40, the trimmed value of the padded line. The commented ;ELV=0 and the
    // later elv=41 do not count.
    QTest::newRow("named twice, the second after the key before it")
        << QByteArrayList{"elv", "MaxHP", "ELV"};
    QTest::newRow("missing ones between") << QByteArrayList{"GLD", "Nada", "BANCO", "Otra", "MaxHP"};
    // ELV is listed before MaxHP, though the file holds it after MaxHP.
    QTest::newRow("a line's name again later") << QByteArrayList{"ELV", "MaxHP"};
}

void TestProfile::keySetAgreesWithRead()
{
    QFETCH(QByteArrayList, keys);
    // STATS holds BANCO and banco, a commented ELV, an ELV padded with blanks, a second GLD and an
    // elv, so each name has a first line that must win. Nada lies in another section and must come
    // back empty.
    const QByteArray content = "[STATS]\r\nGLD=10\r\nBANCO=20\r\nbanco=21\r\nMaxHP=30\r\n;ELV=0\r\n"
                               "  ELV  =  40  \r\nGLD=11\r\nelv=41\r\n[OTRA]\r\nNada=1\r\n";
    std::vector<QByteArrayView> values;
    profile::KeySet(std::vector<QByteArray>(keys.begin(), keys.end())).values(profile::firstSection(content, "STATS"), 5000, values);
    QCOMPARE(values.size(), size_t(keys.size()));
    for (qsizetype k = 0; k < keys.size(); ++k)
        QCOMPARE(values[size_t(k)].toByteArray(), profile::read(content, "STATS", keys[k], {}, 5000));
}

// Each row gives the whole text before and after one write. A found key has only its value bytes
// replaced. A missing key is added to the first section of that name, and a missing section is
// appended with the key.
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
    // The key keeps its spelling Nivel and the blank before =. The new value goes right after =
    // with no blank, and the other lines keep their LF and CR ends.
    QTest::newRow("keeps spelling, blanks and other line ends")
        << QByteArray("[s]\nNivel = 3\r\nx=1\r") << QByteArray("S") << QByteArray("NIVEL") << QByteArray("12")
        << QByteArray("[s]\nNivel =12\r\nx=1\r");
    QTest::newRow("first matching key only")
        << QByteArray("[S]\r\nk=1\r\nk=2\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("9")
        << QByteArray("[S]\r\nk=9\r\nk=2\r\n");
    QTest::newRow("first matching section only")
        << QByteArray("[S]\r\na=1\r\n[S]\r\nk=2\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("9")
        << QByteArray("[S]\r\na=1\r\nk=9\r\n[S]\r\nk=2\r\n");
    // The new key goes after the section's last non-blank line, so the empty line before [T] stays
    // between the sections.
    QTest::newRow("missing key after last non-blank line")
        << QByteArray("[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("v")
        << QByteArray("[S]\r\na=1\r\nk=v\r\n\r\n[T]\r\nb=2\r\n");
    // The header [S] had no line end, so CRLF is added before the new key line, which also ends in
    // CRLF.
    QTest::newRow("missing key in empty last section without line end")
        << QByteArray("[T]\r\nb=2\r\n[S]") << QByteArray("S") << QByteArray("k") << QByteArray("v")
        << QByteArray("[T]\r\nb=2\r\n[S]\r\nk=v\r\n");
    QTest::newRow("missing section appended")
        << QByteArray("[T]\r\nb=2\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("v")
        << QByteArray("[T]\r\nb=2\r\n[S]\r\nk=v\r\n");
    // The last line b=2 gets a CRLF before the new section is appended.
    QTest::newRow("missing section, no final line end")
        << QByteArray("[T]\r\nb=2") << QByteArray("S") << QByteArray("k") << QByteArray("v")
        << QByteArray("[T]\r\nb=2\r\n[S]\r\nk=v\r\n");
    QTest::newRow("empty file")
        << QByteArray() << QByteArray("S") << QByteArray("k") << QByteArray("v") << QByteArray("[S]\r\nk=v\r\n");
    QTest::newRow("empty value")
        << QByteArray("[S]\r\nk=5\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("")
        << QByteArray("[S]\r\nk=\r\n");
    // ;k=1 is a comment, so k counts as missing and is added after it.
    QTest::newRow("commented key is not the key")
        << QByteArray("[S]\r\n;k=1\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("2")
        << QByteArray("[S]\r\n;k=1\r\nk=2\r\n");
    // The value given is 5 followed by two blanks, the same bytes as the stored value, and the
    // text comes back unchanged.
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
    const auto written = profile::write(before, section, key, value);
    QVERIFY(written.has_value());
    QCOMPARE(*written, after);
    // read trims blanks, so the value written reads back as value.trimmed().
    QCOMPARE(profile::read(*written, section, key, "<def>", 5000), value.trimmed());
}

// Each row names a section, key or value that write refuses, so it returns no text.
void TestProfile::writeRefusesBrokenLines_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("value with LF") << QByteArray("S") << QByteArray("k") << QByteArray("a\nb");
    QTest::newRow("value with CR") << QByteArray("S") << QByteArray("k") << QByteArray("a\rb");
    QTest::newRow("key with =") << QByteArray("S") << QByteArray("k=x") << QByteArray("1");
    // A key of one blank is empty once trimmed.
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
    // The text is the same for every row; only the names and the value change.
    QVERIFY(!profile::write("[S]\r\nk=1\r\n", section, key, value).has_value());
}

// GetVar decodes a file with no mark as Windows-1252. It cuts values to 4999 characters and gives
// an empty string for a missing section or a missing file.
void TestProfile::getVarOnFiles()
{
    Fixture fx;
    fx.write("data/OBJ.dat", "[OBJ57]\r\nName=Poci\xF3n Roja\r\n[OBJ58]\r\nName=" + QByteArray(6000, 'a') + "\r\n");
    const QString file = fx.path() + "\\data\\\\OBJ.dat";   // doubled separator as the windows join it
    // The byte F3 in the file decodes as ó.
    QCOMPARE(profile::GetVar(file, "OBJ57", "Name"), QString::fromUtf8("Poción Roja"));
    // 6000 bytes are cut to 4999, as read does with a buffer of 5000.
    QCOMPARE(profile::GetVar(file, "OBJ58", "Name").size(), 4999);
    QCOMPARE(profile::GetVar(file, "OBJ59", "Name"), QString());
    QCOMPARE(profile::GetVar(fx.path() + "\\missing.dat", "OBJ57", "Name"), QString());
}

// A UTF-8 or UTF-16LE mark at the very start picks how the text is decoded. Characters with no
// Windows-1252 form come back as ?, and a mark anywhere else is ordinary bytes.
void TestProfile::getVarOnMarkedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("UTF-8 mark, first line is a section")
        << utf8Marked("[VELMORA_INIT]\r\nCHRPath=\\charfile\\\r\n") << "VELMORA_INIT" << "CHRPath" << "\\charfile\\";
    QTest::newRow("UTF-8 mark, accented value")
        << utf8Marked("[S]\r\nk=caf\u00e9 \u20ac\r\n") << "S" << "k" << QString::fromUtf8("café €");
    QTest::newRow("UTF-8 mark, accented names")
        << utf8Marked("[Compañía]\nA\u00f1o=1\n") << QString::fromUtf8("COMPAñíA") << QString::fromUtf8("Año") << "1";
    // Omega and the emoji each become a single ?, though the emoji takes two UTF-16 units.
    QTest::newRow("UTF-8 mark, no Windows-1252 form")
        << utf8Marked("[S]\r\nk=\u03a9mega \U0001F600!\r\n") << "S" << "k" << "?mega ?!";
    // C3 followed by b, which is no continuation byte, decodes as ?, giving a?b.
    QTest::newRow("UTF-8 mark, broken sequence")
        << QByteArray("\xEF\xBB\xBF[S]\r\nk=a\xC3" "b\r\n") << "S" << "k" << "a?b";
    // Only the first mark is taken as a mark. The header line then starts with the second mark
    // rather than [, and S is not found.
    QTest::newRow("UTF-8 mark twice: the second is text")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[S]\r\nk=v\r\n") << "S" << "k" << "";
    // In UTF-16LE text, é has a Windows-1252 form and comes back, while Omega becomes ?.
    QTest::newRow("UTF-16LE mark")
        << utf16leMarked("[S]\r\nk=caf\u00e9 \u03a9\r\n") << "S" << "k" << QString::fromUtf8("café ?");
    QTest::newRow("UTF-16LE mark, lone CR ends")
        << utf16leMarked("[T]\rj=1\r[S]\rk=2") << "S" << "k" << "2";
    // Without a mark each byte is one Windows-1252 character, so C3 A9 reads as two characters.
    QTest::newRow("no mark: UTF-8 bytes are bytes")
        << QByteArray("[S]\r\nk=caf\xC3\xA9\r\n") << "S" << "k" << QString::fromUtf8("cafÃ©");
    QTest::newRow("no mark: a mark inside the file is text")
        << QByteArray("[T]\r\n\xEF\xBB\xBF[S]\r\nk=v\r\n") << "S" << "k" << "";
}

void TestProfile::getVarOnMarkedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    Fixture fx;
    fx.write("data/OBJ.dat", file);
    QCOMPARE(profile::GetVar(fx.path() + "\\data\\OBJ.dat", section, key), expected);
    // GetVar leaves the file's bytes exactly as they were.
    QCOMPARE(fx.read("data/OBJ.dat"), file);
}

// WriteVar encodes the value as Windows-1252. It creates a missing file in an existing folder, and
// fails without making a missing folder.
void TestProfile::writeVarOnFiles()
{
    Fixture fx;
    const QByteArray before = "[INIT]\r\nDesc=Se\xF1or\r\n[STATS]\r\nELV=5\r\nGLD=10\r\n";
    fx.write("c/A.chr", before);
    QVERIFY(profile::WriteVar(fx.path() + "\\c\\\\A.chr", "STATS", "ELV", QString::fromUtf8("6ñ")));
    // ñ is written as the single byte F1, and the F1 already in the INIT section is untouched.
    QCOMPARE(fx.read("c/A.chr"), QByteArray("[INIT]\r\nDesc=Se\xF1or\r\n[STATS]\r\nELV=6\xF1\r\nGLD=10\r\n"));
    QVERIFY(profile::WriteVar(fx.path() + "\\c\\New.chr", "S", "k", "v"));
    QCOMPARE(fx.read("c/New.chr"), QByteArray("[S]\r\nk=v\r\n"));
    QVERIFY(!profile::WriteVar(fx.path() + "\\nofolder\\B.chr", "S", "k", "v"));
    QVERIFY(!fx.exists("nofolder"));
}

void TestProfile::writeVarKeepsUnchangedFileUntouched()
{
    Fixture fx;
    fx.write("A.chr", "[S]\r\nk=5\r\n");
    const QString file = fx.file("A.chr");
    QFile::setPermissions(file, QFile::ReadOwner);   // a write would fail
    // Succeeds on the read-only file because the value equals the stored one, so no write is
    // needed.
    QVERIFY(profile::WriteVar(file, "S", "k", "5"));
    QCOMPARE(fx.read("A.chr"), QByteArray("[S]\r\nk=5\r\n"));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

void TestProfile::writeVarFailsOnReadOnlyFile()
{
    Fixture fx;
    fx.write("A.chr", "[S]\r\nk=5\r\n");
    const QString file = fx.file("A.chr");
    QFile::setPermissions(file, QFile::ReadOwner);
    // A new value needs a write, which the read-only file refuses; the call fails and the bytes
    // stay.
    QVERIFY(!profile::WriteVar(file, "S", "k", "6"));
    QCOMPARE(fx.read("A.chr"), QByteArray("[S]\r\nk=5\r\n"));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

void TestProfile::writeVarRefusesUnencodableText()
{
    Fixture fx;
    fx.write("A.chr", "[S]\r\nk=5\r\n");
    // The character has no Windows-1252 form, so WriteVar fails and the file keeps its bytes.
    QVERIFY(!profile::WriteVar(fx.file("A.chr"), "S", "k", QString::fromUtf8("星")));
    QCOMPARE(fx.read("A.chr"), QByteArray("[S]\r\nk=5\r\n"));
}

// ReplaceVar changes only a key that already exists. A missing key, a key only in another section,
// a missing section and a missing file all fail, with nothing written or created.
void TestProfile::replaceVarOnlyChangesAKeyThere()
{
    Fixture fx;
    const QByteArray before = "[S]\r\nk=5\r\n[T]\r\n";
    fx.write("A.chr", before);
    const QString file = fx.file("A.chr");
    QVERIFY(!profile::ReplaceVar(file, "S", "j", "1"));   // no such key
    QVERIFY(!profile::ReplaceVar(file, "T", "k", "1"));   // not in that section
    QVERIFY(!profile::ReplaceVar(file, "U", "k", "1"));   // no such section
    QCOMPARE(fx.read("A.chr"), before);
    QVERIFY(!profile::ReplaceVar(fx.file("New.chr"), "S", "k", "1"));
    QVERIFY(!fx.exists("New.chr"));
    // Starts at -1, so the check below shows ReplaceVar set it.
    qsizetype line = -1;
    QVERIFY(profile::ReplaceVar(file, "s", "K", "6", &line));
    QCOMPARE(fx.read("A.chr"), QByteArray("[S]\r\nk=6\r\n[T]\r\n"));
    QCOMPARE(line, 1);
}

// Lines count from zero across every kind of line end, and -1 in the line column means keyLine
// finds nothing.
void TestProfile::keyLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("line");   // -1: none
    const QByteArray duplicates = "[STATS]\r\nELV=60\r\nELV=2\r\n[INIT]\r\nDesc=dup\r\n[STATS]\r\nELV=3\r\n";
    QTest::newRow("first of duplicate keys") << duplicates << QByteArray("STATS") << QByteArray("ELV") << 1;
    QTest::newRow("key in a later section") << duplicates << QByteArray("INIT") << QByteArray("Desc") << 4;
    QTest::newRow("blanks and case") << QByteArray("[S]\r\n;k=0\r\n\r\n K = 1\r\nk=2") << QByteArray(" s ")
                                     << QByteArray("k") << 3;
    QTest::newRow("each line end") << QByteArray("[S]\na=1\rb=2\r\n\r\r\nk=3") << QByteArray("S") << QByteArray("k") << 5;
    QTest::newRow("empty value, last line") << QByteArray("[S]\r\nk=") << QByteArray("S") << QByteArray("k") << 1;
    // Only the first [S] is searched, so the k in the second gives -1.
    QTest::newRow("only in a later section of the name") << QByteArray("[S]\r\na=1\r\n[S]\r\nk=2\r\n")
                                                         << QByteArray("S") << QByteArray("k") << -1;
    QTest::newRow("no such section") << duplicates << QByteArray("REP") << QByteArray("ELV") << -1;
}

void TestProfile::keyLine()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(int, line);
    const auto found = profile::keyLine(content, section, key);
    QCOMPARE(found.value_or(-1), qsizetype(line));
    if (line < 0)
        return;
    // The line found is the one a write changes.
    const QByteArray written = *profile::write(content, section, key, "<new>");
    // Splitting tries CRLF first, so it counts as one end. Latin-1 maps each byte to one
    // character, so the line numbers match keyLine's.
    const QStringList before = QString::fromLatin1(content).split(QRegularExpression("\r\n|\r|\n"));
    const QStringList after = QString::fromLatin1(written).split(QRegularExpression("\r\n|\r|\n"));
    // Replacing a value adds no lines, so the two lists line up index by index.
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i)
        QCOMPARE(after[i] != before[i], i == line);
}

// With a mark, the value is written in the marked encoding and the mark stays. Without one, the
// value is written as Windows-1252. Text that does not decode under its mark is left alone, and
// the write fails.
void TestProfile::writeOnMarkedFiles_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("replace");   // the value editor's ReplaceVar, else WriteVar
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("UTF-8: value in UTF-8")
        << utf8Marked("[S]\r\nk=1\r\nj=\u00e9\r\n") << true << "S" << "k" << QString::fromUtf8("ñandú Ω")
        << true << utf8Marked("[S]\r\nk=ñandú Ω\r\nj=\u00e9\r\n");
    // The stray FF byte and the mixed line ends stay as they were. The new key is encoded as
    // UTF-8, so ñ becomes C3 B1.
    QTest::newRow("UTF-8: new key, every other byte stays")
        << QByteArray("\xEF\xBB\xBF[S]\nk=1\rx=\xFF\r\n[T]\r\n") << false << "S" << QString::fromUtf8("Año") << "2"
        << true << QByteArray("\xEF\xBB\xBF[S]\nk=1\rx=\xFF\r\nA\xC3\xB1o=2\r\n[T]\r\n");
    QTest::newRow("UTF-8: the value editor adds no key")
        << utf8Marked("[S]\r\nk=1\r\n") << true << "S" << "j" << "2" << false << utf8Marked("[S]\r\nk=1\r\n");
    QTest::newRow("UTF-16LE: value in UTF-16LE")
        << utf16leMarked("[S]\r\nk=1\r\nj=\u00e9\r\n") << true << "S" << "k" << QString::fromUtf8("€ Ω 😀")
        << true << utf16leMarked("[S]\r\nk=€ Ω 😀\r\nj=\u00e9\r\n");
    QTest::newRow("UTF-16LE: new section")
        << utf16leMarked("[S]\r\nk=1") << false << "T" << "k" << "v"
        << true << utf16leMarked("[S]\r\nk=1\r\n[T]\r\nk=v\r\n");
    // One extra byte leaves an odd length, which is not whole UTF-16LE text, so nothing is
    // written.
    QTest::newRow("UTF-16LE: odd byte at the end")
        << utf16leMarked("[S]\r\nk=1\r\n") + "x" << false << "S" << "k" << "2"
        << false << utf16leMarked("[S]\r\nk=1\r\n") + "x";
    // A lone high surrogate does not decode as UTF-16, so the file stays as it was.
    QTest::newRow("UTF-16LE: lone surrogate")
        << utf16leMarked("[S]\r\nk=" + QString(QChar(0xD800)) + "\r\n") << false << "S" << "k" << "2"
        << false << utf16leMarked("[S]\r\nk=" + QString(QChar(0xD800)) + "\r\n");
    // Without a mark, é is written as the single byte E9, while the UTF-8 bytes already in the
    // file stay.
    QTest::newRow("no mark: UTF-8 bytes stay, value in Windows-1252")
        << QByteArray("[S]\r\nk=caf\xC3\xA9\r\nj=1\r\n") << true << "S" << "j" << QString::fromUtf8("é")
        << true << QByteArray("[S]\r\nk=caf\xC3\xA9\r\nj=\xE9\r\n");
    // The mark inside the file hides the [S] header, so a new [S] with k is appended.
    QTest::newRow("no mark: a mark inside the file is text")
        << QByteArray("[T]\r\n\xEF\xBB\xBF[S]\r\nk=1\r\n") << false << "S" << "k" << "2"
        << true << QByteArray("[T]\r\n\xEF\xBB\xBF[S]\r\nk=1\r\n[S]\r\nk=2\r\n");
}

void TestProfile::writeOnMarkedFiles()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, replace);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, written);
    QFETCH(QByteArray, after);
    Fixture fx;
    fx.write("A.chr", before);
    const QString file = fx.file("A.chr");
    QCOMPARE(replace ? profile::ReplaceVar(file, section, key, value) : profile::WriteVar(file, section, key, value), written);
    QCOMPARE(fx.read("A.chr"), after);
}

// why is the WriteFailure expected. fileFailure is the platform failure expected, and it is
// checked only when why is File.
void TestProfile::writeTellsWhyItFailed_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("why");
    QTest::addColumn<int>("fileFailure");
    const auto none = int(platform::Failure::None);
    QTest::newRow("written") << false << "A.chr" << "k" << "6" << int(profile::WriteFailure::None) << none;
    QTest::newRow("key missing, replace") << true << "A.chr" << "j" << "6" << int(profile::WriteFailure::KeyMissing) << none;
    QTest::newRow("file missing, replace") << true << "Gone.chr" << "k" << "6" << int(profile::WriteFailure::File)
                                           << int(platform::Failure::Missing);
    QTest::newRow("read-only file") << false << "RO.chr" << "k" << "6" << int(profile::WriteFailure::File)
                                    << int(platform::Failure::ReadOnly);
    QTest::newRow("no cp1252 form") << false << "A.chr" << "k" << QString::fromUtf8("星") << int(profile::WriteFailure::Text)
                                    << none;
    // A value holding CRLF would break the line, so it fails as Text.
    QTest::newRow("value breaks the line") << true << "A.chr" << "k" << "6\r\nx=1" << int(profile::WriteFailure::Text) << none;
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
    // Starts at KeyMissing, a value rows expecting other reasons must see overwritten, so a row
    // expecting None shows the call set it.
    profile::WriteFailure told = profile::WriteFailure::KeyMissing;
    const bool written = replace ? profile::ReplaceVar(fx.file(file), "S", key, value, nullptr, &told)
                                 : profile::WriteVar(fx.file(file), "S", key, value, &told);
    QCOMPARE(written, why == int(profile::WriteFailure::None));
    QCOMPARE(int(told), why);
    // lastFailure gives the file-level cause behind a File failure: Missing or ReadOnly here.
    if (why == int(profile::WriteFailure::File))
        QCOMPARE(int(platform::lastFailure()), fileFailure);
    QFile::setPermissions(fx.file("RO.chr"), QFile::ReadOwner | QFile::WriteOwner);
}

QTEST_GUILESS_MAIN(TestProfile)
#include "test_profile.moc"
