#pragma once
// One key's values over a list of files, kept between searches: for every
// row, the raw bytes of the value GetVar reads (or that the key is not
// there), whether the file was there and read, and the stamp of what was
// read. The values share one arena; a row holds offsets into it. A column
// knows nothing of time: its owner (KeyColumns) says which rows are to be
// read again (staleRows) and hands it what was read (keep).
#include "platform/fsys.h"
#include "search/fileresult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace platform {
class Folder;
}

namespace search {

// A row as the column holds it.
struct ColumnEntry {
    bool exists = false;         // a file, not a folder, was there
    bool readFailed = false;     // there, and could not be read
    platform::Failure failure = platform::Failure::None;
    std::optional<QByteArrayView> value;   // the key's value; nothing where it is not there
};

class KeyColumn {
public:
    // Every row unread.
    KeyColumn(QByteArray section, QByteArray key, QStringList names);

    const QByteArray& section() const { return m_section; }
    const QByteArray& key() const { return m_key; }
    const QStringList& names() const { return m_names; }
    int rows() const { return int(m_rows.size()); }

    // The same folder's column over another list of names: rows of names in
    // both keep what was read, the others are unread.
    void relist(const QStringList& names);

    // The rows to read before the column answers, in row order: those never
    // read or whose read failed; those named in `changed`, or every row
    // whose file is no longer the one read where `changed` is nothing (the
    // notices were lost, or there are none); and those reached through a
    // link, whose file is no longer the one read (a save to the file a link
    // leads to raises no notice in this folder).
    std::vector<int> staleRows(const std::optional<QSet<QString>>& changed, const platform::Folder& folder) const;

    // The row's file as read (readAndTest of a test on the column's key).
    void keep(const FileResult& result);
    // The row is to be read again before it answers.
    void forget(int row);
    // Valid until the next keep or relist.
    ColumnEntry at(int row) const;

    // The memory the column holds, its names apart (shared with the list
    // that gave them).
    qint64 heldBytes() const;

private:
    enum State : quint8 { Unread, Missing, Unreadable, WithoutKey, WithKey };
    struct Row {
        qint64 size = -1;   // the stamp of what was read, as platform::sameFile compares it
        qint64 modifiedNs = 0;
        quint64 device = 0;
        quint64 file = 0;
        qint64 offset = 0;   // the value, in the arena
        quint32 length = 0;
        State state = Unread;
        platform::Failure failure = platform::Failure::None;
        bool linked = false;
    };
    bool sameAsRead(const Row& row, const platform::FileStamp& now) const;
    // Drops the bytes of values no row holds any more, once they are most of the arena.
    void compact();

    const QByteArray m_section;
    const QByteArray m_key;
    QStringList m_names;
    std::vector<Row> m_rows;
    QByteArray m_arena;
    qint64 m_unheldBytes = 0;   // bytes in the arena no row holds
};

}  // namespace search
