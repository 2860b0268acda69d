/*
 * Checks how loadAppSettings reads velmora.ini from a folder: the paths, extensions, section list
 * and per-section key lists it returns, the failure it reports for each kind of broken file, and
 * the parsers for numeric settings that fall back to defaults or caps. Each load test builds its
 * folder through Fixture, either with the standard layout or with hand-written CRLF text, and then
 * compares the SettingsLoad fields. Each data-driven slot pairs a _data table with a slot that
 * fetches one row at a time.
 */
#include "platform/fsys.h"
#include "settings/appsettings.h"

#include "fixture.h"

#include <QDir>
#include <QtTest>

class TestAppSettings : public QObject {
    Q_OBJECT
private slots:
    void readsAFolderAsTheWindowJoinsIt();
    void keepsTheCurrentFolder();
    void tellsWhatFailed_data();
    void tellsWhatFailed();
    void keepsABadKeyList();
    void keptRuns_data();
    void keptRuns();
    void quietPeriod_data();
    void quietPeriod();
    void keyColumnsMemory_data();
    void keyColumnsMemory();
    void namesCompareAsTheFilesDo_data();
    void namesCompareAsTheFilesDo();
};

void TestAppSettings::readsAFolderAsTheWindowJoinsIt()
{
    Fixture f;
    f.standard();
    const settings::SettingsLoad load = settings::loadAppSettings(f.path());
    QCOMPARE(load.failure, settings::SettingsFailure::None);
    const settings::AppSettings& s = load.settings;
    // Each folder is the given folder joined to the setting's relative path with backslashes and
    // ending in a backslash, so characterPattern below is chrPath plus "*." plus chrExt.
    QCOMPARE(s.chrPath, f.path() + QStringLiteral("\\charfile\\"));
    QCOMPARE(s.datPath, f.path() + QStringLiteral("\\dat\\"));
    QCOMPARE(s.chrExt, QStringLiteral("chr"));
    QCOMPARE(s.datExt, QStringLiteral("dat"));
    QCOMPARE(s.characterPattern(), f.path() + QStringLiteral("\\charfile\\*.chr"));
    QCOMPARE(s.settingsPath(), f.path() + QStringLiteral("\\velmora.ini"));
    // Ten sections and ten key lists: each listed section gets one key list, which keyList finds
    // by name.
    QCOMPARE(s.sections.size(), 10);
    QCOMPARE(s.sections.first(), QStringLiteral("FLAGS"));
    QCOMPARE(s.keyLists.size(), size_t(10));
    const settings::KeyList* stats = s.keyList(QStringLiteral("STATS"));
    QVERIFY(stats && stats->ok);
    QCOMPARE(stats->keys, (QStringList{"[TODO]", "ELV", "GLD", "EXP"}));
    // Names compare as the files' look-ups compare them: case aside.
    QCOMPARE(s.keyList(QStringLiteral("stats")), stats);
    // A prefix of a name finds nothing: keyList gives a null pointer for a name that isn't listed.
    QVERIFY(!s.keyList(QStringLiteral("STAT")));
    // 20 runs and 2000 ms are also the values that the keptRuns and quietPeriod tables give for an
    // unset key.
    QCOMPARE(s.keepRuns, 20);
    QCOMPARE(s.quietMs, qint64(2000));
}

void TestAppSettings::keepsTheCurrentFolder()
{
    Fixture f;
    f.standard();
    const QString before = QDir::currentPath();
    QVERIFY(settings::loadAppSettings(f.path()).failure == settings::SettingsFailure::None);
    // A successful load must leave the process's current directory as it found it.
    QCOMPARE(QDir::currentPath(), before);
}

void TestAppSettings::tellsWhatFailed_data()
{
    // Each row names a setup that tellsWhatFailed builds by hand and the SettingsFailure the load
    // must report for it.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<settings::SettingsFailure>("failure");
    QTest::newRow("none") << "none" << settings::SettingsFailure::Missing;
    QTest::newRow("a folder in its place") << "folder" << settings::SettingsFailure::Unreadable;
    QTest::newRow("no section list") << "no list" << settings::SettingsFailure::SectionList;
    QTest::newRow("an empty section list") << "empty list" << settings::SettingsFailure::SectionList;
    // Empty, blank and absent CHRPath all give NoCharacterFolder, so a value of only blanks counts
    // as no value.
    QTest::newRow("an empty CHRPath") << "CHRPath=" << settings::SettingsFailure::NoCharacterFolder;
    QTest::newRow("a blank CHRPath") << "CHRPath= " << settings::SettingsFailure::NoCharacterFolder;
    QTest::newRow("no CHRPath") << "CHRPath gone" << settings::SettingsFailure::NoCharacterFolder;
    // A CHRPath under another header doesn't count: without [VELMORA_INIT] the load reports
    // NoInitSection.
    QTest::newRow("no init section") << "no init" << settings::SettingsFailure::NoInitSection;
}

