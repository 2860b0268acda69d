#include "search/columnrows.h"

#include <utility>

namespace search {

namespace {

// The files of the stale rows alone, in row order; the whole list shared
// where every row is.
FileList staleFiles(const FileList& files, const std::vector<int>& stale)
{
    if (int(stale.size()) == files.size())
        return files;
    FileList some{files.folder, {}};
    some.names.reserve(qsizetype(stale.size()));
    for (const int row : stale)
        some.names.append(files.names.at(row));
    return some;
}

// The column takes the key's value from the text itself: the workers read
// and test nothing more.
FileTest readingOnly()
{
    FileTest test;
    test.readsValue = true;
    return test;
}

}  // namespace

ColumnRows::ColumnRows(KeyColumn& column, const FileList& files, std::vector<int> stale, PipelineOptions options)
    : m_column(column), m_stale(std::move(stale))
{
    if (!m_stale.empty())
        m_reads = std::make_unique<Pipeline>(staleFiles(files, m_stale),
                                             readingOnly(), options);
}

ColumnRows::~ColumnRows()
{
    m_reads.reset();
    for (size_t at = m_nextStale; at < m_stale.size(); ++at)
        m_column.forget(m_stale[at]);
}

std::optional<ColumnRow> ColumnRows::next(std::chrono::milliseconds wait)
{
    if (m_next >= m_column.rows())
        return std::nullopt;
    std::optional<FileResult> read;
    if (m_nextStale < m_stale.size() && m_stale[m_nextStale] == m_next) {
        read = m_reads->next(wait);
        if (!read)
            return std::nullopt;
        m_reads->freshen(*read);
        read->row = m_next;
        m_column.keep(*read);
        ++m_nextStale;
    }
    const int row = m_next++;
    return ColumnRow{row, m_column.at(row), std::move(read)};
}

}  // namespace search
