#pragma once
// The content search's test of one file, on its text as the profile layer
// reads it: no threads, no controls, no disk. What a run tests is taken once,
// when it starts, so that every file of the run is held to the same test.
#include "search/condition.h"
#include "profile/profile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace search {

// A condition on one more key, which must hold as well: a search may carry
// several, on any keys, and a file matches only where all of them hold.
struct KeyCondition {
    QByteArray section;   // in the files' encoding
    QByteArray key;
    Condition condition;
};

struct FileTest {
    QByteArray section;             // in the files' encoding
    std::vector<QByteArray> keys;   // one key, or every key of the all-keys search
    Condition condition;
    profile::KeySet keySet{keys};   // the keys, for looking them up together
    std::vector<KeyCondition> also;
    // A summary's test: the first key's value is read (readKey), not held
    // to the condition.
    bool readsValue = false;
};

// The names in the files' encoding, as the window's lookups encode them.
FileTest fileTest(const QString& section, const QStringList& keys, Condition condition,
                  std::vector<KeyCondition> also = {});
// A summary's test of `key` in `section`, on the files where every one of
// `also` holds.
FileTest readingTest(const QString& section, const QString& key, std::vector<KeyCondition> also = {});
KeyCondition keyCondition(const QString& section, const QString& key, Condition condition);

// Every one of the test's further conditions holds on the text; each is
// tested on the value as GetVar reads it, "" where the key is missing.
bool alsoHolds(const QByteArray& text, const FileTest& test);

// How many of the keys hold a value that meets the condition: 0 or 1 for a
// single key; the all-keys search lists a file once for each; 0 wherever a
// further condition fails. A missing section or key has the value "", so an
// empty text (a file that exists but cannot be read) is tested as well.
int matchCount(const QByteArray& text, const FileTest& test);

// A file's value of a summary's key: the one GetVar reads (the first line
// of the key in the first section of that name).
struct KeyReading {
    bool counted = false;           // every further condition holds
    bool held = false;              // counted, and the key is there
    std::optional<double> number;   // held, and the value reads whole as a number (wholeNumber)
};
KeyReading readKey(const QByteArray& text, const FileTest& test);

}  // namespace search
