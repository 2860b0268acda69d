/*
 * Checks how reports find descriptions for their lines. SectionIndex must find many sections of
 * one text at once and agree with firstSection and read, and GetVarInSection reads from the
 * sections it finds. DescriptionCache must reread a file only after newReport, and only when the
 * file has changed. Other checks cover how descriptionQuery maps a line to a source, section and
 * key, and how lineRow splits a line. They also check that reportRows asks its callback once per
 * source and puts each answer back on the row it belongs to.
 */
#include "report/charfile.h"
#include "report/descriptions.h"
#include "profile/profile.h"
#include "profile/profilevalues.h"

#include "fixture.h"

#include <QDateTime>
#include <QFile>
#include <QtTest>

namespace {

// Puts a file's modification time an hour back, as a data file that a
// server has not touched for a while.
void ageFile(const QString& path, int minutes = 60)
{
    QFile f(path);
    // setFileTime needs an open file. Opening for read and write leaves the bytes unchanged.
    QVERIFY(f.open(QIODevice::ReadWrite));
    // -60 * minutes turns minutes into seconds back from now, an hour by default.
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutes), QFileDevice::FileModificationTime));
}

}  // namespace

class TestDescriptions : public QObject {
    Q_OBJECT
private slots:
    void indexReadsAsProfileRead_data();
    void indexReadsAsProfileRead();
    void indexedGetVarCuts();
    void indexFindsManySectionsAtOnce();
    void reportAsksOncePerSource();
    void cacheReadsAFileOncePerReport();
    void cacheNoticesChanges();
    void plainFileNames_data();
    void plainFileNames();
    void descriptionQueries_data();
    void descriptionQueries();
    void lineRows_data();
    void lineRows();
};

