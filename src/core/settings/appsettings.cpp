/*
 * Reads velmora.ini from a folder into an AppSettings. loadAppSettings takes each VELMORA_INIT
 * value through profile::GetVarIn and bounds the numeric ones with keptRuns, quietPeriodMs and
 * keyColumnsBytes. It reads the section list and one key list per section through listblocks.
 * Names are kept decoded from Windows-1252, and indexOfName compares them re-encoded, so keyList
 * finds a section the way the file's own look-ups do.
 */
#include "settings/appsettings.h"

#include "platform/cp1252.h"
#include "platform/fsys.h"
#include "profile/profile.h"
#include "profile/profilevalues.h"
#include "settings/listblocks.h"
#include "profile/markedtext.h"

#include <QLatin1Char>
#include <QRegularExpression>

#include <algorithm>

namespace settings {

namespace {
const QString kSettingsName = QStringLiteral("velmora.ini");
const QString kInitSection = QStringLiteral("VELMORA_INIT");

QStringList decoded(const QList<QByteArray>& items)
{
    QStringList out;
    out.reserve(items.size());
    for (const QByteArray& item : items)
        out.append(platform::cp1252::decode(item));
    return out;
}
}  // namespace

QString AppSettings::settingsPath() const
{
    return platform::filePath(folder, kSettingsName);
}

QString AppSettings::characterPattern() const
{
    return chrPath + QStringLiteral("*.") + chrExt;
}

const KeyList* AppSettings::keyList(const QString& section) const
{
    const qsizetype at = indexOfName(sections, section);
    return at < 0 ? nullptr : &keyLists[size_t(at)];
}

qsizetype indexOfName(const QStringList& names, const QString& name)
{
    bool fits = true;
    const QByteArray wanted = platform::cp1252::encode(name, &fits);
    if (!fits)   // no name read from a file holds it
        return -1;
    // Each candidate is encoded back to bytes for profile::sameName, and the first match wins, so
    // a duplicate name later in the list is never found.
    for (qsizetype i = 0; i < names.size(); ++i)
        if (profile::sameName(platform::cp1252::encode(names[i]), wanted))
            return i;
    return -1;
}

QString runsFolder(const QString& folder)
{
    // A backslash join, as the other folder settings are written; takeAccount passes the result
    // through platform::nativePath.
    return folder + QStringLiteral("\\respaldo");
}

int keptRuns(const QByteArray& settings)
{
    constexpr int kDefaultKeep = 20;
    constexpr int kMostKept = 1000;
    const QString text = profile::GetVarIn(settings, kInitSection, QStringLiteral("Respaldos")).trimmed();
    bool number = false;
    const qlonglong keep = text.toLongLong(&number);
    // Digits alone are a number, however many.
    static const QRegularExpression digits(QStringLiteral("^\\+?\\d+$"));
    // An overflowing value fails toLongLong yet matches the pattern, so 99999999999999999999 keeps
    // 1000, while "diez" or an empty value keeps 20.
    if (!number)
        return digits.match(text).hasMatch() ? kMostKept : kDefaultKeep;
    // A negative count such as -5 falls back to 20 rather than keeping none.
    if (keep < 0)
        return kDefaultKeep;
    return int(std::min<qlonglong>(keep, kMostKept));
}

qint64 quietPeriodMs(const QByteArray& settings)
{
    constexpr double kDefaultSeconds = 2;
    constexpr double kMostSeconds = 60;
    bool number = false;
    // A comma counts as the decimal point, so "1,5" and "1.5" both give 1500 ms.
    const double seconds = profile::GetVarIn(settings, kInitSection, QStringLiteral("Reposo"))
                                        .trimmed()
                                        .replace(QLatin1Char(','), QLatin1Char('.'))
                                        .toDouble(&number);
    // The negated comparison is also true for NaN, so NaN gives 2000 ms, as a negative value does.
    if (!number || !(seconds >= 0))
        return qint64(kDefaultSeconds * 1000);
    return qRound64(std::min(seconds, kMostSeconds) * 1000);
}

qint64 keyColumnsBytes(const QByteArray& settings)
{
    constexpr qint64 kDefaultMb = 256;
    constexpr qint64 kMb = qint64(1) << 20;
    bool number = false;
    const qint64 mb = profile::GetVarIn(settings, kInitSection, QStringLiteral("MemoriaClaves")).trimmed().toLongLong(&number);
    // Past a terabyte, no machine holds it: read as the most there is.
    if (!number || mb < 0)
        return kDefaultMb * kMb;
    // The cap of 2^20 MB keeps the product far below the 64-bit limit; for example, 2048 gives
    // 2147483648 bytes.
    return std::min<qint64>(mb, qint64(1) << 20) * kMb;
}

SettingsLoad loadAppSettings(const QString& folder)
{
    SettingsLoad load;
    AppSettings& s = load.settings;
    s.folder = folder;
    QByteArray text;
    // On a failed read only the folder is set and every other value keeps its default.
    if (!profile::markedtext::readFile(s.settingsPath(), text)) {
        load.readFailure = platform::lastFailure();
        load.failure = load.readFailure == platform::Failure::Missing ? SettingsFailure::Missing
                                                                  : SettingsFailure::Unreadable;
        return load;
    }
    s.chrSetting = profile::GetVarIn(text, kInitSection, QStringLiteral("CHRPath"));
    s.chrPath = folder + s.chrSetting;
    s.chrExt = profile::GetVarIn(text, kInitSection, QStringLiteral("CHRExt"));
    s.datPath = folder + profile::GetVarIn(text, kInitSection, QStringLiteral("DATPath"));
    s.datExt = profile::GetVarIn(text, kInitSection, QStringLiteral("DATExt"));
    s.keepRuns = keptRuns(text);
    s.quietMs = quietPeriodMs(text);
    s.keyColumnsBytes = keyColumnsBytes(text);
    s.account = profile::GetVarIn(text, kInitSection, QStringLiteral("Cuenta")).trimmed();

    const ListBlock sections = readSectionList(text);
    s.sections = decoded(sections.items);
    // Keys are looked up with the section's raw bytes, so the header match is byte-exact, and
    // keyLists stays parallel to sections.
    for (const QByteArray& section : sections.items) {
        const ListBlock keys = readKeyList(text, section);
        s.keyLists.push_back({decoded(keys.items), keys.ok});
    }
    // In this order, a file lacking both the init section and the section list reports
    // NoInitSection; the values read stay in place either way.
    if (profile::firstSection(text, kInitSection.toLatin1()).isEmpty())
        load.failure = SettingsFailure::NoInitSection;
    else if (s.chrSetting.trimmed().isEmpty())
        load.failure = SettingsFailure::NoCharacterFolder;
    else if (!sections.ok)
        load.failure = SettingsFailure::SectionList;
    return load;
}

}  // namespace settings
