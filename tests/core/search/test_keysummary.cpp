// The spread of one key over fixture folders whose figures are known: a
// uniform spread, one file far above the rest, values that are no number,
// files without the key, an empty folder; and the histogram's bins.
#include "platform/listing.h"
#include "search/histogram.h"
#include "search/keysummary.h"

#include "fixture.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <vector>

using search::Histogram;
using search::KeySummary;

namespace {

QByteArray character(const QByteArray& gold, int level = 1)
{
    return crlf({"[INIT]", "Genero=Mujer", "", "[STATS]", "ELV=" + QByteArray::number(level), "GLD=" + gold, ""});
}

QString nameOf(int i)
{
    return QStringLiteral("c%1.chr").arg(i, 4, 10, QLatin1Char('0'));
}

struct Folder {
    Fixture fx;
    Folder() { QDir(fx.path()).mkpath(QStringLiteral("charfile")); }
    void add(const QString& name, const QByteArray& content) const { fx.write("charfile/" + name, content); }
    search::FileList files() const
    {
        const QString path = fx.file(QStringLiteral("charfile"));
        return {path, platform::listMatching(path + QStringLiteral("\\*.chr"))};
    }
    KeySummary summary(int top = 3, std::vector<search::KeyCondition> also = {}, bool binRows = false) const
    {
        const std::atomic<bool> stop = false;
        search::SummaryOptions options;
        options.top = top;
        options.binRows = binRows;
        return search::summarize(files(), search::readingTest(QStringLiteral("STATS"), QStringLiteral("GLD"), std::move(also)),
                                 options, stop);
    }
};

QStringList names(const std::vector<search::RankedFile>& files)
{
    QStringList list;
    for (const search::RankedFile& file : files)
        list.append(file.name + '=' + QString::number(file.value, 'g', 17));
    return list;
}

QList<qint64> counts(const Histogram& h)
{
    QList<qint64> list;
    for (const search::HistogramBin& bin : h.bins)
        list.append(bin.count);
    return list;
}

}  // namespace

QList<double> edges(const Histogram& h)
{
    QList<double> list;
    for (const search::HistogramBin& bin : h.bins)
        list.append(bin.from);
    if (!h.bins.empty())
        list.append(h.bins.back().to);
    return list;
}

class TestKeySummary : public QObject {
    Q_OBJECT
private slots:
    void uniform();
    void oneFarOutlier();
    void valuesThatAreNoNumber();
    void filesWithoutTheKey();
    void emptyFolder();
    void tiesGoInRowOrder();
    void countsOnlyFilesMeetingFurtherConditions();
    void stopEndsIt();
    void choosesTheScale_data();
    void choosesTheScale();
    void everyValueHasItsBin();
    void decimalEdges_data();
    void decimalEdges();
    void binsKeepTheirRows();
};

// 1 to 100 once each, in a shuffled row order.
void TestKeySummary::uniform()
{
    Folder f;
    for (int i = 0; i < 100; ++i)
        f.add(nameOf(i), character(QByteArray::number((i * 37) % 100 + 1)));
    const KeySummary s = f.summary();
    QCOMPARE(s.read, 100);
    QCOMPARE(s.counted, 100);
    QCOMPARE(s.held, 100);
    QCOMPARE(s.numeric, 100);
    QCOMPARE(s.min, 1.0);
    QCOMPARE(s.max, 100.0);
    QCOMPARE(s.mean, 50.5);
    // Nearest rank: the 50th, 90th, 99th and 100th of 100.
    QCOMPARE(s.median, 50.0);
    QCOMPARE(s.p90, 90.0);
    QCOMPARE(s.p99, 99.0);
    QCOMPARE(s.p999, 100.0);
    QCOMPARE(names(s.highest), (QStringList{nameOf(27) + "=100", nameOf(54) + "=99", nameOf(81) + "=98"}));
    QCOMPARE(names(s.lowest), (QStringList{nameOf(0) + "=1", nameOf(73) + "=2", nameOf(46) + "=3"}));
    // Eight bins wanted for 100 values: a round width of 20, from 0; the
    // last bin holds its upper edge.
    QVERIFY(!s.histogram.logarithmic);
    QCOMPARE(s.histogram.bins.size(), std::size_t(5));
    QCOMPARE(s.histogram.bins.front().from, 0.0);
    QCOMPARE(s.histogram.bins.front().to, 20.0);
    QCOMPARE(s.histogram.bins.back().to, 100.0);
    QCOMPARE(counts(s.histogram), (QList<qint64>{19, 20, 20, 20, 21}));
    QVERIFY(s.unreadable.isEmpty());
    QVERIFY(!s.stopped);
}