// Rows give text, a section and a key but no expected value. The test expects SectionIndex to find
// exactly what firstSection finds, with both read and KeySet agreeing.
void TestDescriptions::indexReadsAsProfileRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    const QByteArray objects = "[INIT]\r\nNum=3\r\n\r\n[OBJ1]\r\nName=Uno\r\n[OBJ2]\r\nName=Dos\r\n[OBJ3]\r\nName=Tres";
    QTest::newRow("first") << objects << QByteArray("OBJ1") << QByteArray("Name");
    QTest::newRow("last, no line end") << objects << QByteArray("OBJ3") << QByteArray("Name");
    QTest::newRow("missing section") << objects << QByteArray("OBJ4") << QByteArray("Name");
    QTest::newRow("missing key") << objects << QByteArray("OBJ2") << QByteArray("Valor");
    // Name appears only after INIT, so INIT's section must end at the next header.
    QTest::newRow("key of the next section") << objects << QByteArray("INIT") << QByteArray("Name");
    QTest::newRow("case of names") << objects << QByteArray("obj2") << QByteArray("NAME");
    QTest::newRow("blanks around query") << objects << QByteArray(" OBJ2 ") << QByteArray(" Name ");
    QTest::newRow("first of two sections") << QByteArray("[S]\r\na=1\r\n[T]\r\n[s]\r\nk=v\r\n") << QByteArray("S") << QByteArray("k");
    // [s], [S] and [ s ] are one name, and only the first counts.
    QTest::newRow("three of one name") << QByteArray("[s]\r\nk=1\r\n[S]\r\nk=2\r\n[ s ]\r\nk=3\r\n") << QByteArray("S") << QByteArray("k");
    QTest::newRow("second has the key") << QByteArray("[S]\r\na=1\r\n[S]\r\na=2\r\n") << QByteArray("S") << QByteArray("a");
    QTest::newRow("indented header") << QByteArray("x=0\r\n \t[S]  \r\nk=v\r\n") << QByteArray("S") << QByteArray("k");
    // The [S] after = sits inside a value, not at a line's start, so it is no header.
    QTest::newRow("[ inside a line") << QByteArray("[T]\r\nk=[S]\r\n[S]\r\nk=v\r\n") << QByteArray("S") << QByteArray("k");
    QTest::newRow("[ without ]") << QByteArray("[S]\r\n[T\r\nk=v\r\n") << QByteArray("S") << QByteArray("k");
    // [T has no ], so no section named T exists.
    QTest::newRow("[ without ] asked") << QByteArray("[T\r\nk=v\r\n") << QByteArray("T") << QByteArray("k");
    QTest::newRow("name to last ]") << QByteArray("[a]b] x\r\nk=v\r\n") << QByteArray("a]b") << QByteArray("k");
    QTest::newRow("empty name") << QByteArray("[]\r\nk=v\r\n") << QByteArray("") << QByteArray("k");
    QTest::newRow("lone CR ends") << QByteArray("[S]\rk=1\r[T]\rk=2") << QByteArray("T") << QByteArray("k");
    QTest::newRow("LF ends") << QByteArray("[S]\nk=1\n[T]\nk=2\n") << QByteArray("S") << QByteArray("k");
    // CR and then CRLF end a=1 and an empty line, and [S] follows.
    QTest::newRow("CR then LF header") << QByteArray("a=1\r\r\n[S]\r\nk=v") << QByteArray("S") << QByteArray("k");
    QTest::newRow("comment header") << QByteArray("[S]\r\n;[T]\r\nk=v\r\n") << QByteArray("S") << QByteArray("k");
    QTest::newRow("quoted value") << QByteArray("[S]\r\nk=\"a b\"\r\n") << QByteArray("S") << QByteArray("k");
    // An empty name is asked where the text has no [] header.
    QTest::newRow("key before any section") << QByteArray("k=1\r\n[S]\r\n") << QByteArray("") << QByteArray("k");
    QTest::newRow("empty text") << QByteArray() << QByteArray("S") << QByteArray("k");
    QTest::newRow("cp1252 name") << QByteArray("[Poci\xF3n]\r\nk=v\r\n") << QByteArray("POCI\xF3N") << QByteArray("k");
    // A value of 9000 bytes is longer than either buffer size the test uses.
    QTest::newRow("long value") << ("[S]\r\nk=" + QByteArray(9000, 'x') + "\r\n") << QByteArray("S") << QByteArray("k");

    // Headers with at least 16 bytes after their "[", where the common shape
    // "[name]" is taken by a shortcut and every other shape must not be.
    const QByteArray rest = "k=v\r\nfiller=0123456789abcdef\r\n";
    // Names run from empty to 17 bytes. The last byte is Z, so the lowered name asked differs in
    // case from the header.
    for (int length : {0, 1, 7, 8, 9, 15, 16, 17}) {
        QByteArray name(length, 'n');
        if (length > 0)
            name[length - 1] = 'Z';
        // The text starts with [x], so the header asked is never the first line.
        QTest::addRow("name of %d bytes", length) << ("[x]\r\n[" + name + "]\r\n" + rest) << name.toLower() << QByteArray("k");
    }
    QTest::newRow("long: name to last ]") << ("[a]b]\r\n" + rest) << QByteArray("a]b") << QByteArray("k");
    QTest::newRow("long: text after ]") << ("[a]b x\r\n" + rest) << QByteArray("a") << QByteArray("k");
    QTest::newRow("long: [ without ]") << ("[S]\r\n[T\r\n" + rest) << QByteArray("S") << QByteArray("k");
    // [T has no ] on its line, so the ] on the next line does not close it, and T is not found.
    QTest::newRow("long: ] on the next line") << ("[T\r\n]\r\n[S]\r\n" + rest) << QByteArray("T") << QByteArray("k");
    QTest::newRow("long: blanks in the name") << ("[ a b ]\r\n" + rest) << QByteArray("a b") << QByteArray("k");
    QTest::newRow("long: blanks after ]") << ("[S] \t\r\n" + rest) << QByteArray("S") << QByteArray("k");
    QTest::newRow("long: control byte") << ("[a\x01" "b]\r\n" + rest) << QByteArray("a\x01" "b") << QByteArray("k");
    QTest::newRow("long: cp1252 name") << ("[Poci\xF3n]\r\n" + rest) << QByteArray("POCI\xF3N") << QByteArray("k");
    QTest::newRow("long: lone CR") << ("[S]\r" + rest) << QByteArray("s") << QByteArray("k");
    QTest::newRow("long: LF") << ("[S]\n" + rest) << QByteArray("S") << QByteArray("filler");
    // [[S]] names [S], from the first [ to the last ].
    QTest::newRow("long: two [") << ("[[S]]\r\n" + rest) << QByteArray("[S]") << QByteArray("k");
    // OBJ12 and OBJ21 hold the same bytes in another order; only OBJ21 is the one asked.
    QTest::newRow("long: names alike") << ("[OBJ12]\r\nk=1\r\n[OBJ21]\r\n" + rest) << QByteArray("obj21") << QByteArray("k");
}