void TestAppSettings::tellsWhatFailed()
{
    QFETCH(QString, setup);
    QFETCH(settings::SettingsFailure, failure);
    Fixture f;
    // Every written setup starts from this init section; Respaldos=3 differs from the default 20,
    // so the later check can tell that it was read.
    const QByteArray init = crlf({"[VELMORA_INIT]", "CHRPath=\\pj\\", "CHRExt=chr", "Respaldos=3"});
    // The "none" row writes nothing, so velmora.ini is missing; "folder" makes a directory by that
    // name, so the path exists but isn't a file.
    if (setup == QLatin1String("folder"))
        QVERIFY(QDir(f.path()).mkpath(QStringLiteral("velmora.ini")));
    else if (setup == QLatin1String("no list"))
        f.write(QStringLiteral("velmora.ini"), init);
    else if (setup == QLatin1String("empty list"))
        f.write(QStringLiteral("velmora.ini"), init + crlf({"[CHRProto1]", "[END]"}));
    else if (setup == QLatin1String("no init"))
        f.write(QStringLiteral("velmora.ini"), crlf({"[OTRA]", "CHRPath=\\pj\\", "[CHRProto1]", "STATS", "[END]"}));
    else if (setup.startsWith(QLatin1String("CHRPath"))) {   // a usable section list, the CHRPath line replaced
        // For "CHRPath gone" the empty line makes replace delete the CHRPath line; otherwise the
        // row text itself, such as "CHRPath= ", takes its place with a CRLF.
        const QByteArray line = setup.endsWith(QLatin1String("gone")) ? QByteArray() : setup.toLatin1() + "\r\n";
        f.write(QStringLiteral("velmora.ini"),
                QByteArray(init).replace("CHRPath=\\pj\\\r\n", line) + crlf({"[CHRProto1]", "STATS", "[END]"}));
    }
    const settings::SettingsLoad load = settings::loadAppSettings(f.path());
    QCOMPARE(load.failure, failure);
    // readFailure is set only when the file itself couldn't be read: NotAFile for the folder,
    // Missing for no file, and None for every file that was read.
    QCOMPARE(load.readFailure, setup == QLatin1String("folder") ? platform::Failure::NotAFile
                               : setup == QLatin1String("none")  ? platform::Failure::Missing
                                                                 : platform::Failure::None);
    // What could be read is there all the same.
    if (failure == settings::SettingsFailure::SectionList) {
        // A missing or empty section list still leaves the init values parsed: chrPath joined to
        // the folder, and keepRuns 3 from Respaldos.
        QCOMPARE(load.settings.chrPath, f.path() + QStringLiteral("\\pj\\"));
        QCOMPARE(load.settings.keepRuns, 3);
    }
}

void TestAppSettings::keepsABadKeyList()
{
    Fixture f;
    // A Windows-1252 section name; SKILLS has no group, STATS no [END].
    f.write(QStringLiteral("velmora.ini"),
            crlf({"[VELMORA_INIT]", "CHRPath=\\pj\\", "[CHRProto1]", "A\xD1O", "SKILLS", "STATS", "[END]", "[CHRProto2]",
                  "[A\xD1O]", "[TODO]", "Dia", "[END]", "[STATS]", "GLD"}));
    // Bad key lists don't fail the load: failure stays None, and each list records its own ok.
    const settings::SettingsLoad load = settings::loadAppSettings(f.path());
    QCOMPARE(load.failure, settings::SettingsFailure::None);
    const settings::AppSettings& s = load.settings;
    // The 0xD1 byte in the section name is read as Windows-1252 and comes out as Ñ, and keyList is
    // then looked up by the decoded name.
    QCOMPARE(s.sections, (QStringList{"AÑO", "SKILLS", "STATS"}));
    QVERIFY(s.keyList(QStringLiteral("AÑO"))->ok);
    QCOMPARE(s.keyList(QStringLiteral("AÑO"))->keys, (QStringList{"[TODO]", "Dia"}));
    // SKILLS has no group after [CHRProto2], so its list is not ok; the STATS group runs to the
    // end of the file without [END], so it is not ok yet keeps the key GLD it read.
    QVERIFY(!s.keyList(QStringLiteral("SKILLS"))->ok);
    QVERIFY(!s.keyList(QStringLiteral("STATS"))->ok);
    QCOMPARE(s.keyList(QStringLiteral("STATS"))->keys, (QStringList{"GLD"}));
}

