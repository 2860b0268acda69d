/*
 * Holds one row's file as a bulk run tests it: its raw bytes, their text, the stamp they were read
 * under and a cached match count. These are filled from a worker's read ahead, or lazily at the
 * first content(), and forget() drops them so the next call reads the disk again.
 */
#include "platform/fsys.h"
#include "platform/readfile.h"
#include "runs/rowfile.h"

#include "files/failuretext.h"
#include "profile/markedtext.h"

#include <utility>

namespace runs {

RowFile::RowFile(int row, QString name, QString path) : m_row(row), m_name(std::move(name)), m_path(std::move(path)) {}

RowFile::RowFile(int row, QString path, search::FileResult read, const search::FileTest* testedWith)
    : m_row(row), m_name(std::move(read.name)), m_path(std::move(path)), m_loaded(true),
      m_unreadable(read.exists && !read.readable), m_readFailure(read.failure), m_stamp(read.stamp)
{
    // An unreadable read keeps no bytes, and m_loaded is already set, so content() stays null
    // until forget().
    if (read.readable) {
        m_bytes = std::move(read.bytes);
        m_content.emplace(std::move(read.text));
        m_testedWith = testedWith;
        m_matches = read.matches;
    }
}

const QByteArray* RowFile::content()
{
    if (!m_loaded) {
        m_loaded = true;
        QByteArray bytes;
        if (platform::readFile(m_path, bytes, &m_stamp)) {
            // Copied before the move below empties bytes; the raw bytes are kept for writes made
            // onto them.
            m_bytes = bytes;
            m_content.emplace(profile::markedtext::forReading(std::move(bytes)));
        } else {
            m_readFailure = platform::lastFailure();
            // A failed read of a file that exists makes the row Unreadable; no file there means
            // plain no content.
            m_unreadable = platform::fileExists(m_path);
        }
    }
    return m_content ? &*m_content : nullptr;
}

QString RowFile::whyUnreadable() const
{
    return files::failureReason(m_readFailure, files::Action::Read);
}

int RowFile::matches(const search::FileTest& test)
{
    // The worker's count is reused only for the very same test object, compared by address.
    if (&test == m_testedWith)
        return m_matches;
    const QByteArray* bytes = content();
    return bytes ? search::matchCount(*bytes, test) : 0;
}

void RowFile::forget()
{
    m_loaded = false;
    m_unreadable = false;
    m_content.reset();
    m_bytes.clear();
    m_testedWith = nullptr;
}

}  // namespace runs