void TestDescriptions::indexReadsAsProfileRead()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    const QByteArray found = profile::SectionIndex(content).sections({section}).front();
    const profile::KeySet keys({key});
    QCOMPARE(found, profile::firstSection(content, section));
    // A buffer of 3 cuts values to 2 bytes. Both buffers must give the same result from the found
    // section alone as from the whole text.
    for (int buffer : {5000, 3}) {
        QCOMPARE(profile::read(found, section, key, "<def>", buffer),
                 profile::read(content, section, key, "<def>", buffer));
        std::vector<QByteArrayView> values;
        keys.values(found, buffer, values);
        QCOMPARE(values.front().toByteArray(), profile::read(content, section, key, {}, buffer));
    }
}

void TestDescriptions::indexedGetVarCuts()
{
    const QByteArray content = "[OBJ1]\r\nName=" + QByteArray(6000, 'a') + "\r\n[OBJ2]\r\nName=Poci\xF3n\r\n";
    const profile::SectionIndex index(content);
    // The result keeps the order of the names asked, so the third entry is the empty one for OBJ3.
    const std::vector<QByteArray> sections = index.sections({"OBJ1", "obj2", "OBJ3"});
    // 6000 bytes are cut to 4999.
    QCOMPARE(profile::GetVarInSection(sections[0], "OBJ1", "Name").size(), 4999);
    // F3 decodes as ó, and the name asked matches obj2 without case.
    QCOMPARE(profile::GetVarInSection(sections[1], "obj2", "name"), QString::fromUtf8("Poción"));
    QCOMPARE(profile::GetVarInSection(sections[2], "OBJ3", "Name"), QString());
}

