/*
 * Tests how search conditions are read and matched, using Qt's data-driven rows: readNumber reads
 * a number from text, parseCondition accepts or refuses a condition, matches tests a value against
 * it, readCondition says why a comparison was refused, and conditionText writes a condition back
 * out. Each check made on a QString is made again on its Windows-1252 bytes when the text encodes
 * fully, so the byte path must give the text path's answer. bytesAnswerAsText widens that to every
 * single byte, alone and around digits, against numeric and contains conditions.
 */
#include "search/condition.h"

#include "platform/cp1252.h"

#include <QtTest>

#include <cmath>
#include <limits>

// Each slot ending in _data feeds the slot of the same name; QtTest runs that slot once per row,
// fetching the columns by name.
class TestCondition : public QObject {
    Q_OBJECT
private slots:
    void readNumber_data();
    void readNumber();
    void conditions_data();
    void conditions();
    void bangAloneIsNoCondition();
    void refused_data();
    void refused();
    void acceptedReadsBack_data();
    void acceptedReadsBack();
    void bytesAnswerAsText();
};

void TestCondition::readNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    const double inf = std::numeric_limits<double>::infinity();
    // The rows fix readNumber's rules: space, tab and line feed are skipped anywhere, even between
    // digits, and reading stops at the first character that cannot go on the number, giving what
    // was read so far. Text with no number gives 0.
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("blanks only") << " \t\n" << 0.0;
    QTest::newRow("whole") << "12" << 12.0;
    QTest::newRow("leading zeros") << "007" << 7.0;
    QTest::newRow("blank inside") << "1 500" << 1500.0;
    QTest::newRow("tab and line feed inside") << " 1\t2\n3" << 123.0;
    // A carriage return is not a blank, so here nothing is read, and in the next row it ends the
    // number at 12.
    QTest::newRow("carriage return is not skipped") << "\r12" << 0.0;
    QTest::newRow("carriage return ends") << "12\r3" << 12.0;
    QTest::newRow("no-break space is not a blank") << QString(QChar(0xA0)) + "12" << 0.0;
    QTest::newRow("word after") << "12abc" << 12.0;
    QTest::newRow("word before") << "abc12" << 0.0;
    QTest::newRow("minus") << "-7" << -7.0;
    QTest::newRow("plus") << "+7" << 7.0;
    QTest::newRow("blank after sign") << "- 7" << -7.0;
    // Only one sign is read; a second sign stops reading before any digit, so the result is 0.
    QTest::newRow("two signs") << "--7" << 0.0;
    QTest::newRow("plus minus") << "+-7" << 0.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("fraction") << "3.25" << 3.25;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("minus leading point") << "-.5" << -0.5;
    QTest::newRow("trailing point") << "5." << 5.0;
    QTest::newRow("point alone") << "." << 0.0;
    QTest::newRow("second point ends") << "1.2.3" << 1.2;
    QTest::newRow("comma ends") << "1,5" << 1.0;
    QTest::newRow("exponent e") << "1e3" << 1000.0;
    QTest::newRow("exponent E negative") << "2.5E-2" << 0.025;
    // d and D mark an exponent just as e and E do.
    QTest::newRow("exponent d") << "1d2" << 100.0;
    QTest::newRow("exponent D plus") << "1D+2" << 100.0;
    QTest::newRow("exponent blanks") << "1 e 2" << 100.0;
    // An exponent mark with no digits after it is dropped, and the digits before it stand: "1e"
    // and "1e+" give 1.
    QTest::newRow("exponent without digits") << "1e" << 1.0;
    QTest::newRow("exponent sign without digits") << "1e+" << 1.0;
    QTest::newRow("exponent then word") << "1ex" << 1.0;
    QTest::newRow("exponent then point") << "1e2.5" << 100.0;
    QTest::newRow("exponent alone") << "e5" << 0.0;
    // &H and &O, in either case, read hexadecimal and octal digits, and blanks may sit inside the
    // prefix as well. A sign before the ampersand gives 0, and so does any other letter after it.
    QTest::newRow("hexadecimal") << "&HFF" << 255.0;
    QTest::newRow("hexadecimal lower case") << "&hff" << 255.0;
    QTest::newRow("hexadecimal blanks") << "& H 1 0" << 16.0;
    QTest::newRow("hexadecimal stops at point") << "&H1F.5" << 31.0;
    QTest::newRow("hexadecimal four digits") << "&HFFFF" << 65535.0;
    QTest::newRow("hexadecimal without digits") << "&H" << 0.0;
    QTest::newRow("hexadecimal bad digit") << "&HG1" << 0.0;
    QTest::newRow("octal") << "&O17" << 15.0;
    QTest::newRow("octal lower case") << "&o17" << 15.0;
    QTest::newRow("octal stops at 8") << "&O178" << 15.0;
    QTest::newRow("ampersand other") << "&X1" << 0.0;
    QTest::newRow("ampersand alone") << "&" << 0.0;
    QTest::newRow("sign before ampersand") << "-&H10" << 0.0;
    QTest::newRow("c hexadecimal is not read") << "0x10" << 0.0;
    QTest::newRow("other digits") << QString::fromUtf8("\xD9\xA1\xD9\xA2") << 0.0;
    // Overflow gives an infinity of the number's sign, not 0 and not a clamped largest value.
    QTest::newRow("overflow") << "1e400" << inf;
    QTest::newRow("negative overflow") << "-1e400" << -inf;
    QTest::newRow("many digits overflow") << QString(400, QLatin1Char('9')) << inf;
    QTest::newRow("underflow") << "1e-400" << 0.0;
    QTest::newRow("huge exponent") << "1e99999999999999999999" << inf;
    QTest::newRow("whole, fifteen digits") << "999999999999999" << 999999999999999.0;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it rounds to 2^53.
    QTest::newRow("whole, sixteen digits") << "9007199254740993" << 9007199254740992.0;
    QTest::newRow("whole, negative") << "-1234" << -1234.0;
    QTest::newRow("minus alone") << "-" << 0.0;
    QTest::newRow("long fraction underflow") << "0." + QString(400, QLatin1Char('0')) + "1" << 0.0;
}

