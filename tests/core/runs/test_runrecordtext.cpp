// run.txt's one writer and reader: escaping that lets any byte through,
// lines no name can split or forge, and records from before the escaping.
#include "runs/runrecordtext.h"

#include <QtTest>

namespace {

// Builds a changed file's line whose size 12 and written digest "abc" are read back by the tests,
// so a name that split a field would show up as a shifted size or digest.
runs::FileLine changedLine(const QByteArray& name)
{
    runs::FileLine line;
    line.name = name;
    line.action = runs::FileAction::Changed;
    line.size = 12;
    line.time = QStringLiteral("2026-01-01 12:00:00 UTC");
    line.toldWritten = true;
    line.writtenSize = 3;
    line.writtenDigest = QStringLiteral("abc");
    return line;
}

// Builds a whole record: head lines for command "Buscar y Cambiar" testing STATS/GLD with
// condition ">0" and new value "7", then one file line per name in the given order, then end lines
// marked Finished; the times are the current time, so tests check only the fields that do not
// depend on it.
QByteArray record(const QList<QByteArray>& names)
{
    QByteArray text = runs::headLines({QStringLiteral("Buscar y Cambiar"), QStringLiteral("STATS"), QStringLiteral("GLD"),
                                       QStringLiteral(">0"), QStringLiteral("7"), QDateTime::currentDateTimeUtc()});
    for (const QByteArray& name : names)
        text += runs::fileLine(changedLine(name));
    return text + runs::endLines(QDateTime::currentDateTimeUtc(), runs::RecordResult::Finished);
}

}  // namespace

class TestRunRecordText : public QObject {
    Q_OBJECT
private slots:
    void escapes_data();
    void escapes();
    void refusesBadEscapes_data();
    void refusesBadEscapes();
    void aForgedNameIsOneLine();
    void readsOlderRecords();
    void onlyWholeLinesCount();
    void recordTakenUpAgain_data();
    void recordTakenUpAgain();
    void tellsTheKeyWrittenAndTheFurtherConditions();
    void aChangeOfTheTestedKeyNamesNoOther();
    void timesInUtc_data();
    void timesInUtc();
};

// Valid UTF-8 passes as it stands; tab, CR and LF take letter escapes; a backslash doubles; any
// other control byte, and any byte outside valid UTF-8 (overlong, surrogate, past U+10FFFF, cut
// short, a lone Windows-1252 byte), becomes \x and two uppercase hex digits.
void TestRunRecordText::escapes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("plain") << QByteArray("Aldara.chr") << QByteArray("Aldara.chr");
    QTest::newRow("UTF-8 as it is") << QByteArray("Pe\xc3\xb1" "a \xe2\x98\x83 \xf0\x9f\x98\x80") << QByteArray("Pe\xc3\xb1" "a \xe2\x98\x83 \xf0\x9f\x98\x80");
    QTest::newRow("tab, CR, LF") << QByteArray("a\tb\r\nc") << QByteArray("a\\tb\\r\\nc");
    // The bytes hold a literal "\x41", which must come back as those four characters and not as
    // 'A', so each backslash is doubled before anything follows it.
    QTest::newRow("backslash") << QByteArray("a\\x41\\") << QByteArray("a\\\\x41\\\\");
    QTest::newRow("Windows-1252") << QByteArray("Jos\xe9.chr") << QByteArray("Jos\\xE9.chr");
    QTest::newRow("other controls") << QByteArray("\x01\x7f", 2) << QByteArray("\\x01\\x7F");
    // The explicit length 3 keeps the bytes after the NUL; read as a C string the array would end
    // at 'a'.
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray("a\\x00b");
    QTest::newRow("overlong") << QByteArray("\xc0\xaf") << QByteArray("\\xC0\\xAF");
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("\\xED\\xA0\\x80");
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QByteArray("\\xF4\\x90\\x80\\x80");
    QTest::newRow("cut short") << QByteArray("\xe2\x98") << QByteArray("\\xE2\\x98");
}

