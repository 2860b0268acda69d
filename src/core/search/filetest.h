#pragma once
// The content search's test of one file, on its text as the profile layer
// reads it: no threads, no controls, no disk. What a run tests is taken once,
// when it starts, so that every file of the run is held to the same test.
#include "search/condition.h"
#include "profile/profile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace search {

struct FileTest {
    QByteArray section;             // in the files' encoding
    std::vector<QByteArray> keys;   // one key, or every key of the all-keys search
    Condition condition;
    profile::KeySet keySet{keys};   // the keys, for looking them up together
};

// The names in the files' encoding, as the window's lookups encode them.
FileTest fileTest(const QString& section, const QStringList& keys, Condition condition);

// How many of the keys hold a value that meets the condition: 0 or 1 for a
// single key; the all-keys search lists a file once for each. A missing
// section or key has the value "", so an empty text (a file that exists but
// cannot be read) is tested as well.
int matchCount(const QByteArray& text, const FileTest& test);

}  // namespace search
