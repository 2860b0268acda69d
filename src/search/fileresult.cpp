/*
 * Reads one file and counts its matches for a file test, keeping the bytes, their text, the stamp
 * and any read failure; freshen reads and tests it again only when the stamp on disk differs from
 * the one kept.
 */
#include "search/fileresult.h"

#include "settings/markedtext.h"

#include <utility>

namespace search {

qint64 FileResult::heldBytes() const
{
    // The text is counted apart only when it does not share the bytes' storage.
    return bytes.size() + (text.constData() == bytes.constData() ? 0 : text.size());
}

FileResult readAndTest(int row, QString path, const FileTest& test)
{
    FileResult result;
    result.row = row;
    result.path = std::move(path);
    result.readable = fsys::readFile(result.path, result.bytes, &result.stamp);
    if (result.readable) {
        result.exists = true;
        result.text = markedtext::forReading(result.bytes);
    } else {
        result.failure = fsys::lastFailure();
        result.bytes.clear();
        result.stamp = fsys::stamp(result.path);
        result.exists = result.stamp.exists && !result.stamp.isDir;
    }
    if (result.exists)
        result.matches = matchCount(result.text, test);
    return result;
}

bool freshen(FileResult& result, const FileTest& test)
{
    if (fsys::stamp(result.path) == result.stamp)
        return false;
    result = readAndTest(result.row, result.path, test);
    return true;
}

}  // namespace search