// 99 files from 1 to 99 and one with a billion: its file heads the list,
// and the bins are powers of ten, one a decade over nine decades.
void TestKeySummary::oneFarOutlier()
{
    Folder f;
    for (int i = 0; i < 99; ++i)
        f.add(nameOf(i), character(QByteArray::number(i + 1)));
    f.add(QStringLiteral("duplicador.chr"), character("1000000000"));
    const KeySummary s = f.summary(1);
    QCOMPARE(s.numeric, 100);
    QCOMPARE(s.max, 1e9);
    QCOMPARE(s.median, 50.0);
    QCOMPARE(s.p99, 99.0);
    QCOMPARE(s.p999, 1e9);
    QCOMPARE(s.mean, (99.0 * 100 / 2 + 1e9) / 100);
    QCOMPARE(names(s.highest), QStringList{"duplicador.chr=1000000000"});
    QVERIFY(s.histogram.logarithmic);
    QCOMPARE(s.histogram.bins.size(), std::size_t(9));
    QCOMPARE(s.histogram.bins.front().from, 1.0);
    QCOMPARE(s.histogram.bins.back().to, 1e9);
    QCOMPARE(counts(s.histogram), (QList<qint64>{9, 90, 0, 0, 0, 0, 0, 0, 1}));
}

// A value counts as a number only where it reads whole; the others are held
// and left out of every figure, never read as 0.
void TestKeySummary::valuesThatAreNoNumber()
{
    Folder f;
    const QList<QByteArray> values{"", "rico", "57-1", "12abc", "1 000", "&H10", "-2.5", "1e999", "\"40\""};
    for (int i = 0; i < values.size(); ++i)
        f.add(nameOf(i), character(values[i]));
    const KeySummary s = f.summary(10);
    QCOMPARE(s.held, 9);
    // 1000, 16, -2.5, and 40 once its quotes are taken off as GetVar takes them.
    QCOMPARE(s.numeric, 4);
    QCOMPARE(s.min, -2.5);
    QCOMPARE(s.max, 1000.0);
    QCOMPARE(names(s.lowest), (QStringList{nameOf(6) + "=-2.5", nameOf(5) + "=16", nameOf(8) + "=40", nameOf(4) + "=1000"}));
    QVERIFY(!s.histogram.logarithmic);   // a value below zero
}

// A file without the section or the key is read but holds nothing; a key
// there twice, or in a second section of the same name, counts once with
// the value GetVar reads.
void TestKeySummary::filesWithoutTheKey()
{
    Folder f;
    f.add(QStringLiteral("a.chr"), character("10"));
    f.add(QStringLiteral("b.chr"), crlf({"[INIT]", "Genero=Mujer"}));
    f.add(QStringLiteral("c.chr"), crlf({"[STATS]", "ELV=3"}));
    f.add(QStringLiteral("d.chr"), crlf({"[STATS]", "GLD=20", "GLD=999999", "[STATS]", "GLD=888888"}));
    f.add(QStringLiteral("e.chr"), QByteArray());
    const KeySummary s = f.summary();
    QCOMPARE(s.read, 5);
    QCOMPARE(s.held, 2);
    QCOMPARE(s.numeric, 2);
    QCOMPARE(s.max, 20.0);
    QCOMPARE(names(s.highest), (QStringList{"d.chr=20", "a.chr=10"}));
}

void TestKeySummary::emptyFolder()
{
    Folder f;
    const KeySummary s = f.summary();
    QCOMPARE(s.read, 0);
    QCOMPARE(s.numeric, 0);
    QCOMPARE(s.min, 0.0);
    QCOMPARE(s.mean, 0.0);
    QVERIFY(s.histogram.bins.empty());
    QVERIFY(s.highest.empty() && s.lowest.empty());
    QVERIFY(!s.stopped);
}

