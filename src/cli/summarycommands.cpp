// resumen: how one key's values are spread over the character files.
#include "commands.h"

#include "clitexts.h"
#include "files/failuretext.h"
#include "platform/interrupt.h"
#include "platform/listing.h"
#include "search/figuretext.h"
#include "search/keysummary.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringBuilder>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace cli {
namespace {

using clitexts::SummaryFigure;

constexpr int kDefaultTop = 10;
constexpr int kColumns = 80;

using search::figureText;
using search::meanText;

// Figures become JSON null when no numeric value was counted, so min, max, mean and the
// percentiles of an empty set never show up as numbers.
QJsonValue figure(const search::KeySummary& s, double value)
{
    return s.numeric > 0 ? QJsonValue(value) : QJsonValue();
}

QJsonArray ranked(const std::vector<search::RankedFile>& files)
{
    QJsonArray list;
    for (const search::RankedFile& file : files)
        list.append(QJsonObject{{QStringLiteral("archivo"), file.name}, {QStringLiteral("valor"), file.value}});
    return list;
}

QJsonObject asJson(const search::KeySummary& s, const QString& section, const QString& key)
{
    QJsonArray bins;
    for (const search::HistogramBin& bin : s.histogram.bins)
        bins.append(QJsonObject{{QStringLiteral("desde"), bin.from},
                                {QStringLiteral("hasta"), bin.to},
                                {QStringLiteral("archivos"), bin.count}});
    return QJsonObject{
        {QStringLiteral("seccion"), section},
        {QStringLiteral("clave"), key},
        {QStringLiteral("leidos"), s.read},
        {QStringLiteral("cumplen"), s.counted},
        {QStringLiteral("con_clave"), s.held},
        {QStringLiteral("numericos"), s.numeric},
        {QStringLiteral("minimo"), figure(s, s.min)},
        {QStringLiteral("maximo"), figure(s, s.max)},
        {QStringLiteral("media"), figure(s, s.mean)},
        {QStringLiteral("mediana"), figure(s, s.median)},
        {QStringLiteral("p90"), figure(s, s.p90)},
        {QStringLiteral("p99"), figure(s, s.p99)},
        {QStringLiteral("p99_9"), figure(s, s.p999)},
        {QStringLiteral("escala"),
         s.histogram.logarithmic ? QStringLiteral("logaritmica") : QStringLiteral("lineal")},
        {QStringLiteral("histograma"), bins},
        {QStringLiteral("mas_altos"), ranked(s.highest)},
        {QStringLiteral("mas_bajos"), ranked(s.lowest)},
    };
}

// One line a bin: its ends, its count and a bar, all within kColumns.
QString histogramLines(const search::Histogram& h)
{
    // A first pass finds each column's width and the largest count, so all bars share one scale
    // and the columns line up.
    qsizetype fromWidth = 0;
    qsizetype toWidth = 0;
    qsizetype countWidth = 0;
    qint64 most = 0;
    for (const search::HistogramBin& bin : h.bins) {
        fromWidth = std::max(fromWidth, figureText(bin.from).size());
        toWidth = std::max(toWidth, figureText(bin.to).size());
        countWidth = std::max(countWidth, QString::number(bin.count).size());
        most = std::max(most, bin.count);
    }
    // The label is "from - to": the two widths plus the three characters of " - ".
    const qsizetype labelWidth = fromWidth + 3 + toWidth;
    // What is left of 80 columns once the two leading spaces, the label, two spaces, the count and
    // the space before the bar are taken; at least 1. With widths 4, 4 and 3 the label is 11 wide
    // and the bar gets 80-2-11-2-3-1 = 61.
    const qsizetype barWidth = std::max<qsizetype>(1, kColumns - 2 - labelWidth - 2 - countWidth - 1);
    QString lines;
    for (const search::HistogramBin& bin : h.bins) {
        // A bin of one value (the zeros) shows that value alone.
        const QString label = bin.from == bin.to
            ? figureText(bin.from).rightJustified(fromWidth).leftJustified(labelWidth)
            : figureText(bin.from).rightJustified(fromWidth) % QStringLiteral(" - ")
                % figureText(bin.to).rightJustified(toWidth);
        // Bars are scaled to the largest bin and rounded, and any bin with files gets at least one
        // '#'. With most 200 and a width of 61, a count of 100 gives 30.5, rounded to 31; a count
        // of 1 gives 0.305, raised to 1.
        const qsizetype bar = most == 0 || bin.count == 0
            ? 0
            : std::max<qsizetype>(1, qsizetype(std::llround(double(bin.count) * double(barWidth) / double(most))));
        lines += QStringLiteral("  ") % label % QStringLiteral("  ") % QString::number(bin.count).rightJustified(countWidth)
            % (bar > 0 ? u' ' % QString(bar, u'#') : QString()) % u'\n';
    }
    return lines;
}

// The width of a linear histogram's bars, for its title.
QString binWidth(const search::Histogram& h)
{
    // A logarithmic histogram, or a width that is zero or not finite, gives no width for the
    // title.
    if (h.logarithmic || h.width == 0 || !std::isfinite(h.width))
        return {};
    return figureText(h.width);
}

QString rankedLines(const std::vector<search::RankedFile>& files)
{
    // The values are right-aligned to the widest one, so the file names start in one column.
    qsizetype width = 0;
    for (const search::RankedFile& file : files)
        width = std::max(width, figureText(file.value).size());
    QString lines;
    for (const search::RankedFile& file : files)
        lines += QStringLiteral("  ") % figureText(file.value).rightJustified(width) % QStringLiteral("  ") % file.name
            % u'\n';
    return lines;
}

QString asText(const search::KeySummary& s, const QString& section, const QString& key, bool further)
{
    const std::pair<SummaryFigure, QString> figures[] = {
        {SummaryFigure::Held, QString::number(s.held)}, {SummaryFigure::Numeric, QString::number(s.numeric)},
        {SummaryFigure::Min, figureText(s.min)},         {SummaryFigure::Max, figureText(s.max)},
        {SummaryFigure::Mean, meanText(s.mean)},         {SummaryFigure::Median, figureText(s.median)},
        {SummaryFigure::P90, figureText(s.p90)},         {SummaryFigure::P99, figureText(s.p99)},
        {SummaryFigure::P999, figureText(s.p999)},
    };
    // Without numeric values only the first two figures are shown, held and numeric, since the
    // others would have no meaning.
    const int shown = s.numeric > 0 ? int(std::size(figures)) : 2;
    qsizetype nameWidth = 0;
    qsizetype valueWidth = 0;
    for (int i = 0; i < shown; ++i) {
        nameWidth = std::max(nameWidth, clitexts::summaryFigure(figures[i].first).size());
        valueWidth = std::max(valueWidth, figures[i].second.size());
    }
    QString text = clitexts::summaryHead(section, key, s.read, s.counted, further) % u'\n';
    for (int i = 0; i < shown; ++i)
        text += QStringLiteral("  ") % (clitexts::summaryFigure(figures[i].first) + u':').leftJustified(nameWidth + 1)
            % u' ' % figures[i].second.rightJustified(valueWidth) % u'\n';
    // With no numbers there is neither a histogram nor a ranking to show.
    if (s.numeric == 0)
        return text;
    text += u'\n' % clitexts::histogramTitle(s.histogram.logarithmic, int(s.histogram.bins.size()), binWidth(s.histogram))
        % u'\n' % histogramLines(s.histogram);
    // Both rankings print whenever the highest one has files; the lowest is not checked on its
    // own.
    if (!s.highest.empty())
        text += u'\n' % clitexts::highestTitle(int(s.highest.size())) % u'\n' % rankedLines(s.highest) % u'\n'
            % clitexts::lowestTitle(int(s.lowest.size())) % u'\n' % rankedLines(s.lowest);
    return text;
}

}  // namespace