void TestCondition::readNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(search::readNumber(text), expected);
    // Rows whose text has a character outside Windows-1252 are checked as text only.
    bool fits = false;
    const QByteArray bytes = platform::cp1252::encode(text, &fits);
    if (fits)
        QCOMPARE(search::readNumber(QByteArrayView(bytes)), expected);
}

void TestCondition::conditions_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("match");
    // Numeric tests read both sides.
    QTest::newRow("greater or equal, below") << ">=10" << "5" << false;
    QTest::newRow("greater or equal, equal") << ">=10" << "10" << true;
    QTest::newRow("greater or equal, above") << ">=45" << "46" << true;
    QTest::newRow("less or equal, equal") << "<=5" << "5" << true;
    QTest::newRow("less or equal, above") << "<=5" << "6" << false;
    QTest::newRow("less or equal, missing key") << "<=5" << "" << true;
    // "<>" is taken as "!=".
    QTest::newRow("<> is not equal") << "<>5" << "4" << true;
    QTest::newRow("<> is not equal, same") << "<>5" << "5" << false;
    QTest::newRow("blanks in the number") << "> 10 000 000" << "10000001" << true;
    QTest::newRow("blanks in the number, below") << "> 10 000 000" << "9999999" << false;
    QTest::newRow("blanks after the number") << "=7 \t" << "7" << true;
    QTest::newRow("sign and blanks") << "<- 5" << "-6" << true;
    QTest::newRow("exponent operand") << ">=1e3" << "1000" << true;
    QTest::newRow("hexadecimal operand, greater") << ">&HFF" << "256" << true;
    QTest::newRow("trailing point") << "=5." << "5" << true;
    QTest::newRow("greater") << ">10" << "11" << true;
    QTest::newRow("greater, equal") << ">10" << "10" << false;
    QTest::newRow("less") << "<5" << "4.99" << true;
    QTest::newRow("less, missing key") << "<5" << "" << true;
    QTest::newRow("less, negative") << "<-5" << "-6" << true;
    QTest::newRow("equal") << "=7" << "7" << true;
    QTest::newRow("equal, other") << "=7" << "7.5" << false;
    QTest::newRow("equal 0, missing key") << "=0" << "" << true;
    QTest::newRow("equal 0, word") << "=0" << "hola" << true;
    // The value's number ends at the first character that cannot go on it, so "12 monedas"
    // compares as 12 and "1,5" as 1.
    QTest::newRow("equal, number then word") << "=12" << "12 monedas" << true;
    QTest::newRow("greater, number then word") << ">11" << "12 monedas" << true;
    QTest::newRow("equal, comma") << "=1" << "1,5" << true;
    QTest::newRow("equal, hexadecimal operand") << "=&H10" << "16" << true;
    QTest::newRow("equal, exponent value") << "=1000" << "1e3" << true;
    QTest::newRow("equal, fraction") << "=0.1" << "0.1" << true;
    QTest::newRow("word is 0, less") << "<1" << "hola" << true;
    QTest::newRow("word is 0, greater") << ">0" << "hola" << false;
    QTest::newRow("not equal") << "!=7" << "8" << true;
    QTest::newRow("not equal, same") << "!=7" << "7" << false;
    QTest::newRow("not equal, missing key") << "!=7" << "" << true;
    QTest::newRow("not equal, word") << "!=3" << "hola" << true;
    // Contains is exact and positional anywhere.
    QTest::newRow("contains at start") << "ab" << "abc" << true;
    QTest::newRow("contains in middle") << "ab" << "xaby" << true;
    QTest::newRow("contains at end") << "ab" << "xxab" << true;
    QTest::newRow("contains, upper case only") << "ab" << "xABy" << false;
    QTest::newRow("contains, apart") << "ab" << "aXb" << false;
    QTest::newRow("contains, accent in value") << "Paladin" << QString::fromUtf8("Palad\xC3\xADn") << false;
    QTest::newRow("contains, accent in text") << QString::fromUtf8("\xC3\xB1") << QString::fromUtf8("\xC3\x91") << false;
    QTest::newRow("contains, accents equal") << QString::fromUtf8("Palad\xC3\xAD") << QString::fromUtf8("Palad\xC3\xADn") << true;
    QTest::newRow("contains, empty value") << "x" << "" << false;
    // An empty condition matches any value that is not empty, and an empty value matches no
    // contains test.
    QTest::newRow("empty text, any value") << "" << "x" << true;
    QTest::newRow("empty text, empty value") << "" << "" << false;
    // A blank before the sign makes the whole text, blank included, a contains test, so "7" does
    // not match it.
    QTest::newRow("leading blank is a contains") << " >5" << "a >5 b" << true;
    QTest::newRow("leading blank, number") << " >5" << "7" << false;
    QTest::newRow("ampersand is a contains") << "&H10" << "&H10" << true;
    QTest::newRow("digits contain") << "77" << "1770" << true;
    QTest::newRow("contains, euro") << QString::fromUtf8("5 \xE2\x82\xAC") << QString::fromUtf8("cuesta 5 \xE2\x82\xAC") << true;
    QTest::newRow("contains, a character Windows-1252 lacks") << QString::fromUtf8("\xC4\x81") << "a" << false;
    // The value holds every byte from 1 to 255 decoded, so a character that Windows-1252 cannot
    // hold matches no value read from a file.
    QByteArray everyByte;
    for (int b = 1; b < 256; ++b)
        everyByte += char(b);
    QTest::newRow("contains, a lacking character is in no value") << QString::fromUtf8("\xC4\x81") << platform::cp1252::decode(everyByte)
                                                                    << false;
    // The euro sign ends the value's number, so "5€" compares as 5.
    QTest::newRow("less, number then euro") << "<10" << QString::fromUtf8("5\xE2\x82\xAC") << true;
}