// Of equal values the file listed first comes first, at both ends; one
// value alone makes one bin of that value.
void TestKeySummary::tiesGoInRowOrder()
{
    Folder f;
    for (int i = 0; i < 6; ++i)
        f.add(nameOf(5 - i), character("7"));
    const KeySummary s = f.summary(2);
    QCOMPARE(names(s.highest), (QStringList{nameOf(0) + "=7", nameOf(1) + "=7"}));
    QCOMPARE(names(s.lowest), (QStringList{nameOf(0) + "=7", nameOf(1) + "=7"}));
    QCOMPARE(s.histogram.bins.size(), std::size_t(1));
    QCOMPARE(s.histogram.bins.front().from, 7.0);
    QCOMPARE(s.histogram.bins.front().to, 7.0);
    QCOMPARE(s.histogram.bins.front().count, qint64(6));
}

void TestKeySummary::countsOnlyFilesMeetingFurtherConditions()
{
    Folder f;
    for (int i = 0; i < 20; ++i)
        f.add(nameOf(i), character(QByteArray::number(i * 100), i));
    const std::vector<search::KeyCondition> lowLevelRich{
        search::keyCondition(QStringLiteral("stats"), QStringLiteral("elv"), *search::parseCondition(QStringLiteral("<10"))),
        search::keyCondition(QStringLiteral("STATS"), QStringLiteral("GLD"), *search::parseCondition(QStringLiteral(">=500")))};
    const KeySummary s = f.summary(1, lowLevelRich);
    QCOMPARE(s.read, 20);
    QCOMPARE(s.counted, 5);   // levels 5 to 9
    QCOMPARE(s.numeric, 5);
    QCOMPARE(s.min, 500.0);
    QCOMPARE(s.max, 900.0);
}

void TestKeySummary::stopEndsIt()
{
    Folder f;
    for (int i = 0; i < 50; ++i)
        f.add(nameOf(i), character("5"));
    std::atomic<bool> stop = false;
    int calls = 0;
    const KeySummary s = search::summarize(f.files(), search::readingTest(QStringLiteral("STATS"), QStringLiteral("GLD")), {},
                                           stop, [&](int done, int) {
                                               ++calls;
                                               if (done == 10)
                                                   stop = true;
                                           });
    QVERIFY(s.stopped);
    QCOMPARE(s.done, 10);
    QCOMPARE(s.numeric, 10);
    QVERIFY(calls >= 10);
}

// Linear unless no value is below zero and the highest is at least a
// hundred times the median of those above zero.
void TestKeySummary::choosesTheScale_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<bool>("logarithmic");
    QTest::addColumn<QList<qint64>>("counts");
    QTest::newRow("one value") << QList<double>{3, 3, 3} << false << QList<qint64>{3};
    QTest::newRow("up to 99 times the median") << QList<double>{1, 10, 990} << false << QList<qint64>{2, 1};
    QTest::newRow("100 times the median") << QList<double>{1, 10, 1000} << true << QList<qint64>{1, 0, 0, 1, 0, 0, 0, 0, 1};
    QTest::newRow("zeros get a bin") << QList<double>{0, 0, 0, 1, 10, 1000} << true
                                     << QList<qint64>{3, 1, 0, 0, 1, 0, 0, 0, 0, 1};
    QTest::newRow("a value below zero") << QList<double>{-1, 10, 100000} << false << QList<qint64>{1, 1, 1};
    QTest::newRow("fractions") << QList<double>{0.25, 0.5, 0.75, 1} << false << QList<qint64>{1, 3};
    QTest::newRow("many decades: one bin a decade") << QList<double>{1, 2, 1e12} << true
                                                    << QList<qint64>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    QTest::newRow("very many decades: several a bin") << QList<double>{1e-300, 1, 1e300} << true
                                                      << QList<qint64>([] {
                                                             QList<qint64> c(20, 0);
                                                             c[0] = 1;
                                                             c[10] = 1;
                                                             c[19] = 1;
                                                             return c;
                                                         }());
}

void TestKeySummary::choosesTheScale()
{
    QFETCH(QList<double>, values);
    QFETCH(bool, logarithmic);
    QFETCH(QList<qint64>, counts);
    const Histogram h = search::histogram(std::vector<double>(values.begin(), values.end()));
    QCOMPARE(h.logarithmic, logarithmic);
    QCOMPARE(::counts(h), counts);
    QVERIFY(int(h.bins.size()) <= Histogram::kMaxBins);
    for (size_t i = 1; i < h.bins.size(); ++i)
        QVERIFY(h.bins[i - 1].to <= h.bins[i].from);
}