void TestDescriptions::indexFindsManySectionsAtOnce()
{
    // obj2 appears twice, first indented and with blanks inside the brackets; that first one must
    // be found.
    QByteArray content = "[INIT]\r\nNum=3\r\n  [ obj2 ]\r\nName=Dos\r\n[OBJ1]\r\nName=Uno\r\n[Obj2]\r\nName=Otro\r\n";
    for (int i = 3; i < 3000; ++i)   // enough names that many share a filter bit
        content += "[OBJ" + QByteArray::number(i) + "]\r\nName=" + QByteArray::number(i) + "\r\n";
    // The names come in no file order and include a duplicate, blanks around INIT and an empty
    // name. missing and OBJ30000 have no section.
    const std::vector<QByteArray> names{"OBJ2", "obj1", "OBJ2999", "OBJ9", "missing", "OBJ1", " init ", "", "OBJ30000"};
    const profile::SectionIndex index(content);
    const std::vector<QByteArray> found = index.sections(names);
    QCOMPARE(found.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        QCOMPARE(found[i], profile::firstSection(content, names[i]));
    QVERIFY(found[0].startsWith("  [ obj2 ]"));   // the first of two sections of the name
    QVERIFY(found[4].isEmpty());
    // An empty list of names gives an empty result.
    QVERIFY(index.sections({}).empty());
}

void TestDescriptions::reportAsksOncePerSource()
{
    using S = report::Source;
    std::vector<std::pair<S, QStringList>> asked;
    // The lines ask for spell 2, object 5, attribute AT1, spell 3, object 6 and skill SK1. The
    // callback answers each query with section/key.
    const auto rows = report::reportRows(u"[X]\r\nH1=2\r\nObj1=5-1\r\nAT1=2\r\nH2=3\r\nObj2=6\r\nSK1=0",
                                         [&](S source, const std::vector<report::DescriptionQuery>& queries) {
                                             QStringList sections;
                                             std::vector<QString> found;
                                             for (const report::DescriptionQuery& q : queries) {
                                                 sections << q.section;
                                                 found.push_back(q.section + QLatin1Char('/') + q.key);
                                             }
                                             asked.emplace_back(source, sections);
                                             return found;
                                         });
    // Four calls, in the order Attribute, Skill, Spell, Object, each holding every query of its
    // source in line order.
    QCOMPARE(asked.size(), size_t(4));
    QCOMPARE(asked[0], std::make_pair(S::Attribute, QStringList{"VELMORA_AT"}));
    QCOMPARE(asked[1], std::make_pair(S::Skill, QStringList{"VELMORA_SK"}));
    QCOMPARE(asked[2], std::make_pair(S::Spell, (QStringList{"HECHIZO2", "HECHIZO3"})));
    QCOMPARE(asked[3], std::make_pair(S::Object, (QStringList{"OBJ5", "OBJ6"})));
    QStringList descriptions;
    for (const report::Row& row : rows)
        descriptions << row.description;
    // The header row gets no description; every other row gets the answer to its own query, in
    // line order.
    QCOMPARE(descriptions, (QStringList{"", "HECHIZO2/Nombre", "OBJ5/Name", "VELMORA_AT/AT1", "HECHIZO3/Nombre",
                                        "OBJ6/Name", "VELMORA_SK/SK1"}));
}

// Within one report the cache keeps what it read even after the file changes. Only newReport lets
// it see the new text.
void TestDescriptions::cacheReadsAFileOncePerReport()
{
    Fixture fx;
    fx.write("OBJ.dat", "[OBJ1]\r\nName=Uno\r\n");
    const QString file = fx.path() + "\\OBJ.dat";
    report::DescriptionCache cache;
    cache.newReport();
    QCOMPARE(cache.value(file, "OBJ1", "Name"), QStringLiteral("Uno"));
    fx.write("OBJ.dat", "[OBJ1]\r\nName=Dos\r\n", Fixture::Saved::JustNow);
    QCOMPARE(cache.value(file, "OBJ1", "Name"), QStringLiteral("Uno"));
    cache.newReport();
    QCOMPARE(cache.value(file, "OBJ1", "Name"), QStringLiteral("Dos"));
}

// Across reports, the cache sees a new time, a new size or a same-size rewrite made twice at once.
// A file made after a failed read is found, and a removed file gives an empty value again.
void TestDescriptions::cacheNoticesChanges()
{
    Fixture fx;
    const QString file = fx.path() + "\\OBJ.dat";
    report::DescriptionCache cache;
    cache.newReport();
    QCOMPARE(cache.value(file, "OBJ1", "Name"), QString());   // not there yet

    fx.write("OBJ.dat", "[OBJ1]\r\nName=Uno\r\n");
    // Backdated an hour, so the next rewrite, backdated 30 minutes, differs in time but not in
    // size.
    ageFile(fx.file("OBJ.dat"));
    cache.newReport();
    QCOMPARE(cache.value(file, "OBJ1", "Name"), QStringLiteral("Uno"));

    // Same size, new time.
    fx.write("OBJ.dat", "[OBJ1]\r\nName=Two\r\n");
    ageFile(fx.file("OBJ.dat"), 30);
    cache.newReport();
    QCOMPARE(cache.value(file, "OBJ1", "Name"), QStringLiteral("Two"));

    // Same size, rewritten at once, twice within the clock's resolution.
    fx.write("OBJ.dat", "[OBJ1]\r\nName=Tre\r\n", Fixture::Saved::JustNow);
    cache.newReport();
    QCOMPARE(cache.value(file, "OBJ1", "Name"), QStringLiteral("Tre"));
    fx.write("OBJ.dat", "[OBJ1]\r\nName=Fou\r\n", Fixture::Saved::JustNow);
    cache.newReport();
    QCOMPARE(cache.value(file, "OBJ1", "Name"), QStringLiteral("Fou"));

    // Other size.
    fx.write("OBJ.dat", "[OBJ1]\r\nName=Cinco\r\n");
    cache.newReport();
    QCOMPARE(cache.value(file, "OBJ1", "Name"), QStringLiteral("Cinco"));

    // Once the file is removed, the value is empty, not the last one read.
    QVERIFY(QFile::remove(fx.file("OBJ.dat")));
    cache.newReport();
    QCOMPARE(cache.value(file, "OBJ1", "Name"), QString());
}

// A plain name is not empty, is neither . nor .., and holds no slash or backslash; other dots and
// blanks are allowed.
void TestDescriptions::plainFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("name") << "Aldara.chr" << true;
    QTest::newRow("dots and blanks") << " a..b .chr" << true;
    // Three dots pass, though . and .. do not.
    QTest::newRow("three dots") << "..." << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("backslash") << "..\\velmora.ini" << false;
    QTest::newRow("slash") << "sub/a.chr" << false;
    QTest::newRow("trailing backslash") << "a.chr\\" << false;
}

void TestDescriptions::plainFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(report::isPlainFileName(name), plain);
}

