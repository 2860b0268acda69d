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
    return decoded(GetVarBytesInSection(sectionLines, section, key));
}

QByteArrayView GetVarBytesInSection(const QByteArray& sectionLines, const QByteArray& section, const QByteArray& key)
{
    const auto found = profile::findValue(sectionLines, section, key);
    if (!found)
        return {};
    return found->first(std::min<qsizetype>(found->size(), kGetVarBuffer - 1));
}

void GetVarsBytes(const QByteArray& sectionLines, const profile::KeySet& keys, std::vector<QByteArrayView>& out)
{
    keys.values(sectionLines, kGetVarBuffer, out);
}

namespace {

// A server may save the same file between the read and the replace: the
// replace goes through only onto the file that was read, and otherwise the
// change is made again on what the file now holds.
constexpr int kAttempts = 5;

enum class Attempt { Written, Refused, Changed };

Attempt refuse(WriteFailure* why, WriteFailure failure)
{
    if (why)
        *why = failure;
    return Attempt::Refused;
}

// The file is read once per attempt: the key's presence, and for a key that
// must be there its `line`, are judged on the bytes that the write then
// changes, in the file's own encoding.
Attempt writeOnce(const QString& file, const QString& section, const QString& key, const QString& value,
                  bool keyMustBeThere, bool& keyWasThere, qsizetype* line, WriteFailure* why)
{
    QByteArray content;
    fsys::FileStamp read;   // none: no file to change, one is made
    // A missing file fails the read when its key must be there, so that it
    // is told apart from a missing key.
    if (!fsys::readFile(file, content, &read) && (keyMustBeThere || fsys::lastFailure() != fsys::Failure::Missing))
        return refuse(why, WriteFailure::File);
    std::optional<markedtext::Editable> text = markedtext::forWriting(std::move(content));
    if (!text)
        return refuse(why, WriteFailure::Text);

    bool okSection = false;
    bool okKey = false;
    bool okValue = false;
    const QByteArray s = markedtext::encode(text->mark, section, &okSection);
    const QByteArray k = markedtext::encode(text->mark, key, &okKey);
    const QByteArray v = markedtext::encode(text->mark, value, &okValue);
    if (!okSection || !okKey || !okValue)
        return refuse(why, WriteFailure::Text);
    const std::optional<qsizetype> at = profile::keyLine(text->bytes, s, k);
    if (!at && (keyMustBeThere || keyWasThere))
        return refuse(why, WriteFailure::KeyMissing);
    keyWasThere = at.has_value();
    if (line && at)
        *line = *at;
    std::optional<QByteArray> updated = profile::write(text->bytes, s, k, v);
    if (!updated)
        return refuse(why, WriteFailure::Text);
    if (*updated == text->bytes && read.exists)
        return Attempt::Written;
    if (fsys::writeFileAtomic(file, markedtext::fileBytes({text->mark, std::move(*updated)}), &read))
        return Attempt::Written;
    refuse(why, WriteFailure::File);
    return fsys::lastFailure() == fsys::Failure::Changed ? Attempt::Changed : Attempt::Refused;
}

// A key that was there when the change was first made must still be there
// when it is made again: it is not added back to a file that lost it.
bool writeValue(const QString& file, const QString& section, const QString& key, const QString& value,
                bool keyMustBeThere, qsizetype* line, WriteFailure* why)
{
    if (why)
        *why = WriteFailure::None;
    bool keyWasThere = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        switch (writeOnce(file, section, key, value, keyMustBeThere, keyWasThere, line, why)) {
        case Attempt::Written:
            if (why)
                *why = WriteFailure::None;
            return true;
        case Attempt::Refused:
            return false;
        case Attempt::Changed:
            break;
        }
    }
    return false;
}

}  // namespace

bool WriteVar(const QString& file, const QString& section, const QString& key, const QString& value,
              WriteFailure* why)
{
    return writeValue(file, section, key, value, false, nullptr, why);
}

bool ReplaceVar(const QString& file, const QString& section, const QString& key, const QString& value,
                qsizetype* line, WriteFailure* why)
{
    return writeValue(file, section, key, value, true, line, why);
}
