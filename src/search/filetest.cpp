#include "search/filetest.h"

#include "platform/cp1252.h"
#include "settings/APIFunctions.h"
#include "settings/profile.h"

#include <utility>

namespace search {

FileTest fileTest(const QString& section, const QStringList& keys, Condition condition)
{
    FileTest test{cp1252::encode(section), {}, std::move(condition)};
    test.keys.reserve(size_t(keys.size()));
    for (const QString& key : keys)
        test.keys.push_back(cp1252::encode(key));
    return test;
}

int matchCount(const QByteArray& text, const FileTest& test)
{
    // A view into `text`, used only while it lives.
    const QByteArray lines = profile::firstSection(text, test.section);
    if (test.keys.size() == 1)
        return matches(test.condition, GetVarBytesInSection(lines, test.section, test.keys.front())) ? 1 : 0;
    // Many keys: the section is parsed once for all of them.
    const profile::SectionValues values(lines);
    int count = 0;
    for (const QByteArray& key : test.keys)
        count += matches(test.condition, GetVarBytes(values, key)) ? 1 : 0;
    return count;
}

}  // namespace search