void TestCondition::conditions()
{
    QFETCH(QString, condition);
    QFETCH(QString, value);
    QFETCH(bool, match);
    const std::optional<search::Condition> parsed = search::parseCondition(condition);
    // Every row in conditions_data must be accepted; only the match is in question.
    QVERIFY(parsed);
    QCOMPARE(search::matches(*parsed, value), match);
    // The same answer on the value's bytes, as a file holds them.
    bool fits = false;
    const QByteArray bytes = platform::cp1252::encode(value, &fits);
    if (fits)
        QCOMPARE(search::matches(*parsed, QByteArrayView(bytes)), match);
}

void TestCondition::bangAloneIsNoCondition()
{
    // A lone "!" is refused, and readCondition gives it a reading of its own, LoneBang, rather
    // than NoNumber or NotWhole.
    QVERIFY(!search::parseCondition(QStringLiteral("!")));
    QCOMPARE(search::readCondition(QStringLiteral("!")).reading, search::TypedCondition::LoneBang);
}

// A comparison whose number is not read whole is no condition; it tells
// what it would have been taken for, the number read as far as it goes.
void TestCondition::refused_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("noNumber");   // nothing after the comparison but blanks
    QTest::addColumn<QString>("takenFor");
    // Nothing but blanks after the sign gives NoNumber, written with operand 0; "<>" is written
    // back as "!=".
    QTest::newRow("greater alone") << ">" << true << "> 0";
    QTest::newRow("less and blanks") << "< \t" << true << "< 0";
    QTest::newRow("equal alone") << "=" << true << "= 0";
    QTest::newRow("not equal alone") << "!=" << true << "!= 0";
    QTest::newRow("greater or equal alone") << ">=" << true << ">= 0";
    QTest::newRow("<> alone") << "<>" << true << "!= 0";
    // The number is read only as far as it goes, so ">10.000.000" is taken for "> 10" and refused
    // because characters are left over.
    QTest::newRow("thousands with dots") << ">10.000.000" << false << "> 10";
    QTest::newRow("decimal comma") << ">1,5" << false << "> 1";
    QTest::newRow("letter after") << ">5k" << false << "> 5";
    QTest::newRow("word") << ">abc" << false << "> 0";
    // A second sign character starts no number, so "==5", "=>5" and ">>5" are taken for the first
    // sign with 0.
    QTest::newRow("double equal") << "==5" << false << "= 0";
    QTest::newRow("=> is no comparison") << "=>5" << false << "= 0";
    QTest::newRow("=< is no comparison") << "=<5" << false << "= 0";
    QTest::newRow(">> is no comparison") << ">>5" << false << "> 0";
    QTest::newRow("blank inside the sign") << "> =5" << false << "> 0";
    QTest::newRow("sign alone") << ">-" << false << "> 0";
    QTest::newRow("two signs") << "<--7" << false << "< 0";
    QTest::newRow("exponent without digits") << "=1e" << false << "= 1";
    QTest::newRow("exponent sign without digits") << "=1e+" << false << "= 1";
    QTest::newRow("hexadecimal without digits") << "=&H" << false << "= 0";
    QTest::newRow("hexadecimal bad digit") << "=&H1G" << false << "= 1";
    QTest::newRow("ampersand other") << "=&X1" << false << "= 0";
    QTest::newRow("carriage return is not a blank") << "=5\r" << false << "= 5";
    QTest::newRow("no-break space is not a blank") << QString("=5") + QChar(0xA0) << false << "= 5";
    // A "!" not followed by "=" loses the next character, as though it stood for "=": "!75" is
    // taken for "!= 5". A character outside the basic plane counts as one character.
    QTest::newRow("bang drops the 7") << "!7" << false << "!= 0";
    QTest::newRow("bang drops the 7 of 75") << "!75" << false << "!= 5";
    QTest::newRow("bang bang") << "!!" << false << "!= 0";
    QTest::newRow("bang drops a whole character") << QString::fromUtf8("!\xF0\x9F\x98\x80" "5") << false << "!= 5";
    // An overflowing operand is written as 1e999, which reads back as infinity.
    QTest::newRow("overflow then word") << ">1e400x" << false << "> 1e999";
}

