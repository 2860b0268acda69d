#pragma once
// What the program takes from velmora.ini at start-up, read as one value
// from a given folder: the current folder stays as it is. The folder
// settings are joined as the window joins them, the program folder
// followed by the value as written (backslashes, see platform::nativePath).
#include "platform/fsys.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace settings {

// One section's group of the key list block, as the Key list shows it
// ("[TODO]" included); the keys read before a failure are kept too.
struct KeyList {
    QStringList keys;
    bool ok = false;
};

struct AppSettings {
    QString folder;    // the program folder the settings were read from
    QString chrSetting;   // CHRPath as written, for the operator to be told
    QString chrPath;   // folder + CHRPath
    QString chrExt;
    QString datPath;   // folder + DATPath
    QString datExt;
    QStringList sections;           // the section list block, in order
    std::vector<KeyList> keyLists;  // one per entry of `sections`
    int keepRuns = 0;               // Respaldos, as keptRuns reads it
    qint64 quietMs = 0;             // Reposo, in milliseconds
    qint64 keyColumnsBytes = 0;     // MemoriaClaves, in bytes
    QString account;                // Cuenta: the account to act as when started as root

    QString settingsPath() const;
    // The pattern the character folder is listed with (platform::listMatching).
    QString characterPattern() const;
    // The key list of the first entry of `sections` with that name (case
    // aside, see indexOfName); null for a name the list does not hold.
    const KeyList* keyList(const QString& section) const;
};

// Where the first of the names is `name` as the files' look-ups compare
// section and key names (profile::sameName: ASCII case aside); -1 for none.
qsizetype indexOfName(const QStringList& names, const QString& name);

// Why a folder's settings could not be used.
enum class SettingsFailure {
    None,
    Missing,       // no velmora.ini file in the folder
    Unreadable,    // there, but it could not be read: platform::Failure tells why
    SectionList,   // no section list block, or one without an entry
    NoInitSection,       // no [VELMORA_INIT] section: no folder setting at all
    NoCharacterFolder,   // CHRPath blank or missing: joined to the folder, it would name the one above
};

struct SettingsLoad {
    AppSettings settings;   // what could be read, also after a failure
    SettingsFailure failure = SettingsFailure::None;
    platform::Failure readFailure = platform::Failure::None;   // why it was Unreadable
};

SettingsLoad loadAppSettings(const QString& folder);

// The folder the run folders are in, beside velmora.ini in `folder`.
QString runsFolder(const QString& folder);

// The number of runs to keep from the settings' text: Respaldos, 20 when
// unset, negative or no number, at most 1000.
int keptRuns(const QByteArray& settings);

// The quiet period from the settings' text: Reposo in seconds, decimals
// after a point or a comma, 0 for none; 2 when unset or no such number,
// at most a minute.
qint64 quietPeriodMs(const QByteArray& settings);

// The memory kept for key columns between searches (search::KeyColumns):
// MemoriaClaves in whole MB, 0 for none; 256 MB when unset or no such number.
qint64 keyColumnsBytes(const QByteArray& settings);

}  // namespace settings
