#pragma once
// Key columns kept between searches by whoever runs them (the window holds
// one store for its life): the first search, summary or run on a section
// and key of a folder keeps that key's column (KeyColumn); a later one on
// the same key answers from it, reading again only the rows the folder's
// change notices name, and those whose change a notice could miss (see
// KeyColumn::staleRows). Columns go least recently used first once they
// hold more than the budget. Never used for a write: a run still tests the
// file it writes.
// One owner at a time: a Reading holds the store until it goes, on
// whichever thread runs the search.
#include "platform/filestamp.h"
#include "platform/folderchanges.h"
#include "search/columnrows.h"
#include "search/filelist.h"
#include "search/filetest.h"
#include "search/keycolumn.h"
#include "search/pipeline.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace search {

class KeyColumns {
public:
    static constexpr qint64 kDefaultBudget = qint64(256) << 20;
    // Names remembered by a folder's notices between searches: past them,
    // every row is looked at (a stamp each), not read.
    static constexpr int kNamesKept = 1 << 17;

    explicit KeyColumns(qint64 budgetBytes = kDefaultBudget);
    ~KeyColumns();
    KeyColumns(const KeyColumns&) = delete;
    KeyColumns& operator=(const KeyColumns&) = delete;

    // A column answers a test of one key with no further condition.
    static bool answers(const FileTest& test);

    class Reading {
    public:
        Reading(Reading&&) = delete;
        ~Reading();
        ColumnRows& rows() { return *m_rows; }

    private:
        friend class KeyColumns;
        Reading(KeyColumns& store, std::unique_lock<std::mutex> hold);
        KeyColumns& m_store;
        std::unique_lock<std::mutex> m_hold;
        std::optional<ColumnRows> m_rows;
    };

    // The rows of the test's key over `files`, answered from its column.
    // Nothing where a column does not answer the test.
    std::unique_ptr<Reading> read(const FileList& files, const FileTest& test, PipelineOptions options = {});

    // From any thread: applied at once, or as a reading going on (at the
    // latest the next one) ends.
    void setBudget(qint64 bytes);
    qint64 heldBytes() const;
    int columns() const;

private:
    struct Held {
        QString folder;
        std::shared_ptr<platform::FolderChanges> changes;   // one watch for the columns of a folder
        // The folder the path named as the watch began: a path through a
        // link may name another since, of which the watch tells nothing.
        platform::FileStamp watched;
        std::unique_ptr<KeyColumn> column;
        quint64 checkedAt = 0;   // the column's rows are the files as of this moment of `changes`
        quint64 used = 0;
    };
    // Under the lock: the least recently used go while the columns hold more than the budget.
    void trim();
    qint64 heldBytesLocked() const;

    mutable std::mutex m_lock;
    std::atomic<qint64> m_budget;
    quint64 m_uses = 0;
    std::vector<Held> m_held;
};

}  // namespace search