void TestCondition::refused()
{
    QFETCH(QString, condition);
    QFETCH(bool, noNumber);
    QFETCH(QString, takenFor);
    // A refused condition still gives readCondition a full condition, so the message can show what
    // it would have meant.
    QVERIFY(!search::parseCondition(condition));
    const search::TypedCondition read = search::readCondition(condition);
    QCOMPARE(read.reading, noNumber ? search::TypedCondition::NoNumber : search::TypedCondition::NotWhole);
    QCOMPARE(search::conditionText(read.condition), takenFor);
    // What it would have been taken for is itself a condition of that meaning.
    const std::optional<search::Condition> meant = search::parseCondition(takenFor);
    QVERIFY(meant);
    QCOMPARE(meant->kind, read.condition.kind);
    QCOMPARE(meant->operand, read.condition.operand);
}

// An accepted condition written out reads back to the same meaning, in
// plain digits where an operator would write them.
void TestCondition::acceptedReadsBack_data()
{
    // conditionText writes the sign, one space and the number in decimal: hexadecimal and octal
    // become decimal, and exponents take a sign and at least two digits, as in "1e+20" and
    // "1e-09". A contains condition is written exactly as given.
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("written");
    QTest::newRow("greater") << ">10000000" << "> 10000000";
    // A leading blank keeps this a contains test, so its text, inner blanks included, is written
    // unchanged.
    QTest::newRow("leading blank") << " > 1 500" << " > 1 500";   // a leading blank: contains
    QTest::newRow("blanks in the number") << ">= 1 500 " << ">= 1500";
    QTest::newRow("less or equal") << "<=-2.5" << "<= -2.5";
    QTest::newRow("<> is !=") << "<>0" << "!= 0";
    QTest::newRow("not equal") << "!=3" << "!= 3";
    QTest::newRow("fraction") << "=0.1" << "= 0.1";
    QTest::newRow("hexadecimal") << "=&H10" << "= 16";
    QTest::newRow("octal") << "=&o17" << "= 15";
    QTest::newRow("exponent") << ">1e20" << "> 1e+20";
    QTest::newRow("small") << "<1e-9" << "< 1e-09";
    QTest::newRow("overflow") << "<-1e400" << "< -1e999";
    QTest::newRow("contains") << "Señora" << "Señora";
    QTest::newRow("contains, empty") << "" << "";
}