int summarizeKey(const Context& c)
{
    const QString& section = c.argument(0);
    const QString& key = c.argument(1);
    int top = kDefaultTop;
    // --top must be a whole number that is not negative: "abc" and "-1" are refused, while 0 is
    // accepted.
    if (const std::optional<QString>& given = c.invocation.top) {
        bool whole = false;
        top = given->toInt(&whole);
        if (!whole || top < 0)
            return c.fail(clitexts::badTop(*given));
    }
    if (!listedKey(c, section, key))
        return Failed;
    const std::optional<std::vector<runs::FurtherCondition>> also = furtherConditions(c, false);
    if (!also)
        return Failed;

    const search::FileList files{c.settings.chrPath, platform::listMatching(c.settings.characterPattern())};
    // The same flag goes to the interrupt guard and to summarize. The block ends the guard and the
    // progress display before anything is printed.
    std::atomic<bool> stop = false;
    search::KeySummary summary;
    {
        Progress progress(c.out, files.size(), clitexts::Activity::Summarizing);
        const platform::interrupt::StopOnInterrupt ctrlC(stop);
        search::SummaryOptions options;
        options.top = top;
        summary = search::summarize(files, search::readingTest(section, key, keyConditions(*also)), options, stop,
                                    [&](int done, int counted) { progress.update(done, counted); });
    }
    // A stopped summary is still printed, from the files done so far, before the stop is reported.
    if (c.invocation.json)
        c.out.document(asJson(summary, section, key));
    else
        c.out.text(asText(summary, section, key, !also->empty()));
    if (!summary.unreadable.isEmpty())
        c.out.message(files::notReadText(summary.unreadable));
    if (summary.stopped) {
        c.out.message(clitexts::summaryStopped(summary.done, files.size()));
        return Stopped;
    }
    if (summary.numeric == 0)
        c.out.message(clitexts::noNumbers(section, key));
    // Done needs at least one numeric value; keys that are present but hold no numbers give
    // NothingMatched.
    return summary.numeric > 0 ? Done : NothingMatched;
}

}  // namespace cli
