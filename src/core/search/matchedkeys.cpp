/*
 * Lists each test key whose value in the file's first section of the test's section name meets the
 * test's condition, with key and value decoded from cp1252.
 */
#include "search/matchedkeys.h"

#include "platform/cp1252.h"
#include "profile/profile.h"
#include "profile/profilevalues.h"

namespace search {

std::vector<KeyMatch> matchedKeys(const QByteArray& text, const FileTest& test)
{
    // Views into `text` and into the section's lines, read while both live.
    const QByteArray lines = profile::firstSection(text, test.section);
    std::vector<QByteArrayView> values;
    // One key is read alone and several through keySet; values[k] is then paired with
    // test.keys[k].
    if (test.keys.size() == 1)
        values.push_back(profile::GetVarBytesInSection(lines, test.section, test.keys.front()));
    else
        profile::GetVarsBytes(lines, test.keySet, values);
    std::vector<KeyMatch> found;
    for (size_t k = 0; k < values.size(); ++k) {
        if (matches(test.condition, values[k]))
            found.push_back({platform::cp1252::decode(test.keys[k]), platform::cp1252::decode(values[k].toByteArray())});
    }
    return found;
}

}  // namespace search
