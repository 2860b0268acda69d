/*
 * Builds a KeySummary from per-file readings fed to SummaryTally, either from a held KeyColumn or
 * from a Pipeline. add() counts each reading through nested stages and keeps each numeric value,
 * optionally its row, a long double sum, and two bounded heaps of the files at either end.
 * finish() sorts the values once, builds the histogram, places rows in bins, and derives min, max,
 * mean and nearest-rank percentiles. Names are looked up only for ranked and unreadable rows.
 * summarize() drives a tally with stop checks and progress calls.
 */
#include "search/keysummary.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace search {
namespace {

// How long a wait for a read goes without a word to `progress`.
constexpr std::chrono::milliseconds kProgressWait{20};

// The value at rank ceil(share * count), from 1, of ascending values.
double nearestRank(const std::vector<double>& sorted, double share)
{
    // For example, 10 values at share 0.9 give rank 9 (index 8), and at 0.999 give ceil(9.99) = 10
    // (index 9); the clamp lifts share 0 to rank 1. finish calls this only on a non-empty vector.
    const double rank = std::ceil(share * double(sorted.size()));
    const size_t at = size_t(std::clamp(rank, 1.0, double(sorted.size()))) - 1;
    return sorted[at];
}

}  // namespace

std::span<const int> KeySummary::rowsOf(int bin) const
{
    // No rows were kept, or the bin is out of range: an empty span.
    if (binnedRows.empty() || bin < 0 || size_t(bin) >= histogram.bins.size())
        return {};
    // Bins lie back to back in binnedRows, so a bin starts after the counts of all bins before it;
    // with counts 3, 5 and 2, bin 2 is rows [8, 10).
    size_t from = 0;
    for (int i = 0; i < bin; ++i)
        from += size_t(histogram.bins[size_t(i)].count);
    return std::span<const int>(binnedRows).subspan(from, size_t(histogram.bins[size_t(bin)].count));
}

// A negative top becomes 0, so no files at either end are kept.
SummaryTally::SummaryTally(int top, bool binRows) : m_top(size_t(std::max(0, top))), m_binRows(binRows) {}

bool SummaryTally::higherFirst(const Ranked& a, const Ranked& b)
{
    // Ties go to the lower row, which makes the order total and puts equal values in row order.
    return a.value > b.value || (a.value == b.value && a.row < b.row);
}

bool SummaryTally::lowerFirst(const Ranked& a, const Ranked& b)
{
    return a.value < b.value || (a.value == b.value && a.row < b.row);
}

void SummaryTally::keep(std::vector<Ranked>& heap, const Ranked& entry, size_t size,
                        bool (*better)(const Ranked&, const Ranked&))
{
    if (size == 0)
        return;
    // Until the heap is full, every entry goes in.
    if (heap.size() < size) {
        heap.push_back(entry);
        std::push_heap(heap.begin(), heap.end(), better);
    } else if (better(entry, heap.front())) {
        std::pop_heap(heap.begin(), heap.end(), better);
        heap.back() = entry;
        std::push_heap(heap.begin(), heap.end(), better);
    }
}

void SummaryTally::add(int row, const KeyReading& reading)
{
    // Each stage returns early, so read ≥ counted ≥ held ≥ numeric.
    ++m_summary.read;
    if (!reading.counted)
        return;
    ++m_summary.counted;
    if (!reading.held)
        return;
    ++m_summary.held;
    if (!reading.number)
        return;
    const double value = *reading.number;
    m_values.push_back(value);
    // m_rows stays index-aligned with m_values, which binRows relies on.
    if (m_binRows)
        m_rows.push_back(row);
    m_sum += value;
    keep(m_highest, {value, row}, m_top, higherFirst);
    keep(m_lowest, {value, row}, m_top, lowerFirst);
}

void SummaryTally::unreadable(int row)
{
    m_unreadable.push_back(row);
}

void SummaryTally::binRows(const std::vector<double>& values)
{
    const Histogram& h = m_summary.histogram;
    // These prefix sums of the bin counts give each bin's first free slot.
    std::vector<size_t> next(h.bins.size() + 1, 0);
    for (size_t bin = 0; bin < h.bins.size(); ++bin)
        next[bin + 1] = next[bin] + size_t(h.bins[bin].count);
    std::vector<int>& binned = m_summary.binnedRows;
    binned.assign(m_rows.size(), 0);
    for (size_t i = 0; i < values.size(); ++i)
        binned[next[size_t(h.binOf(values[i]))]++] = m_rows[i];
    // After the fill, next[bin] is that bin's end, which is also the next bin's start, so `from`
    // walks bin by bin and each bin is sorted by row.
    for (size_t bin = 0, from = 0; bin < h.bins.size(); from = next[bin++])
        std::sort(binned.begin() + std::ptrdiff_t(from), binned.begin() + std::ptrdiff_t(next[bin]));
}

