#pragma once
// Which keys of a file meet a run's test, and with what values: what a
// listing shows beside a name when the values are asked for. The same test
// as matchCount, one entry for each match it counts, in the keys' order.
#include "search/filetest.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace search {

struct KeyMatch {
    QString key;
    QString value;   // as GetVar gives it
};

std::vector<KeyMatch> matchedKeys(const QByteArray& text, const FileTest& test);

}  // namespace search
