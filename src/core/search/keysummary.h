#pragma once
// The spread of one key's values over the listed files, in one pass on the
// search pipeline: how many files hold the key and how many a number there,
// the figures of those numbers, the files at either end and a histogram.
// - A file counts where every further condition of the test holds, with the
//   value GetVar reads: the first line of the key in the first section of
//   that name (a key there twice counts once, with its first value).
// - A value is a number where it reads whole (search::wholeNumber); any other
//   ("", "57-1", "rico") is held but counted apart, never read as 0.
// - Every figure is exact: one double is kept for each numeric file (8 MB for
//   a million), and the files at either end in bounded heaps of rows; names
//   are looked up for those alone, at the end. Each bin's rows, where asked
//   for, cost 4 bytes a numeric file more, and 12 while the bins are made. Percentiles are by nearest
//   rank: the value of the file at rank ceil(p% of the count), in ascending
//   order (so the median of an even count is the lower middle value), always
//   a value some file holds.
// The calling thread is the pipeline's one consumer.
#include "search/filelist.h"
#include "search/filetest.h"
#include "search/histogram.h"
#include "search/keycolumns.h"
#include "search/pipeline.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <span>
#include <vector>

namespace search {

struct RankedFile {
    QString name;
    double value = 0;
};

struct KeySummary {
    int read = 0;      // files there and read
    int counted = 0;   // of those, the files where every further condition holds
    int held = 0;      // of those, the files holding the key
    int numeric = 0;   // of those, the files whose value is a number
    // Of the numbers; 0 where there are none.
    double min = 0;
    double max = 0;
    double mean = 0;
    double median = 0;
    double p90 = 0;
    double p99 = 0;
    double p999 = 0;
    // The files at either end, the highest and the lowest first; files of
    // equal values in row order.
    std::vector<RankedFile> highest;
    std::vector<RankedFile> lowest;
    Histogram histogram;
    // Where asked for (SummaryOptions::binRows): the rows of the numeric
    // files, bin after bin, each bin's in row order; 4 bytes a file.
    std::vector<int> binnedRows;
    QStringList unreadable;   // files there that could not be read, in row order
    int done = 0;             // rows gone through
    bool stopped = false;     // a stop ended it: the figures are of the files before

    // The rows of the files in the histogram's bin; none where the rows
    // were not kept.
    std::span<const int> rowsOf(int bin) const;
};

// The files' readings, taken in any order, and the figures made of them:
// for a consumer of any reader.
class SummaryTally {
public:
    // `top`: how many files at either end; `binRows`: keep the rows of
    // each bin's files (KeySummary::binnedRows).
    explicit SummaryTally(int top, bool binRows = false);
    void add(int row, const KeyReading& reading);
    void unreadable(int row);
    int counted() const { return m_summary.counted; }
    // The figures; names of rows as the files' list gives them.
    KeySummary finish(const FileList& files);

private:
    struct Ranked {
        double value;
        int row;
    };
    // Both heaps keep their worst entry at the front.
    static bool higherFirst(const Ranked& a, const Ranked& b);
    static bool lowerFirst(const Ranked& a, const Ranked& b);
    static void keep(std::vector<Ranked>& heap, const Ranked& entry, size_t size, bool (*better)(const Ranked&, const Ranked&));

    // Each bin's rows, from the values in the order they came, beside m_rows.
    void binRows(const std::vector<double>& values);

    size_t m_top;
    bool m_binRows;
    KeySummary m_summary;
    std::vector<double> m_values;
    std::vector<int> m_rows;   // beside m_values, where bins keep their rows
    long double m_sum = 0;
    std::vector<Ranked> m_highest;
    std::vector<Ranked> m_lowest;
    std::vector<int> m_unreadable;
};

struct SummaryOptions {
    int top = 10;
    // Keep each bin's rows, for listing the files of a bin.
    bool binRows = false;
    PipelineOptions reading;
    // Where given, the key's values come from its column there (KeyColumns).
    KeyColumns* columns = nullptr;
};

// The summary of the test's key (search::readingTest) over the files. A
// failed read is made again when its row comes up (Pipeline::freshen);
// one that still fails is listed as unreadable. `progress`, when given, is
// called with the rows done and the files counted so far after each row,
// and while a read is awaited; a `stop` set from anywhere ends it after the
// file it is on.
KeySummary summarize(const FileList& files, const FileTest& test, const SummaryOptions& options,
                     const std::atomic<bool>& stop,
                     const std::function<void(int done, int counted)>& progress = {});

}  // namespace search
