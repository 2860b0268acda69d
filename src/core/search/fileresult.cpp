#include "search/fileresult.h"

#include "profile/markedtext.h"

#include <utility>

namespace search {

qint64 FileResult::heldBytes() const
{
    return bytes.size() + (text.constData() == bytes.constData() ? 0 : text.size());
}

FileResult readAndTest(int row, const fsys::Folder& folder, QString name, const FileTest& test)
{
    FileResult result;
    result.row = row;
    result.name = std::move(name);
    result.readable = folder.readFile(result.name, result.bytes, &result.stamp, &result.linked);
    if (result.readable) {
        result.exists = true;
        result.text = markedtext::forReading(result.bytes);
    } else {
        result.failure = fsys::lastFailure();
        result.bytes.clear();
        result.stamp = folder.stamp(result.name);
        result.exists = result.stamp.exists && !result.stamp.isDir;
    }
    if (result.exists)
        result.matches = matchCount(result.text, test);
    return result;
}

bool freshen(FileResult& result, const fsys::Folder& folder, const FileTest& test)
{
    // What made a read fail may have passed with the file unchanged: the
    // server held it, no descriptor was left, a network share's open was
    // cut short.
    if (!result.readFailed() && folder.stamp(result.name) == result.stamp)
        return false;
    result = readAndTest(result.row, folder, result.name, test);
    return true;
}

}  // namespace search