// Whatever the spread, each value is in exactly the bin binOf names, and in
// no more than kMaxBins bins.
void TestKeySummary::everyValueHasItsBin()
{
    const std::vector<std::vector<double>> spreads{
        {0, 1, 2, 3, 1e6},
        {-1e308, 0, 1e308},
        {1e-5, 2e-5, 7e-5, 1},
        {0, 0, 0, 5e307, 1.7e308},
        {123456789, 123456790, 123456791},
    };
    for (std::vector<double> values : spreads) {
        std::sort(values.begin(), values.end());
        const Histogram h = search::histogram(std::vector<double>(values.begin(), values.end()));
        QVERIFY(int(h.bins.size()) <= Histogram::kMaxBins);
        qint64 total = 0;
        for (const search::HistogramBin& bin : h.bins)
            total += bin.count;
        QCOMPARE(total, qint64(values.size()));
        for (const double value : values) {
            const int at = h.binOf(value);
            QVERIFY2(at >= 0, qPrintable(QString::number(value)));
            QVERIFY(value >= h.bins[size_t(at)].from && value <= h.bins[size_t(at)].to);
        }
    }
}


// Each bin lists the rows of the files whose values it holds, in row order;
// a file whose value is no number, or that lacks the key, is in none.
void TestKeySummary::binsKeepTheirRows()
{
    Folder f;
    // Rows 0 to 99 hold 1 to 100 shuffled; then a word, then no gold at all,
    // then one far above the rest.
    QList<double> value;
    for (int i = 0; i < 100; ++i) {
        value.append((i * 37) % 100 + 1);
        f.add(nameOf(i), character(QByteArray::number(value.last())));
    }
    f.add(nameOf(100), character("rico"));
    f.add(nameOf(101), crlf({"[STATS]", "ELV=3", ""}));
    for (const bool outlier : {false, true}) {
        if (outlier)
            f.add(nameOf(102), character("1000000"));
        const KeySummary s = f.summary(3, {}, true);
        QCOMPARE(s.histogram.logarithmic, outlier);
        int listed = 0;
        for (int bin = 0; bin < int(s.histogram.bins.size()); ++bin) {
            const search::HistogramBin& b = s.histogram.bins[size_t(bin)];
            const std::span<const int> rows = s.rowsOf(bin);
            QCOMPARE(qint64(rows.size()), b.count);
            QVERIFY(std::is_sorted(rows.begin(), rows.end()));
            for (const int row : rows) {
                const double v = row == 102 ? 1000000 : value.value(row, -1);
                QVERIFY2(v >= b.from && v <= b.to, qPrintable(QStringLiteral("row %1 in bin %2").arg(row).arg(bin)));
                QCOMPARE(s.histogram.binOf(v), bin);
            }
            listed += int(rows.size());
        }
        QCOMPARE(listed, s.numeric);
        QCOMPARE(s.rowsOf(int(s.histogram.bins.size())).size(), std::size_t(0));
    }
    // Not asked for: no rows kept.
    const KeySummary plain = f.summary();
    QVERIFY(plain.binnedRows.empty());
    QCOMPARE(plain.rowsOf(0).size(), std::size_t(0));
}

QTEST_GUILESS_MAIN(TestKeySummary)
void TestKeySummary::decimalEdges_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("width");
    QTest::addColumn<QList<double>>("edges");
    QTest::addColumn<QList<qint64>>("counts");
    QTest::newRow("tenths") << QList<double>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7} << 0.2
                            << QList<double>{0, 0.2, 0.4, 0.6, 0.8} << QList<qint64>{1, 2, 2, 2};
    QTest::newRow("a sum's last bit") << QList<double>{0.3, 0.1 + 0.2, 0.6} << 0.1
                                      << QList<double>{0.3, 0.4, 0.5, 0.6} << QList<qint64>{2, 0, 1};
    QTest::newRow("millionths") << QList<double>{1e-7, 3e-7, 9e-6} << 5e-6 << QList<double>{0, 5e-6, 1e-5}
                                << QList<qint64>{2, 1};
}

// Round edges are the decimals they name: a value on an edge is in the bin
// that starts there.
void TestKeySummary::decimalEdges()
{
    QFETCH(QList<double>, values);
    QFETCH(double, width);
    QFETCH(QList<double>, edges);
    QFETCH(QList<qint64>, counts);
    const Histogram h = search::histogram(std::vector<double>(values.begin(), values.end()));
    QVERIFY(!h.logarithmic);
    QCOMPARE(h.width, width);
    QCOMPARE(::edges(h), edges);
    QCOMPARE(::counts(h), counts);
}

#include "test_keysummary.moc"
