#pragma once
// A search's rows answered from a key's column, in row order, for one
// consumer thread: the rows the column's owner found stale are read again on
// the search pipeline (each looked at once more when its row comes up, as
// Pipeline::freshen does) and kept in the column; every other row is the
// column's as it stands.
#include "search/fileresult.h"
#include "search/filelist.h"
#include "search/keycolumn.h"
#include "search/pipeline.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace search {

struct ColumnRow {
    int row = -1;
    ColumnEntry entry;   // valid until the next call of next()
    // The row's file as read again for it here, for a run that acts on it
    // to take instead of reading it once more; nothing for a row answered
    // from the column alone.
    std::optional<FileResult> read;
};

class ColumnRows {
public:
    // `files` are the column's rows (KeyColumn::names), `stale` the rows to read again.
    ColumnRows(KeyColumn& column, const FileList& files, std::vector<int> stale, PipelineOptions options = {});
    // Stale rows not read again by then are left to be read by the next search.
    ~ColumnRows();
    ColumnRows(const ColumnRows&) = delete;
    ColumnRows& operator=(const ColumnRows&) = delete;

    // The next row, waiting for its read at most `wait`; nothing when it is
    // not read yet, and nothing ever again once every row was given.
    std::optional<ColumnRow> next(std::chrono::milliseconds wait);
    // Rows given so far.
    int done() const { return m_next; }
    // Rows read again.
    int readAgain() const { return int(m_stale.size()); }

private:
    KeyColumn& m_column;
    const std::vector<int> m_stale;
    std::unique_ptr<Pipeline> m_reads;   // none when nothing is stale
    size_t m_nextStale = 0;
    int m_next = 0;
};

}  // namespace search
