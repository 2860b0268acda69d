#include "settings/APIFunctions.h"

#include "platform/cp1252.h"
#include "platform/fsys.h"
#include "settings/markedtext.h"
#include "settings/profile.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {
constexpr int kGetVarBuffer = 5000;

QString decoded(QByteArrayView value)
{
    return cp1252::decode(QByteArray::fromRawData(value.data(), value.size()));
}
}  // namespace

QString GetVar(const QString& file, const QString& section, const QString& key)
{
    QByteArray content;
    if (!markedtext::readFile(file, content))
        return {};
    return GetVarIn(content, section, key);
}

QString GetVarIn(const QByteArray& content, const QString& section, const QString& key)
{
    const QByteArray s = cp1252::encode(section);
    return GetVarInSection(profile::firstSection(content, s), s, cp1252::encode(key));
}

QString GetVarInSection(const QByteArray& sectionLines, const QByteArray& section, const QByteArray& key)
{
    const auto found = profile::findValue(sectionLines, section, key);
    if (!found)
        return {};
    return decoded(found->first(std::min<qsizetype>(found->size(), kGetVarBuffer - 1)));
}

QString GetVar(const profile::SectionValues& section, const QByteArray& key)
{
    return decoded(section.value(key, kGetVarBuffer));
}

namespace {

// The file is read once: the key's presence is judged on the bytes that the
// write then changes, in the file's own encoding.
bool writeValue(const QString& file, const QString& section, const QString& key, const QString& value,
                bool keyMustBeThere)
{
    const bool exists = fsys::fileExists(file);
    QByteArray content;
    if (exists && !fsys::readFile(file, content))
        return false;
    std::optional<markedtext::Editable> text = markedtext::forWriting(std::move(content));
    if (!text)
        return false;

    bool okSection = false;
    bool okKey = false;
    bool okValue = false;
    const QByteArray s = markedtext::encode(text->mark, section, &okSection);
    const QByteArray k = markedtext::encode(text->mark, key, &okKey);
    const QByteArray v = markedtext::encode(text->mark, value, &okValue);
    if (!okSection || !okKey || !okValue)
        return false;
    if (keyMustBeThere && !profile::findValue(text->bytes, s, k))
        return false;
    std::optional<QByteArray> updated = profile::write(text->bytes, s, k, v);
    if (!updated)
        return false;
    if (*updated == text->bytes && exists)
        return true;
    return fsys::writeFileAtomic(file, markedtext::fileBytes({text->mark, std::move(*updated)}));
}

}  // namespace

bool WriteVar(const QString& file, const QString& section, const QString& key, const QString& value)
{
    return writeValue(file, section, key, value, false);
}

bool ReplaceVar(const QString& file, const QString& section, const QString& key, const QString& value)
{
    return writeValue(file, section, key, value, true);
}