void TestCondition::acceptedReadsBack()
{
    QFETCH(QString, condition);
    QFETCH(QString, written);
    const std::optional<search::Condition> read = search::parseCondition(condition);
    QVERIFY(read);
    // The written text must equal the expected spelling and parse back to the same kind, operand
    // and text.
    QCOMPARE(search::conditionText(*read), written);
    const std::optional<search::Condition> again = search::parseCondition(written);
    QVERIFY(again);
    QCOMPARE(again->kind, read->kind);
    QCOMPARE(again->operand, read->operand);
    QCOMPARE(again->text, read->text);
}

// Every byte, alone and around digits, gets the answer its decoded text gets.
void TestCondition::bytesAnswerAsText()
{
    // Byte 0 is included here, though conditions_data leaves it out.
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, char(b));
        const QString text = platform::cp1252::decode(byte);
        // Three numeric conditions, plus the byte's decoded text and "1" followed by it as
        // conditions; either of those may be refused, and refused ones are skipped below.
        const QList<std::optional<search::Condition>> conditions{
            search::parseCondition("=0"), search::parseCondition(">-1"), search::parseCondition("<12"),
            search::parseCondition(text), search::parseCondition("1" + text)};
        // Values put the byte alone, between digits, before a digit, after the hexadecimal prefix,
        // and leave it out entirely.
        for (const QByteArray& value : {byte, "1" + byte + "2", byte + "7", "&H" + byte, QByteArray("x")}) {
            for (const std::optional<search::Condition>& condition : conditions) {
                if (!condition)
                    continue;   // not accepted
                // The failure message gives the byte's number and the value in hex, because the
                // raw byte may not print.
                QVERIFY2(search::matches(*condition, QByteArrayView(value)) == search::matches(*condition, platform::cp1252::decode(value)),
                         qPrintable(QStringLiteral("byte %1, value %2").arg(b).arg(QString::fromLatin1(value.toHex()))));
            }
        }
    }
}

// QTEST_APPLESS_MAIN runs the tests without creating any Qt application object.
QTEST_APPLESS_MAIN(TestCondition)
#include "test_condition.moc"