// Checks both directions, so each row is a round trip: the escaped text is exactly as given, and
// unescaping it gives back the same bytes.
void TestRunRecordText::escapes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, text);
    QCOMPARE(runs::escaped(bytes), text);
    QCOMPARE(runs::unescaped(text), std::optional<QByteArray>(bytes));
}

// Each row must be refused whole (nullopt), not read in part: a trailing backslash, an escape
// letter that is not known, \x with fewer than two hex digits, and a raw CR, which escaped text
// never holds.
void TestRunRecordText::refusesBadEscapes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("a lone backslash") << QByteArray("a\\");
    QTest::newRow("an unknown letter") << QByteArray("a\\q");
    QTest::newRow("one hex digit") << QByteArray("a\\x4");
    QTest::newRow("no hex digit") << QByteArray("a\\xZZ");
    QTest::newRow("a raw control") << QByteArray("a\rb");
}

void TestRunRecordText::refusesBadEscapes()
{
    QFETCH(QByteArray, text);
    QCOMPARE(runs::unescaped(text), std::nullopt);
}

// A name holding a whole file line, or an end line, is one file's name.
void TestRunRecordText::aForgedNameIsOneLine()
{
    // The first name carries CR LF and a complete file line, the third is exactly a result line,
    // and the fourth is CR LF and then a result line; each must stay inside its own name field.
    const QList<QByteArray> names{"aaa\r\nAldara.chr\tcambiado\t1\tx.chr", "Aldara.chr", "Resultado: terminada",
                                  "x\r\nResultado: terminada"};
    const runs::RecordText read = runs::readRecord(record(names));
    // escaped is true for text from the escaping writer; readsOlderRecords shows it false for a
    // record from before.
    QVERIFY(read.escaped);
    QCOMPARE(read.files.size(), std::size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        QCOMPARE(read.files[std::size_t(i)].name, names[i]);
        // These values come from changedLine, so a name that had split into fields would move
        // them.
        QCOMPARE(read.files[std::size_t(i)].size, 12);
        QCOMPARE(read.files[std::size_t(i)].writtenDigest, QStringLiteral("abc"));
    }
    QCOMPARE(read.command, QStringLiteral("Buscar y Cambiar"));
    QCOMPARE(read.newValue, QStringLiteral("7"));
    QCOMPARE(read.result, QStringLiteral("terminada"));

    // Not ended: no name is taken for the result line.
    const QByteArray cut = record(names).split('\n').mid(0, 13).join('\n') + '\n';
    QVERIFY(!runs::readRecord(cut).hasResult);
}

// A record from before the escaping: names as they stand, the head too.
void TestRunRecordText::readsOlderRecords()
{
    // The old head has no new value line, its names are not escaped (so "a\\b.chr" holds a real
    // backslash, read as it stands), and its action words "eliminado" and "guardado sin anotar"
    // must map to Deleted and Unnoted.
    const QByteArray old = "Velmora: respaldo de una corrida\r\nComando: Eliminar Sel\r\nInicio: 2026-01-01 12:00:00 UTC\r\n"
                           "Archivo\tAcci\xc3\xb3n\tTama\xc3\xb1o original\tModificado\r\n"
                           "a\\b.chr\teliminado\t5\t2025-12-31 10:00:00 UTC\r\n"
                           "Pe\xc3\xb1" "a.chr\tguardado sin anotar\t6\t2025-12-31 10:00:01 UTC\r\n"
                           "Resultado: interrumpida\r\n";
    const runs::RecordText read = runs::readRecord(old);
    QVERIFY(!read.escaped);
    QCOMPARE(read.command, QStringLiteral("Eliminar Sel"));
    QVERIFY(!read.hasNewValue);
    QCOMPARE(read.files.size(), std::size_t(2));
    QCOMPARE(read.files[0].name, QByteArray("a\\b.chr"));
    QCOMPARE(read.files[0].action, runs::FileAction::Deleted);
    QCOMPARE(read.files[1].name, QByteArray("Pe\xc3\xb1" "a.chr"));
    QCOMPARE(read.files[1].action, runs::FileAction::Unnoted);
    QCOMPARE(read.result, QStringLiteral("interrumpida"));
    // An old record has no further conditions and no written key, so both read as empty.
    QVERIFY(read.also.empty());
    QVERIFY(read.writtenKey.isEmpty());
}

