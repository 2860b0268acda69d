#pragma once
// The bins of a histogram of numbers, chosen from their spread.
// - Linear: bins of one round width (1, 2 or 5 times a power of ten, at
//   least 1 where every value is whole) from below the lowest value to the
//   highest; about as many as the count of values calls for (Sturges: one
//   more than its log2), at most kMaxBins.
// - Logarithmic, where the values span several orders of magnitude: no
//   value below zero, and the highest at least kLogSpread times the median
//   of those above zero (a handful far above the rest, or a spread over many
//   powers of ten, which linear bins would crowd into the first bin). Its
//   bins run from power of ten to power of ten, split at 2 and 5 where they
//   span few enough, with a bin of its own for the zeros.
#include <QtGlobal>

#include <vector>

namespace search {

struct HistogramBin {
    // The bin holds from <= value < to; the last bin also its upper edge,
    // and a bin whose ends are equal that one value.
    double from = 0;
    double to = 0;
    qint64 count = 0;
};

struct Histogram {
    static constexpr int kMaxBins = 20;
    static constexpr double kLogSpread = 100;

    bool logarithmic = false;
    double width = 0;                 // a linear one's bin width; 0 for one value or logarithmic
    std::vector<HistogramBin> bins;   // ascending; none for no values

    // The bin that holds the value; -1 where none does.
    int binOf(double value) const;
};

// `sorted`: finite numbers in ascending order.
Histogram histogram(const std::vector<double>& sorted);

}  // namespace search
