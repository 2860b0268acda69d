#include "search/histogram.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace search {
namespace {

// A bin width of 1, 2 or 5 times a power of ten, kept as that step and
// power: an edge is made by one multiplication or division by an exact
// power of ten, so 3 bins of 0.2 end at 0.6, not at 0.6000000000000001.
struct RoundWidth {
    double step = 1;
    int power = 0;

    double scale() const { return std::pow(10.0, std::abs(power)); }
    double value() const { return edge(1); }
    double edge(double bins) const { return power >= 0 ? bins * step * scale() : bins * step / scale(); }
    // How many widths `x` is, as the edges count them.
    double widths(double x) const { return power >= 0 ? x / (step * scale()) : x * scale() / step; }
};

// The smallest of 1, 2 and 5 times a power of ten that is at least `width`.
RoundWidth roundWidth(double width)
{
    const int power = int(std::floor(std::log10(width)));
    for (const double step : {1.0, 2.0, 5.0})
        if (RoundWidth{step, power}.value() >= width)
            return {step, power};
    return {1, power + 1};
}

Histogram linear(const std::vector<double>& sorted)
{
    const double low = sorted.front();
    const double high = sorted.back();
    Histogram h;
    if (low == high) {
        h.bins.push_back({low, high, 0});
        return h;
    }
    const int wanted = std::min(Histogram::kMaxBins, int(std::ceil(std::log2(double(sorted.size())))) + 1);
    // Halves first: the spread of the widest values would overflow.
    RoundWidth width = roundWidth(high / wanted - low / wanted);
    const bool whole = std::all_of(sorted.begin(), sorted.end(), [](double v) { return v == std::floor(v); });
    if (whole && width.value() < 1)
        width = {1, 0};
    const double first = std::floor(width.widths(low));
    int count = std::max(1, int(std::ceil(width.widths(high) - first)));
    while (width.edge(first + count) < high)   // rounding
        ++count;
    h.width = width.value();
    for (int i = 0; i < count; ++i)
        h.bins.push_back({width.edge(first + i), width.edge(first + i + 1), 0});
    // Round edges past the largest double are the values' own ends.
    h.bins.front().from = std::isfinite(h.bins.front().from) ? std::min(h.bins.front().from, low) : low;
    h.bins.back().to = std::isfinite(h.bins.back().to) ? std::max(h.bins.back().to, high) : high;
    return h;
}

Histogram logarithmic(double lowestAbove, double high, bool zeros)
{
    Histogram h;
    h.logarithmic = true;
    if (zeros)
        h.bins.push_back({0, 0, 0});
    // Powers of ten a double holds in full.
    const int lowPower = std::max(int(std::floor(std::log10(lowestAbove))), -307);
    const int highPower = std::min(std::max(int(std::ceil(std::log10(high))), lowPower + 1), 308);
    const int decades = highPower - lowPower;
    const int room = Histogram::kMaxBins - (zeros ? 1 : 0);
    std::vector<double> steps{1};
    if (decades * 3 <= room)
        steps = {1, 2, 5};
    const int decadesPerBin = std::max(1, (decades + room - 1) / room);
    std::vector<double> edges;
    for (int power = lowPower; power < highPower; power += decadesPerBin)
        for (const double step : steps)
            edges.push_back(step * std::pow(10.0, power));
    edges.push_back(std::pow(10.0, std::min(highPower, 308)));
    for (size_t i = 0; i + 1 < edges.size(); ++i)
        h.bins.push_back({edges[i], edges[i + 1], 0});
    // The first and last bins reach the values a rounded power of ten may miss.
    const size_t firstAbove = zeros ? 1 : 0;
    h.bins[firstAbove].from = std::min(h.bins[firstAbove].from, lowestAbove);
    h.bins.back().to = std::max(h.bins.back().to, high);
    return h;
}

}  // namespace

int Histogram::binOf(double value) const
{
    if (bins.empty() || !(value >= bins.front().from && value <= bins.back().to))
        return -1;
    if (bins.front().from == bins.front().to && value == bins.front().from)
        return 0;
    const auto above = std::upper_bound(bins.begin(), bins.end(), value,
                                        [](double v, const HistogramBin& bin) { return v < bin.to; });
    const int at = above == bins.end() ? int(bins.size()) - 1 : int(above - bins.begin());
    return value >= bins[size_t(at)].from ? at : -1;
}

Histogram histogram(const std::vector<double>& sorted)
{
    if (sorted.empty())
        return {};
    const auto above = std::upper_bound(sorted.begin(), sorted.end(), 0.0);
    const double high = sorted.back();
    Histogram h;
    if (sorted.front() >= 0 && above != sorted.end()) {
        const auto positive = above - sorted.begin();
        const double median = sorted[size_t(positive + (sorted.end() - above - 1) / 2)];
        if (high >= Histogram::kLogSpread * median)
            h = logarithmic(*above, high, positive > 0);
    }
    if (h.bins.empty())
        h = linear(sorted);
    for (const double value : sorted)
        ++h.bins[size_t(h.binOf(value))].count;
    return h;
}

}  // namespace search
