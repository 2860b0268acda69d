/*
 * Keeps one KeyColumn for each folder, section and key, all under one mutex, and hands it out
 * through a Reading that owns that mutex until the Reading is destroyed. read() first drops
 * columns whose path now names another folder. It then finds or builds the column and asks the
 * folder's shared FolderChanges which names changed since the column was last checked. It builds
 * ColumnRows over the column from the resulting stale rows. When the Reading goes, it trims the
 * store to its budget while the lock is still held.
 */
#include "search/keycolumns.h"

#include "platform/filestamp.h"
#include "platform/readfile.h"

#include <algorithm>
#include <utility>

namespace search {

KeyColumns::KeyColumns(qint64 budgetBytes) : m_budget(budgetBytes) {}

KeyColumns::~KeyColumns() = default;

bool KeyColumns::answers(const FileTest& test)
{
    // Only a single key with nothing in `also` qualifies; otherwise read() gives nothing and
    // summarize reads through the Pipeline instead.
    return test.keys.size() == 1 && test.also.empty();
}

KeyColumns::Reading::Reading(KeyColumns& store, std::unique_lock<std::mutex> hold)
    : m_store(store), m_hold(std::move(hold))
{
}

KeyColumns::Reading::~Reading()
{
    // The rows are released before the trim, which runs while m_hold still owns the lock, because
    // they were built over a column that trim may erase.
    m_rows.reset();
    m_store.trim();
}

std::unique_ptr<KeyColumns::Reading> KeyColumns::read(const FileList& files, const FileTest& test,
                                                      PipelineOptions options)
{
    if (!answers(test))
        return nullptr;
    std::unique_lock hold(m_lock);
    const QByteArray& key = test.keys.front();
    // Taken before any watch begins: a folder put in the path's place after
    // this is told by the next look.
    const platform::FileStamp folderNow = platform::stamp(files.folder);
    // A column of this path whose watched device or file differs from what the path names now
    // describes another folder, so it and its rows go.
    std::erase_if(m_held, [&](const Held& h) {
        return h.folder == files.folder && (h.watched.device != folderNow.device || h.watched.file != folderNow.file);
    });
    auto held = std::find_if(m_held.begin(), m_held.end(), [&](const Held& h) {
        return h.folder == files.folder && h.column->section() == test.section && h.column->key() == key;
    });
    if (held == m_held.end()) {
        const auto sameFolder =
            std::find_if(m_held.begin(), m_held.end(), [&](const Held& h) { return h.folder == files.folder; });
        Held made;
        made.folder = files.folder;
        made.watched = folderNow;
        // Columns of one folder share one watch: a new column reuses the FolderChanges of any
        // column already held for this folder.
        made.changes = sameFolder != m_held.end()
                         ? sameFolder->changes
                         : std::make_shared<platform::FolderChanges>(files.folder, kNamesKept,
                                                                 platform::FolderChanges::Listening::Always);
        made.column = std::make_unique<KeyColumn>(test.section, key, files.names);
        // A new column's rows are as of this moment, so the next look asks only for changes after
        // it.
        made.checkedAt = made.changes->now();
        m_held.push_back(std::move(made));
        held = m_held.end() - 1;
    } else {
        held->column->relist(files.names);
    }
    // A use counter rather than a clock: trim drops the column with the smallest `used` first.
    held->used = ++m_uses;
    // The moment is taken before the changes are asked for, so a change landing between the two is
    // reported again next time rather than lost.
    const quint64 moment = held->changes->now();
    const std::optional<QSet<QString>> changed = held->changes->changedSince(held->checkedAt);
    const platform::Folder folder(files.folder);
    std::vector<int> stale = held->column->staleRows(changed, folder);
    held->checkedAt = moment;
    // The lock moves into the Reading, so the store stays held until the caller drops it.
    std::unique_ptr<Reading> reading(new Reading(*this, std::move(hold)));
    reading->m_rows.emplace(*held->column, FileList{files.folder, held->column->names()}, std::move(stale), options);
    return reading;
}

void KeyColumns::trim()
{
    qint64 held = heldBytesLocked();
    // Each pass erases the least-used column; for example, budget 100 with columns of 60, 50 and
    // 30 bytes used 3, 1 and 2 loses the 50-byte column, leaving 90.
    while (held > m_budget && !m_held.empty()) {
        const auto oldest = std::min_element(m_held.begin(), m_held.end(),
                                             [](const Held& a, const Held& b) { return a.used < b.used; });
        held -= oldest->column->heldBytes();
        m_held.erase(oldest);
    }
}

void KeyColumns::setBudget(qint64 bytes)
{
    m_budget = bytes;
    // A search holding the store trims as it ends: the caller does not wait for it.
    const std::unique_lock lock(m_lock, std::try_to_lock);
    if (lock.owns_lock())
        trim();
}

qint64 KeyColumns::heldBytesLocked() const
{
    qint64 bytes = 0;
    for (const Held& h : m_held)
        bytes += h.column->heldBytes();
    return bytes;
}

qint64 KeyColumns::heldBytes() const
{
    const std::lock_guard lock(m_lock);
    return heldBytesLocked();
}

int KeyColumns::columns() const
{
    const std::lock_guard lock(m_lock);
    return int(m_held.size());
}

}  // namespace search
