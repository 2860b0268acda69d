/*
 * Builds file tests with their section and key names encoded to cp1252, then applies them to a
 * file's text. The further key conditions gate everything; then either the matching keys are
 * counted or, for a summary, one key's value is read. Every lookup is confined to the first
 * section of the test's name.
 */
#include "search/filetest.h"

#include "platform/cp1252.h"
#include "profile/profile.h"
#include "profile/profilevalues.h"
#include "search/testcount.h"

#include <algorithm>
#include <utility>

namespace search {

FileTest fileTest(const QString& section, const QStringList& keys, Condition condition, std::vector<KeyCondition> also)
{
    std::vector<QByteArray> encoded;
    encoded.reserve(size_t(keys.size()));
    for (const QString& key : keys)
        encoded.push_back(platform::cp1252::encode(key));
    // The key set is built from the encoded keys, so lookups compare bytes in the files' encoding.
    return FileTest{platform::cp1252::encode(section), encoded, std::move(condition), profile::KeySet(encoded), std::move(also)};
}

FileTest readingTest(const QString& section, const QString& key, std::vector<KeyCondition> also)
{
    // A summary's test carries an empty condition; readKey never consults it.
    FileTest test = fileTest(section, {key}, Condition(), std::move(also));
    test.readsValue = true;
    return test;
}

KeyCondition keyCondition(const QString& section, const QString& key, Condition condition)
{
    return {platform::cp1252::encode(section), platform::cp1252::encode(key), std::move(condition)};
}

bool alsoHolds(const QByteArray& text, const FileTest& test)
{
    // all_of holds on an empty list, so a test with no further conditions passes every file.
    return std::all_of(test.also.begin(), test.also.end(), [&](const KeyCondition& also) {
        return matches(also.condition,
                       profile::GetVarBytesInSection(profile::firstSection(text, also.section), also.section, also.key));
    });
}

int matchCount(const QByteArray& text, const FileTest& test)
{
    noteTest();
    if (!alsoHolds(text, test))
        return 0;
    // A view into `text`, used only while it lives.
    const QByteArray lines = profile::firstSection(text, test.section);
    if (test.keys.size() == 1)
        return matches(test.condition, profile::GetVarBytesInSection(lines, test.section, test.keys.front())) ? 1 : 0;
    // Many keys: the section's lines are walked once for all of them.
    thread_local std::vector<QByteArrayView> values;
    profile::GetVarsBytes(lines, test.keySet, values);
    int count = 0;
    for (const QByteArrayView value : values)
        count += matches(test.condition, value) ? 1 : 0;
    return count;
}

KeyReading readKey(const QByteArray& text, const FileTest& test)
{
    KeyReading reading;
    reading.counted = alsoHolds(text, test);
    // With no key, the reading stays unheld with no number, though the file still counts.
    if (!reading.counted || test.keys.empty())
        return reading;
    const std::optional<QByteArrayView> value =
        profile::FindVarBytesInSection(profile::firstSection(text, test.section), test.section, test.keys.front());
    reading.held = value.has_value();
    if (value)
        reading.number = wholeNumber(*value);
    return reading;
}

}  // namespace search
