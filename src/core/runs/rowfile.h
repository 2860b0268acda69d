#pragma once
// One file of a bulk run as the run reads and tests it: read when its row
// comes up, or as a worker of the search pipeline read it ahead.
#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "search/fileresult.h"
#include "search/filetest.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace runs {

class RowFile {
public:
    RowFile() = default;
    RowFile(int row, QString name, QString path);
    // The file as a worker read it ahead (and read again if it changed
    // since), and tested with `testedWith`, the pipeline's own test; none
    // where the worker's test was not the run's (a key column's read).
    RowFile(int row, QString path, search::FileResult read, const search::FileTest* testedWith);

    int row() const { return m_row; }
    const QString& name() const { return m_name; }
    const QString& path() const { return m_path; }

    // Null when the file cannot be tested: no file is there any more
    // (deleted earlier), or it is there but cannot be read (unreadable()).
    // Such a row is never a match: its values are unknown, not empty.
    const QByteArray* content();
    // The bytes on disk that content() was read from, for a write onto
    // them; null where content() is.
    const QByteArray* bytesRead() { return content() ? &m_bytes : nullptr; }
    bool unreadable() const { return m_unreadable; }
    // The file whose content() was tested.
    const platform::FileStamp& stamp() const { return m_stamp; }
    // A few words on why, for an unreadable file.
    QString whyUnreadable() const;
    // How many matches `test` finds in content(): the count the worker made
    // when `test` is the very test it ran on these bytes, else counted here.
    int matches(const search::FileTest& test);

    // The bytes read are no longer the file's: after a write or a deletion,
    // or a save seen since. The next content() reads it again.
    void forget();

private:
    int m_row = -1;
    QString m_name;
    QString m_path;
    bool m_loaded = false;
    bool m_unreadable = false;
    platform::Failure m_readFailure = platform::Failure::None;
    platform::FileStamp m_stamp;
    std::optional<QByteArray> m_content;
    QByteArray m_bytes;   // an unmarked file's share m_content's
    const search::FileTest* m_testedWith = nullptr;   // the test m_matches is of; none once forgotten
    int m_matches = 0;
};

}  // namespace runs
