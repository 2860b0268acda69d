#include "profile/profilevalues.h"

#include "platform/atomicwrite.h"
#include "platform/cp1252.h"
#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/quietperiod.h"
#include "platform/readfile.h"
#include "profile/markedtext.h"
#include "profile/profile.h"

#include <QDateTime>
#include <QThread>

#include <algorithm>
#include <optional>
#include <utility>

namespace profile {

namespace {
constexpr int kGetVarBuffer = 5000;

QString decoded(QByteArrayView value)
{
    return platform::cp1252::decode(QByteArray::fromRawData(value.data(), value.size()));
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
    const QByteArray s = platform::cp1252::encode(section);
    return GetVarInSection(profile::firstSection(content, s), s, platform::cp1252::encode(key));
}

QString GetVarInSection(const QByteArray& sectionLines, const QByteArray& section, const QByteArray& key)
{
    return decoded(GetVarBytesInSection(sectionLines, section, key));
}

QByteArrayView GetVarBytesInSection(const QByteArray& sectionLines, const QByteArray& section, const QByteArray& key)
{
    return FindVarBytesInSection(sectionLines, section, key).value_or(QByteArrayView());
}

std::optional<QByteArrayView> FindVarBytesInSection(const QByteArray& sectionLines, const QByteArray& section,
                                                    const QByteArray& key)
{
    const auto found = profile::findValue(sectionLines, section, key);
    if (!found)
        return std::nullopt;
    return found->first(std::min<qsizetype>(found->size(), kGetVarBuffer - 1));
}

void GetVarsBytes(const QByteArray& sectionLines, const KeySet& keys, std::vector<QByteArrayView>& out)
{
    keys.values(sectionLines, kGetVarBuffer, out);
}

namespace {

// A server may save the same file between the read and the replace: the
// replace goes through only onto the file that was read, and otherwise the
// change is made again on what the file now holds.
constexpr int kAttempts = 5;

enum class Attempt { Written, Refused, Changed, Busy };

Attempt refuse(WriteFailure* why, WriteFailure failure)
{
    if (why)
        *why = failure;
    return Attempt::Refused;
}

// What one write of a value holds to.
struct Request {
    const QString& section;
    const QString& key;
    const QString& value;
    bool keyMustBeThere = false;
    const platform::FileStamp* tested = nullptr;   // a run's: only onto the content it tested
    const QByteArray* testedBytes = nullptr;   // that content, not read again: the write checks the stamp
    QString keepIn;
    QByteArray* written = nullptr;             // the file's new bytes, once written
    KeptReplace* keeping = nullptr;            // asked where to keep the bytes replaced, told what was written
    platform::Settling* settling = nullptr;        // a run's batch of replaces
};

// The file is read once per attempt: the key's presence, and for a key that
// must be there its `line`, are judged on the bytes that the write then
// changes, in the file's own encoding.
Attempt writeOnce(const QString& file, const Request& request, bool& keyWasThere, qsizetype* line, bool* wrote,
                  platform::FileStamp& read, WriteFailure* why)
{
    QByteArray content;
    read = {};   // none: no file to change, one is made
    // A missing file fails the read when its key must be there, so that it
    // is told apart from a missing key, and for a run, which never makes one.
    const bool fileMustBeThere = request.keyMustBeThere || request.tested;
    if (request.tested && request.testedBytes) {
        content = *request.testedBytes;
        read = *request.tested;
    } else if (!platform::readFile(file, content, &read)
               && (fileMustBeThere || platform::lastFailure() != platform::Failure::Missing)) {
        return refuse(why, WriteFailure::File);
    }
    if (request.tested && read != *request.tested)
        return Attempt::Changed;
    const QByteArray replaced = request.keeping ? content : QByteArray();
    std::optional<markedtext::Editable> text = markedtext::forWriting(std::move(content));
    if (!text)
        return refuse(why, WriteFailure::Text);

    bool okSection = false;
    bool okKey = false;
    bool okValue = false;
    const QByteArray s = markedtext::encode(text->mark, request.section, &okSection);
    const QByteArray k = markedtext::encode(text->mark, request.key, &okKey);
    const QByteArray v = markedtext::encode(text->mark, request.value, &okValue);
    if (!okSection || !okKey || !okValue)
        return refuse(why, WriteFailure::Text);
    const std::optional<qsizetype> at = profile::keyLine(text->bytes, s, k);
    if (!at && (request.keyMustBeThere || keyWasThere))
        return refuse(why, WriteFailure::KeyMissing);
    keyWasThere = at.has_value();
    if (line && at)
        *line = *at;
    std::optional<QByteArray> updated = profile::write(text->bytes, s, k, v);
    if (!updated)
        return refuse(why, WriteFailure::Text);
    if (*updated == text->bytes && read.exists)
        return Attempt::Written;
    const QByteArray bytes = markedtext::fileBytes({text->mark, std::move(*updated)});
    std::optional<QString> keepIn = request.keepIn;
    if (request.keeping && !(keepIn = request.keeping->folderFor(replaced)))
        return refuse(why, WriteFailure::NotKept);
    if (platform::writeFileAtomic(file, bytes, &read, *keepIn, request.settling)) {
        if (wrote)
            *wrote = true;
        if (request.written)
            *request.written = bytes;
        if (request.keeping) {
            request.keeping->wrote = true;
            request.keeping->replaced = read;
            request.keeping->written = bytes;
        }
        return Attempt::Written;
    }
    refuse(why, WriteFailure::File);
    switch (platform::lastFailure()) {
    case platform::Failure::Changed:
        return Attempt::Changed;
    case platform::Failure::Busy:
        return Attempt::Busy;
    default:
        return Attempt::Refused;
    }
}

// Until the file read has been quiet for the whole quiet period; false
// when the thread was asked to stop first. It looks for that request a
// hundred times a second.
bool waitForQuiet(const platform::FileStamp& read)
{
    const qint64 quietMs = platform::quietPeriod();
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 sinceMs = (nowMs * 1000000 - read.modifiedNs) / 1000000;
    const qint64 untilMs = nowMs + std::clamp<qint64>(quietMs - sinceMs, 1, quietMs);
    for (qint64 left = untilMs - nowMs; left > 0; left = untilMs - QDateTime::currentMSecsSinceEpoch()) {
        if (QThread::currentThread()->isInterruptionRequested())
            return false;
        QThread::msleep(quint64(std::min<qint64>(left, 10)));
    }
    return !QThread::currentThread()->isInterruptionRequested();
}

// A key that was there when the change was first made must still be there
// when it is made again: it is not added back to a file that lost it.
bool writeValue(const QString& file, const Request& request, qsizetype* line, WriteFailure* why)
{
    if (why)
        *why = WriteFailure::None;
    bool keyWasThere = false;
    platform::FileStamp read;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        switch (writeOnce(file, request, keyWasThere, line, nullptr, read, why)) {
        case Attempt::Written:
            if (why)
                *why = WriteFailure::None;
            return true;
        case Attempt::Refused:
            return false;
        case Attempt::Busy:
            if (!waitForQuiet(read)) {
                if (why)
                    *why = WriteFailure::Stopped;
                return false;
            }
            break;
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
    return writeValue(file, {section, key, value}, nullptr, why);
}

bool ReplaceVar(const QString& file, const QString& section, const QString& key, const QString& value,
                qsizetype* line, WriteFailure* why, KeptReplace* keeping)
{
    return writeValue(file, {.section = section, .key = key, .value = value, .keyMustBeThere = true, .keeping = keeping},
                      line, why);
}

TestedWrite ReplaceTestedVar(const QString& file, const platform::FileStamp& tested, const QByteArray* testedBytes,
                             const QString& section, const QString& key, const QString& value, const QString& keepIn,
                             WriteFailure* why, QByteArray* written, platform::Settling* settling)
{
    if (why)
        *why = WriteFailure::None;
    bool keyWasThere = false;
    bool wrote = false;
    platform::FileStamp read;
    const Request request{.section = section,
                          .key = key,
                          .value = value,
                          .tested = &tested,
                          .testedBytes = testedBytes,
                          .keepIn = keepIn,
                          .written = written,
                          .settling = settling};
    switch (writeOnce(file, request, keyWasThere, nullptr, &wrote, read, why)) {
    case Attempt::Written:
        return wrote ? TestedWrite::Written : TestedWrite::AlreadySet;
    case Attempt::Changed:
        return TestedWrite::Changed;
    case Attempt::Busy:
        return TestedWrite::Busy;
    case Attempt::Refused:
        break;
    }
    const bool gone = why && *why == WriteFailure::File && platform::lastFailure() == platform::Failure::Missing;
    return gone ? TestedWrite::Gone : TestedWrite::Failed;
}

}  // namespace profile
