/*
 * Checks nextBannerCaption, which maps one banner caption to the next, against a table built from
 * a letter-stream rule. That table is 12 build-up frames and an 11-frame run that loops back to
 * the whole word. The tests also check captions outside the table, which stay as they are, and the
 * main window's 250 ms timer, which drives the banner label through that function.
 */
#include "banner.h"
#include "frmMain.h"
#include "windowcontrols.h"

#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QtTest>

namespace {

// The frames as their rule builds them, from the letter stream B R E L L I X
// R E L L I X R E L L I X ... (1-based positions).
QChar streamLetter(int position)
{
    // Positions 1 to 7 spell the word; after that the last six letters repeat: position 8 gives
    // at(1) "R", 13 gives at(6) "X", 14 gives at(1) "R" again.
    const QString word = QStringLiteral("BRELLIX");
    return position <= 7 ? word.at(position - 1) : word.at(1 + (position - 8) % 6);
}

// Letters from..to, one space between them: spaced(1, 3) is "B R E".
QString spaced(int from, int to)
{
    QStringList letters;
    for (int i = from; i <= to; ++i)
        letters.append(streamLetter(i));
    return letters.join(QLatin1Char(' '));
}

// A space is added on each side: padded(2, 3) is " R E ".
QString padded(int from, int to)
{
    return QLatin1Char(' ') + spaced(from, to) + QLatin1Char(' ');
}

// Prefixes of 1 to 5 letters come twice, the second time with a trailing space, then 6 and 7
// letters once: 12 frames ending in "B R E L L I X".
QStringList buildUp()
{
    QStringList frames;
    for (int n = 1; n <= 5; ++n)
        frames << spaced(1, n) << spaced(1, n) + QLatin1Char(' ');
    frames << spaced(1, 6) << spaced(1, 7);
    return frames;
}

// Eleven sliding windows starting at position 2; the last, " X R E L L I X", spans positions 7 to
// 13.
QStringList run()
{
    return {padded(2, 12), spaced(2, 12), padded(3, 11), spaced(3, 11), padded(4, 10), spaced(4, 11),
            padded(5, 11), spaced(5, 12), padded(6, 12), spaced(6, 13), QLatin1Char(' ') + spaced(7, 13)};
}

}  // namespace

class TestBanner : public QObject {
    Q_OBJECT
private slots:
    void wholeTable();
    void edgeCases();
    void unknownCaptionStays_data();
    void unknownCaptionStays();
    void timerDrivesTheLabel();
};

// Walks the build-up once and the run twice, as the rule gives them.
void TestBanner::wholeTable()
{
    const QStringList up = buildUp();
    const QStringList cycle = run();
    QCOMPARE(up.size() + cycle.size(), 23);
    QStringList expected = up;
    // After each run comes the whole word again, row 12, and not "B".
    expected << cycle << up.last() << cycle << up.last();

    QString caption = QStringLiteral("B");
    QCOMPARE(caption, expected.first());
    for (int tick = 1; tick < expected.size(); ++tick) {
        caption = nextBannerCaption(caption);
        QCOMPARE(caption, expected.at(tick));
    }
}

void TestBanner::edgeCases()
{
    QString caption = QStringLiteral("B");
    caption = nextBannerCaption(caption);
    QCOMPARE(caption, QStringLiteral("B "));
    for (int tick = 2; tick <= 11; ++tick)
        caption = nextBannerCaption(caption);
    QCOMPARE(caption, QStringLiteral("B R E L L I X"));
    caption = nextBannerCaption(caption);
    // Row 13: padded(2, 12), positions 2 to 7 give R E L L I X and 8 to 12 give R E L L I.
    QCOMPARE(caption, QStringLiteral(" R E L L I X R E L L I "));

    // Row 23 leads back to the whole word (row 12), never to "B".
    QCOMPARE(nextBannerCaption(QStringLiteral(" X R E L L I X")), QStringLiteral("B R E L L I X"));
    // Row 22 (spaced(6, 13)) leads to row 23.
    QCOMPARE(nextBannerCaption(QStringLiteral("I X R E L L I X")), QStringLiteral(" X R E L L I X"));
}

void TestBanner::unknownCaptionStays_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("empty") << QString();
    QTest::newRow("lower case") << QStringLiteral("b");
    QTest::newRow("extra space") << QStringLiteral("B  ");
    QTest::newRow("leading space") << QStringLiteral(" B");
    QTest::newRow("unspaced") << QStringLiteral("BRELLIX");
    QTest::newRow("run frame without padding") << QStringLiteral("X R E L L I X");
}

void TestBanner::unknownCaptionStays()
{
    QFETCH(QString, caption);
    QString current = caption;
    // Thirty ticks are more than the 23-frame table, so any caption outside it must stay fixed on
    // every tick.
    for (int tick = 0; tick < 30; ++tick)
        current = nextBannerCaption(current);
    QCOMPARE(current, caption);
}

void TestBanner::timerDrivesTheLabel()
{
    // The timer already runs once the window is constructed, with no Form_Load.
    frmMain w(QDir::tempPath());
    QCOMPARE(controls(w).tmrBrellix->interval(), 250);
    QVERIFY(controls(w).tmrBrellix->isActive());
    QCOMPARE(controls(w).lblBrellix->text(), QStringLiteral("B"));
    // "B R E" is the fifth build-up frame, four ticks after "B".
    QTRY_COMPARE_WITH_TIMEOUT(controls(w).lblBrellix->text(), QStringLiteral("B R E"), 10000);

    // Stopping the timer keeps its ticks from interleaving with the direct calls below.
    controls(w).tmrBrellix->stop();
    controls(w).lblBrellix->setText(QStringLiteral(" X R E L L I X"));
    programPane(w).tmrBrellix_Timer();
    QCOMPARE(controls(w).lblBrellix->text(), QStringLiteral("B R E L L I X"));
    controls(w).lblBrellix->setText(QStringLiteral("Velmora"));
    programPane(w).tmrBrellix_Timer();
    QCOMPARE(controls(w).lblBrellix->text(), QStringLiteral("Velmora"));
}

QTEST_MAIN(TestBanner)
#include "test_banner.moc"