// A last piece without CR LF is no line: a killed writer's half line is not read.
void TestRunRecordText::onlyWholeLinesCount()
{
    QByteArray text = record({"a.chr"});
    // Dropping the final CR LF leaves the result line as a last piece without a line end; the file
    // line before it is still whole and counts.
    text.chop(2);
    const runs::RecordText read = runs::readRecord(text);
    QCOMPARE(read.files.size(), std::size_t(1));
    QVERIFY(!read.hasResult);
}

// A record taken up again (a day's single edits): open from its new start
// line to its next result line; the first start and the last end tell.
void TestRunRecordText::recordTakenUpAgain_data()
{
    const QDateTime first(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    const QDateTime later(QDate(2026, 1, 1), QTime(15, 0), Qt::UTC);
    // day is one complete session: a head at 09:00 with only the command given, one file line, and
    // end lines one second later; the rows below append to it.
    const QByteArray day = runs::headLines({QStringLiteral("ediciones sueltas"), {}, {}, {}, {}, first})
        + runs::fileLine(changedLine("a.chr")) + runs::endLines(first.addSecs(1), runs::RecordResult::Finished);
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("lines");
    QTest::newRow("one edit") << day << true << "2026-01-01 09:00:01 UTC" << 1;
    // A start line after the end opens the record again, so it reads as not ended, with an empty
    // end time, until a later end.
    QTest::newRow("taken up") << day + runs::startLine(later) << false << "" << 1;
    QTest::newRow("a second edit") << day + runs::startLine(later) + runs::fileLine(changedLine("a.chr"))
                                          + runs::endLines(later.addSecs(1), runs::RecordResult::Finished)
                                   << true << "2026-01-01 15:00:01 UTC" << 2;
    // A result line alone closes the record as interrupted: hasResult is true, yet no end time is
    // read, so end is empty.
    QTest::newRow("cut off, marked") << day + runs::startLine(later) + runs::resultLine(runs::RecordResult::Interrupted)
                                     << true << "" << 1;
}

void TestRunRecordText::recordTakenUpAgain()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ended);
    QFETCH(QString, end);
    QFETCH(int, lines);
    const runs::RecordText read = runs::readRecord(text);
    QCOMPARE(read.hasResult, ended);
    // started stays the first start at 09:00 in every row, while ended follows the last end lines,
    // e.g. 15:00:01 after the second edit.
    QCOMPARE(read.started, "2026-01-01 09:00:00 UTC");
    QCOMPARE(read.ended, end);
    QCOMPARE(int(read.files.size()), lines);
}

