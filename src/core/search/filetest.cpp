#include "search/filetest.h"

#include "platform/cp1252.h"
#include "profile/APIFunctions.h"
#include "profile/profile.h"

#include <utility>

namespace search {

FileTest fileTest(const QString& section, const QStringList& keys, Condition condition)
{
    std::vector<QByteArray> encoded;
    encoded.reserve(size_t(keys.size()));
    for (const QString& key : keys)
        encoded.push_back(cp1252::encode(key));
    return FileTest{cp1252::encode(section), encoded, std::move(condition), profile::KeySet(encoded)};
}

int matchCount(const QByteArray& text, const FileTest& test)
{
    // A view into `text`, used only while it lives.
    const QByteArray lines = profile::firstSection(text, test.section);
    if (test.keys.size() == 1)
        return matches(test.condition, GetVarBytesInSection(lines, test.section, test.keys.front())) ? 1 : 0;
    // Many keys: the section's lines are walked once for all of them.
    thread_local std::vector<QByteArrayView> values;
    GetVarsBytes(lines, test.keySet, values);
    int count = 0;
    for (const QByteArrayView value : values)
        count += matches(test.condition, value) ? 1 : 0;
    return count;
}

}  // namespace search