KeySummary SummaryTally::finish(const FileList& files)
{
    // The values in the order they came, for finding each row's bin.
    const std::vector<double> unsorted = m_binRows ? m_values : std::vector<double>();
    // The sort must follow the copy above, since binRows needs the arrival order that matches
    // m_rows.
    std::sort(m_values.begin(), m_values.end());
    m_summary.histogram = histogram(m_values);
    if (m_binRows)
        binRows(unsorted);
    KeySummary summary = std::move(m_summary);
    summary.numeric = int(m_values.size());
    if (!m_values.empty()) {
        summary.min = m_values.front();
        summary.max = m_values.back();
        // The sum and the division stay in long double, then narrow to double.
        summary.mean = double(m_sum / (long double)(m_values.size()));
        summary.median = nearestRank(m_values, 0.5);
        summary.p90 = nearestRank(m_values, 0.9);
        summary.p99 = nearestRank(m_values, 0.99);
        summary.p999 = nearestRank(m_values, 0.999);
    }
    // Each heap is sorted best first for output, and only here do rows become names.
    const auto named = [&](std::vector<Ranked>& heap, bool (*better)(const Ranked&, const Ranked&)) {
        std::sort(heap.begin(), heap.end(), better);
        std::vector<RankedFile> ranked;
        for (const Ranked& entry : heap)
            ranked.push_back({files.names.at(entry.row), entry.value});
        return ranked;
    };
    summary.highest = named(m_highest, higherFirst);
    summary.lowest = named(m_lowest, lowerFirst);
    // Sorting the rows lists unreadable names in row order, whatever order the reads finished in.
    std::sort(m_unreadable.begin(), m_unreadable.end());
    for (const int row : m_unreadable)
        summary.unreadable.append(files.names.at(row));
    return summary;
}

namespace {

// The summary's rows from the key's column.
int tallyColumn(ColumnRows& rows, int total, SummaryTally& tally, const std::atomic<bool>& stop,
                const std::function<void(int done, int counted)>& progress)
{
    int done = 0;
    // A timed-out wait yields no row, but progress is still reported, so the callback runs at
    // least every kProgressWait while rows remain.
    while (done < total && !stop.load(std::memory_order_relaxed)) {
        const std::optional<ColumnRow> row = rows.next(kProgressWait);
        if (row) {
            const ColumnEntry& entry = row->entry;
            // A failed read is listed and a missing file skipped, but both still count toward
            // done.
            if (entry.readFailed) {
                tally.unreadable(row->row);
            } else if (entry.exists) {
                // An existing entry is always counted, since a column only answers tests with no
                // further condition.
                KeyReading reading;
                reading.counted = true;
                reading.held = entry.value.has_value();
                if (entry.value)
                    reading.number = wholeNumber(*entry.value);
                tally.add(row->row, reading);
            }
            ++done;
        }
        if (progress)
            progress(done, tally.counted());
    }
    return done;
}

}  // namespace

KeySummary summarize(const FileList& files, const FileTest& test, const SummaryOptions& options,
                     const std::atomic<bool>& stop, const std::function<void(int done, int counted)>& progress)
{
    SummaryTally tally(options.top, options.binRows);
    // Without a store, or when the store's column does not answer the test, the pipeline path
    // below runs.
    if (const auto fromColumn = options.columns ? options.columns->read(files, test, options.reading) : nullptr) {
        const int done = tallyColumn(fromColumn->rows(), files.size(), tally, stop, progress);
        KeySummary summary = tally.finish(files);
        summary.done = done;
        summary.stopped = done < files.size();
        return summary;
    }
    Pipeline ahead(files, test, options.reading);
    int done = 0;
    while (done < files.size() && !stop.load(std::memory_order_relaxed)) {
        std::optional<FileResult> result = ahead.next(kProgressWait);
        if (result) {
            // The result may be read and tested again here before it is tallied.
            ahead.freshen(*result);
            if (result->readFailed())
                tally.unreadable(result->row);
            else if (result->exists)
                tally.add(result->row, result->reading);
            ++done;
        }
        if (progress)
            progress(done, tally.counted());
    }
    KeySummary summary = tally.finish(files);
    summary.done = done;
    summary.stopped = done < files.size();
    return summary;
}

}  // namespace search