void TestAppSettings::keptRuns_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("keep");
    QTest::newRow("missing") << QByteArray() << 20;
    QTest::newRow("number") << QByteArray("5") << 5;
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("blanks") << QByteArray(" 7 ") << 7;
    QTest::newRow("not a number") << QByteArray("muchos") << 20;
    // A negative count gives the default as text does, while 0 is kept as a real value.
    QTest::newRow("negative") << QByteArray("-3") << 20;
    // Values past the cap are clamped to 1000, even 99999999999999999999, which is beyond any
    // 64-bit integer, instead of falling back to 20 as a non-number does.
    QTest::newRow("huge") << QByteArray("99999999999999999999") << 1000;
    QTest::newRow("large") << QByteArray("5000") << 1000;
}

void TestAppSettings::keptRuns()
{
    QFETCH(QByteArray, value);
    QFETCH(int, keep);
    // A null value leaves the Respaldos line out entirely, which is the "missing" row.
    QByteArray settings = "[VELMORA_INIT]\r\nCHRPath=\\charfile\\\r\n";
    if (!value.isNull())
        settings += "Respaldos=" + value + "\r\n";
    QCOMPARE(settings::keptRuns(settings), keep);
}

void TestAppSettings::quietPeriod_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("ms");
    QTest::newRow("unset") << QByteArray() << qint64(2000);
    QTest::newRow("none") << QByteArray("Reposo=0") << qint64(0);
    // Reposo is read in seconds and returned in milliseconds: 1.5 gives 1500, and a decimal comma
    // works too, so " 0,25 " gives 250 after trimming.
    QTest::newRow("point") << QByteArray("Reposo=1.5") << qint64(1500);
    QTest::newRow("comma") << QByteArray("Reposo= 0,25 ") << qint64(250);
    QTest::newRow("no number") << QByteArray("Reposo=dos") << qint64(2000);
    QTest::newRow("negative") << QByteArray("Reposo=-1") << qint64(2000);
    // 600 seconds is clamped to one minute, that is 60000 ms.
    QTest::newRow("at most a minute") << QByteArray("Reposo=600") << qint64(60000);
}

void TestAppSettings::quietPeriod()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, ms);
    // For the unset row the value is empty, so the header is followed by an empty line.
    QCOMPARE(settings::quietPeriodMs(crlf({"[VELMORA_INIT]", value})), ms);
}

void TestAppSettings::keyColumnsMemory_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("mb");
    QTest::newRow("unset") << QByteArray() << qint64(256);
    QTest::newRow("none") << QByteArray("MemoriaClaves=0") << qint64(0);
    QTest::newRow("set") << QByteArray("MemoriaClaves= 1024 ") << qint64(1024);
    QTest::newRow("no number") << QByteArray("MemoriaClaves=mucha") << qint64(256);
    // MemoriaClaves takes whole megabytes only: 1.5 is rejected and gives the default 256, as text
    // and negatives do.
    QTest::newRow("decimals") << QByteArray("MemoriaClaves=1.5") << qint64(256);
    QTest::newRow("negative") << QByteArray("MemoriaClaves=-1") << qint64(256);
}

void TestAppSettings::keyColumnsMemory()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, mb);
    // The expected value is the row's megabytes shifted left by 20 into bytes: 256 << 20 =
    // 268435456, and 1024 << 20 = 1073741824.
    QCOMPARE(settings::keyColumnsBytes(crlf({"[VELMORA_INIT]", value})), mb << 20);
}

// ASCII case aside, as profile::sameName: accented letters keep their case.
void TestAppSettings::namesCompareAsTheFilesDo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    // GLD matches index 1, not the later "gld" at 5, so the first match in list order wins.
    QTest::newRow("as listed") << "GLD" << 1;
    QTest::newRow("lower case") << "gld" << 1;
    QTest::newRow("mixed case") << "eXp" << 2;
    // P and E fold to lower case while ñ is compared as it is, so PEña finds peña at 3.
    QTest::newRow("accented, case aside") << "PEña" << 3;
    QTest::newRow("accented capital is another letter") << "PEÑA" << -1;
    // Nothing is trimmed: a leading blank makes the name differ.
    QTest::newRow("blank around") << " GLD" << -1;
    // Ω has no Windows-1252 form, and the name matches nothing, not even the entry "GLD?" at index
    // 4.
    QTest::newRow("no Windows-1252 form") << "GLDΩ" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestAppSettings::namesCompareAsTheFilesDo()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QCOMPARE(settings::indexOfName({"[TODO]", "GLD", "EXP", "peña", "GLD?", "gld"}, name), qsizetype(index));
}

QTEST_GUILESS_MAIN(TestAppSettings)
#include "test_appsettings.moc"