// A change that tests one key and writes another says which, and the
// further conditions its files met; any byte of them survives, none splits
// a field or a line.
void TestRunRecordText::tellsTheKeyWrittenAndTheFurtherConditions()
{
    // The change tests ELV but writes INVENTORY/Obj1. The second further condition holds a tab, a
    // backslash, CR LF and a line shaped like "Fin: x", all of which must stay inside their field.
    runs::RecordHead head{QStringLiteral("velmora-cli cambiar"), QStringLiteral("STATS"), QStringLiteral("ELV"),
                          QStringLiteral("<5"), QStringLiteral("57-1"), QDateTime::currentDateTimeUtc(), {}, {}, {}};
    head.also = {{QStringLiteral("STATS"), QStringLiteral("GLD"), QStringLiteral(">1000000")},
                 {QStringLiteral("INIT"), QStringLiteral("Desc"), QStringLiteral("a\tb\\c\r\nFin: x")}};
    head.writtenSection = QStringLiteral("INVENTORY");
    head.writtenKey = QStringLiteral("Obj1");
    const QByteArray text = runs::headLines(head) + runs::fileLine(changedLine("a.chr"))
        + runs::endLines(QDateTime::currentDateTimeUtc(), runs::RecordResult::Finished);
    // The written section and key lines come right before the new value line, and the accented
    // label is written as UTF-8.
    QVERIFY(text.contains("Secci\xc3\xb3n escrita: INVENTORY\r\nClave escrita: Obj1\r\nValor nuevo: 57-1\r\n"));
    const runs::RecordText read = runs::readRecord(text);
    QCOMPARE(read.key, QStringLiteral("ELV"));
    QCOMPARE(read.condition, QStringLiteral("<5"));
    QCOMPARE(read.writtenSection, QStringLiteral("INVENTORY"));
    QCOMPARE(read.writtenKey, QStringLiteral("Obj1"));
    QCOMPARE(read.newValue, QStringLiteral("57-1"));
    QCOMPARE(read.also.size(), std::size_t(2));
    QCOMPARE(read.also[0].key, QStringLiteral("GLD"));
    QCOMPARE(read.also[0].condition, QStringLiteral(">1000000"));
    QCOMPARE(read.also[1].section, QStringLiteral("INIT"));
    QCOMPARE(read.also[1].condition, QStringLiteral("a\tb\\c\r\nFin: x"));
    // Had the condition's CR LF reached the text raw, "Fin: x" would be read as an end line and
    // ended would not be a time.
    QVERIFY(read.ended.endsWith(QStringLiteral(" UTC")));   // no "Fin: x" line forged
    QCOMPARE(read.files.size(), std::size_t(1));
    QCOMPARE(read.result, QStringLiteral("terminada"));
}

// The record of a change of the tested key, as every run before wrote it:
// no written key, no further condition.
void TestRunRecordText::aChangeOfTheTestedKeyNamesNoOther()
{
    const runs::RecordText read = runs::readRecord(record({"a.chr"}));
    QCOMPARE(read.key, QStringLiteral("GLD"));
    QVERIFY(read.writtenSection.isEmpty() && read.writtenKey.isEmpty());
    QVERIFY(read.also.empty());
    // With the written section and key left empty, headLines writes no "escrita" line at all, so
    // the head stays as older runs wrote it.
    QVERIFY(!runs::headLines({QStringLiteral("Buscar y Cambiar"), QStringLiteral("STATS"), QStringLiteral("GLD"),
                              QStringLiteral(">0"), QStringLiteral("7"), QDateTime::currentDateTimeUtc(), {}, {}, {}})
                 .contains("escrita"));
}

void TestRunRecordText::timesInUtc_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    // The 999 ms are dropped, not rounded up: 03:04:05.999 is told as 03:04:05.
    QTest::newRow("utc") << QDateTime(QDate(2026, 12, 14), QTime(3, 4, 5, 999), Qt::UTC)
                         << "2026-12-14 03:04:05 UTC";
    // 01:00 at UTC+3 is 22:00 UTC on the day before, which here also falls in the year before.
    QTest::newRow("offset, the day before in utc")
        << QDateTime(QDate(2027, 1, 1), QTime(1, 0, 0), Qt::OffsetFromUTC, 3 * 3600)
        << "2026-12-31 22:00:00 UTC";
    QTest::newRow("epoch") << QDateTime::fromMSecsSinceEpoch(0, Qt::UTC) << "1970-01-01 00:00:00 UTC";
    QTest::newRow("a leap day") << QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59), Qt::UTC)
                                << "2028-02-29 23:59:59 UTC";
}

// A copy's time is told to the second, in UTC, whatever zone it was taken in.
void TestRunRecordText::timesInUtc()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    QCOMPARE(runs::recordTime(time), text);
}

QTEST_GUILESS_MAIN(TestRunRecordText)
#include "test_runrecordtext.moc"
