#include "settings/APIFunctions.h"

#include "platform/cp1252.h"
#include "platform/fsys.h"
#include "settings/profile.h"

#include <algorithm>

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
    if (!fsys::readFile(file, content))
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

bool refuse(WriteFailure* why, WriteFailure failure)
{
    if (why)
        *why = failure;
    return false;
}

// The file is read once: the key's presence is judged on the bytes that the
// write then changes.
bool writeValue(const QString& file, const QString& section, const QString& key, const QString& value,
                bool keyMustBeThere, WriteFailure* why)
{
    if (why)
        *why = WriteFailure::None;
    bool okSection = false;
    bool okKey = false;
    bool okValue = false;
    const QByteArray s = cp1252::encode(section, &okSection);
    const QByteArray k = cp1252::encode(key, &okKey);
    const QByteArray v = cp1252::encode(value, &okValue);
    if (!okSection || !okKey || !okValue)
        return refuse(why, WriteFailure::Text);

    // A missing file fails the read when its key must be there, so that it
    // is told apart from a missing key.
    QByteArray content;
    if ((keyMustBeThere || fsys::fileExists(file)) && !fsys::readFile(file, content))
        return refuse(why, WriteFailure::File);
    if (keyMustBeThere && !profile::findValue(content, s, k))
        return refuse(why, WriteFailure::KeyMissing);
    const auto updated = profile::write(content, s, k, v);
    if (!updated)
        return refuse(why, WriteFailure::Text);
    if (*updated == content && fsys::fileExists(file))
        return true;
    return fsys::writeFileAtomic(file, *updated) || refuse(why, WriteFailure::File);
}

}  // namespace

bool WriteVar(const QString& file, const QString& section, const QString& key, const QString& value,
              WriteFailure* why)
{
    return writeValue(file, section, key, value, false, why);
}

bool ReplaceVar(const QString& file, const QString& section, const QString& key, const QString& value,
                WriteFailure* why)
{
    return writeValue(file, section, key, value, true, why);
}