void TestDescriptions::descriptionQueries_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    using S = report::Source;
    QTest::newRow("AT") << "AT3=1" << int(S::Attribute) << "VELMORA_AT" << "AT3";
    QTest::newRow("AT with blanks") << "AT3 =1" << int(S::Attribute) << "VELMORA_AT" << "AT3 ";
    QTest::newRow("SK") << "SK12=1" << int(S::Skill) << "VELMORA_SK" << "SK12";
    // The value after =, not the number after H, picks the spell: H9=35 asks HECHIZO35 for Nombre.
    QTest::newRow("H9 holds spell 35") << "H9=35" << int(S::Spell) << "HECHIZO35" << "Nombre";
    QTest::newRow("H35 holds spell 3") << "H35=3" << int(S::Spell) << "HECHIZO3" << "Nombre";
    // The value is read as a number, so 007 asks HECHIZO7.
    QTest::newRow("H1, leading zeros") << "H1=007" << int(S::Spell) << "HECHIZO7" << "Nombre";
    QTest::newRow("H1 holds no number") << "H1=x" << int(S::None) << "" << "";
    // A value of zero, a value that is not a number, an H0 key and a non-digit after H all ask
    // nothing.
    QTest::newRow("H1 holds zero") << "H1=0" << int(S::None) << "" << "";
    QTest::newRow("H0") << "H0=3" << int(S::None) << "" << "";
    QTest::newRow("HA") << "HA=3" << int(S::None) << "" << "";
    // The object number is the value up to the first -, or the whole value when there is none.
    QTest::newRow("Ob with -") << "Obj3=12-4-1" << int(S::Object) << "OBJ12" << "Name";
    QTest::newRow("Ob without -") << "Obj3=12" << int(S::Object) << "OBJ12" << "Name";
    // The key ends at the first =, so the value is 1=2-3, and the object part before - gives
    // OBJ1=2.
    QTest::newRow("Ob value with =") << "Obj3=1=2-3" << int(S::Object) << "OBJ1=2" << "Name";
    QTest::newRow("= before second character") << "A=T" << int(S::None) << "" << "";
    QTest::newRow("one character") << "H" << int(S::None) << "" << "";
    QTest::newRow("no =") << "AT3" << int(S::None) << "" << "";
}

void TestDescriptions::descriptionQueries()
{
    QFETCH(QString, line);
    QFETCH(int, source);
    QFETCH(QString, section);
    QFETCH(QString, key);
    // descriptionQuery takes the line together with the split splitKeyValue made of it.
    const report::DescriptionQuery q = report::descriptionQuery(line, report::splitKeyValue(line));
    QCOMPARE(int(q.source), source);
    QCOMPARE(q.section, section);
    QCOMPARE(q.key, key);
}

// A line's row as the window's model and a whole report both build it.
void TestDescriptions::lineRows_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("keyLine");
    QTest::addColumn<int>("source");
    using S = report::Source;
    QTest::newRow("key line") << "ELV=12" << "ELV" << "12" << true << int(S::None);
    // text and value keep the blanks on their side of the first =.
    QTest::newRow("blanks stay") << "AT3 = 1 " << "AT3 " << " 1 " << true << int(S::Attribute);
    QTest::newRow("second = in the value") << "Obj3=1=2-3" << "Obj3" << "1=2-3" << true << int(S::Object);
    QTest::newRow("empty value") << "H2=" << "H2" << "" << true << int(S::None);
    // A header is no key line, and its whole text goes into text.
    QTest::newRow("section header") << "[STATS]" << "[STATS]" << "" << false << int(S::None);
    QTest::newRow("no =") << "SK1" << "SK1" << "" << false << int(S::None);
    QTest::newRow("empty line") << "" << "" << "" << false << int(S::None);
}

void TestDescriptions::lineRows()
{
    QFETCH(QString, line);
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(bool, keyLine);
    QFETCH(int, source);
    // lineRow leaves description null; only a report's lookup fills it.
    const report::LineRow made = report::lineRow(line);
    QCOMPARE(made.row.text.toString(), text);
    QCOMPARE(made.row.value.toString(), value);
    QCOMPARE(made.row.keyLine, keyLine);
    QCOMPARE(int(made.query.source), source);
    QVERIFY(made.row.description.isNull());

    // The same row inside a whole report, its description looked up.
    const QString report = QStringLiteral("[X]\r\n") + line + QStringLiteral("\r\nZ=1");
    const auto rows = report::reportRows(report, [](report::Source, const std::vector<report::DescriptionQuery>& asked) {
        std::vector<QString> found;
        for (const report::DescriptionQuery& q : asked)
            found.push_back(q.section + u'/' + q.key);
        return found;
    });
    QCOMPARE(rows.size(), size_t(3));
    QCOMPARE(rows[1].text.toString(), text);
    QCOMPARE(rows[1].value.toString(), value);
    QCOMPARE(rows[1].keyLine, keyLine);
    // A row with no source keeps a null description, and any other row gets the callback's
    // section/key.
    QCOMPARE(rows[1].description,
             source == int(report::Source::None) ? QString() : made.query.section + u'/' + made.query.key);
}

QTEST_GUILESS_MAIN(TestDescriptions)
#include "test_descriptions.moc"
