/*
 * Reads one row's file through a Folder and tests its text against a FileTest, recording whether
 * it exists, why a read failed, and its stamp. freshen reads and tests a row again when its stamp
 * no longer matches or its read failed, and keeps the caller-set name across the rebuild.
 */
#include "platform/fsys.h"
#include "platform/readfile.h"
#include "search/fileresult.h"

#include "profile/markedtext.h"

#include <utility>

namespace search {

qint64 FileResult::heldBytes() const
{
    // The two data pointers are equal when forReading handed back the bytes themselves, so that
    // memory is counted once.
    return bytes.size() + (text.constData() == bytes.constData() ? 0 : text.size());
}

FileResult readAndTest(int row, const platform::Folder& folder, const QString& name, const FileTest& test)
{
    FileResult result;
    result.row = row;
    result.readable = folder.readFile(name, result.bytes, &result.stamp, &result.linked);
    if (result.readable) {
        result.exists = true;
        result.text = profile::markedtext::forReading(result.bytes);
    } else {
        result.failure = platform::lastFailure();
        result.bytes.clear();
        result.stamp = folder.stamp(name);
        result.exists = result.stamp.exists && !result.stamp.isDir;
    }
    if (result.exists && test.readsValue) {
        result.reading = readKey(result.text, test);
        result.matches = result.reading.counted ? 1 : 0;
    } else if (result.exists) {
        result.matches = matchCount(result.text, test);
    }
    return result;
}

bool freshen(FileResult& result, const platform::Folder& folder, const FileTest& test)
{
    // What made a read fail may have passed with the file unchanged: the
    // server held it, no descriptor was left, a network share's open was
    // cut short.
    if (!result.readFailed() && folder.stamp(result.name) == result.stamp)
        return false;
    // readAndTest builds a new result with no name, so the name is moved out first and put back
    // afterwards.
    QString name = std::move(result.name);
    result = readAndTest(result.row, folder, name, test);
    result.name = std::move(name);
    return true;
}

}  // namespace search
