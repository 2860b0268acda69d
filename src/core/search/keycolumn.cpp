/*
 * Keeps one key's raw values for a list of files in a shared arena, with each row's state and
 * stamp. keep records a read result and appends its value. forget and replaced rows leave dead
 * bytes, counted in m_unheldBytes until compact rewrites the arena. relist carries the surviving
 * rows over to a new name list. staleRows picks the rows to read again, from change notices or
 * stamps.
 */
#include "search/keycolumn.h"

#include "platform/readfile.h"
#include "profile/profilevalues.h"
#include "profile/profile.h"

#include <QHash>

#include <utility>

namespace search {

KeyColumn::KeyColumn(QByteArray section, QByteArray key, QStringList names)
    : m_section(std::move(section)), m_key(std::move(key)), m_names(std::move(names)), m_rows(size_t(m_names.size()))
{
}

void KeyColumn::relist(const QStringList& names)
{
    if (names == m_names) {
        m_names = names;   // shared with the caller's list from now on
        return;
    }
    QHash<QString, int> rowOf;
    rowOf.reserve(m_names.size());
    for (int row = 0; row < m_names.size(); ++row)
        rowOf.insert(m_names.at(row), row);
    std::vector<Row> rows(size_t(names.size()));
    QByteArray arena;
    for (int row = 0; row < names.size(); ++row) {
        // A name absent from the old list keeps a default Row, so it reads as Unread.
        const int was = rowOf.value(names.at(row), -1);
        if (was < 0)
            continue;
        Row kept = m_rows[size_t(was)];
        const qint64 offset = arena.size();
        // Only surviving values are copied, so the new arena holds no dead bytes and the unheld
        // count starts again at zero.
        arena.append(m_arena.constData() + kept.offset, kept.length);
        kept.offset = offset;
        rows[size_t(row)] = kept;
    }
    m_names = names;
    m_rows = std::move(rows);
    m_arena = std::move(arena);
    m_unheldBytes = 0;
}

bool KeyColumn::sameAsRead(const Row& row, const platform::FileStamp& now) const
{
    platform::FileStamp read;
    read.exists = row.state != Missing;
    read.size = row.size;
    read.modifiedNs = row.modifiedNs;
    read.device = row.device;
    read.file = row.file;
    // A Missing row still matches while nothing, or only a folder, is at the path; a file
    // appearing there makes it stale.
    if (row.state == Missing)
        return !now.exists || now.isDir;
    return !now.isDir && platform::sameFile(read, now);
}

std::vector<int> KeyColumn::staleRows(const std::optional<QSet<QString>>& changed, const platform::Folder& folder) const
{
    std::vector<int> stale;
    for (int row = 0; row < rows(); ++row) {
        const Row& kept = m_rows[size_t(row)];
        bool again = kept.state == Unread || kept.state == Unreadable;
        // Rows reached through a link are checked by stamp, since a save to the link's target
        // raises no notice here; an empty changed set marks no unlinked row.
        if (!again && changed && !kept.linked)
            again = !changed->isEmpty() && changed->contains(m_names.at(row));
        else if (!again)
            again = !sameAsRead(kept, folder.stamp(m_names.at(row)));
        if (again)
            stale.push_back(row);
    }
    return stale;
}

void KeyColumn::keep(const FileResult& result)
{
    Row& row = m_rows[size_t(result.row)];
    // The old value's bytes stay in the arena but are counted as unheld before the row is reset.
    m_unheldBytes += row.length;
    row = Row();
    const platform::FileStamp& stamp = result.stamp;
    row.size = stamp.size;
    row.modifiedNs = stamp.modifiedNs;
    row.device = stamp.device;
    row.file = stamp.file;
    row.linked = result.linked;
    row.failure = result.failure;
    if (!result.exists) {
        row.state = Missing;
    } else if (result.readFailed()) {
        row.state = Unreadable;
    } else {
        const std::optional<QByteArrayView> value =
            profile::FindVarBytesInSection(profile::firstSection(result.text, m_section), m_section, m_key);
        row.state = value ? WithKey : WithoutKey;
        if (value) {
            row.offset = m_arena.size();
            row.length = quint32(value->size());
            m_arena.append(value->data(), value->size());
        }
    }
    // Both bounds keep rewrites rare: 2 MiB dead in a 3 MiB arena triggers a compact, since 2 MiB
    // exceeds both 1.5 MiB and 1 MiB.
    if (m_unheldBytes > m_arena.size() / 2 && m_unheldBytes > (qint64(1) << 20))
        compact();
}

void KeyColumn::forget(int row)
{
    m_unheldBytes += m_rows[size_t(row)].length;
    m_rows[size_t(row)] = Row();
}

void KeyColumn::compact()
{
    QByteArray arena;
    // Only WithKey rows hold arena bytes, so the live size is the arena minus the unheld count.
    arena.reserve(m_arena.size() - m_unheldBytes);
    for (Row& row : m_rows) {
        if (row.state != WithKey)
            continue;
        const qint64 offset = arena.size();
        arena.append(m_arena.constData() + row.offset, row.length);
        row.offset = offset;
    }
    m_arena = std::move(arena);
    m_unheldBytes = 0;
}

ColumnEntry KeyColumn::at(int row) const
{
    const Row& kept = m_rows[size_t(row)];
    ColumnEntry entry;
    entry.exists = kept.state != Missing && kept.state != Unread;
    entry.readFailed = kept.state == Unreadable;
    entry.failure = kept.failure;
    // The view points into the arena, which a later keep may grow and move, or compact may
    // replace.
    if (kept.state == WithKey)
        entry.value = QByteArrayView(m_arena.constData() + kept.offset, kept.length);
    return entry;
}

qint64 KeyColumn::heldBytes() const
{
    return qint64(sizeof(*this)) + qint64(m_rows.capacity() * sizeof(Row)) + m_arena.capacity();
}

}  // namespace search
