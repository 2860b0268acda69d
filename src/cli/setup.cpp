/*
 * Settles which folder's velmora.ini the command-line tool uses, takes the acting account, loads
 * the settings and runs the start-up repairs before a command touches the character folder.
 * chosenSettings picks the folder, calls accountTaken before any settings are read, then hands
 * over to loadedSettings. repairedAtStart runs after that and calls loadedSettings again only when
 * the recovery put velmora.ini itself back. Each failure is written to Output and returned as an
 * empty optional, so a caller only has to stop.
 */
#include "setup.h"

#include "clitexts.h"
#include "files/failuretext.h"
#include "files/startupnotices.h"
#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/quietperiod.h"
#include "runs/startuprepairs.h"
#include "settings/actingaccount.h"
#include "settings/settingsproblems.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace cli {
namespace {

bool holdsSettings(const QString& folder)
{
    // Only whether velmora.ini exists counts here, not whether it can be read; a failed read shows
    // up later in loadedSettings.
    return platform::stamp(platform::filePath(folder, QStringLiteral("velmora.ini"))).exists;
}

// Started as root, the account to act as is settled before velmora.ini is
// read; false when it must not go on.
bool accountTaken(const QString& folder, const Invocation& in, Output& out)
{
    // Without an account option an empty name is passed on.
    const settings::ActingAccount acting = settings::takeAccount(folder, in.account.value_or(QString()));
    if (acting.outcome == settings::ActingAccount::Outcome::Refused) {
        out.message(clitexts::accountRefused(acting));
        return false;
    }
    if (!acting.ignoredSetting.isEmpty())
        out.message(clitexts::accountSettingIgnored(acting.ignoredSetting,
                                                    platform::nativePath(platform::filePath(folder, QStringLiteral("velmora.ini")))));
    if (acting.outcome == settings::ActingAccount::Outcome::Switched)
        out.message(clitexts::actingAs(acting));
    return true;
}

}  // namespace

std::optional<settings::AppSettings> chosenSettings(const Invocation& in, Output& out)
{
    using clitexts::FolderSource;
    QString folder;
    FolderSource source = FolderSource::Given;
    if (in.folder) {
        // The given folder is made absolute against the current folder and cleaned; "../x" given
        // in /home/a/b becomes /home/a/x. It must then be an existing directory.
        folder = QDir::cleanPath(QDir::current().absoluteFilePath(QDir::fromNativeSeparators(*in.folder)));
        if (in.folder->isEmpty() || !QFileInfo(folder).isDir()) {
            // An empty argument is reported as typed, since resolving it would name the current
            // folder.
            out.message(clitexts::folderMissing(in.folder->isEmpty() ? *in.folder : folder));
            return std::nullopt;
        }
    } else if (const QString current = QDir::currentPath(); holdsSettings(current)) {
        folder = current;
        source = FolderSource::Current;
    } else if (const QString program = QCoreApplication::applicationDirPath(); holdsSettings(program)) {
        folder = program;
        source = FolderSource::Program;
    } else {
        out.message(clitexts::noSettingsAnywhere(current, program));
        return std::nullopt;
    }

    if (!accountTaken(folder, in, out))
        return std::nullopt;
    // Not where the operator stands: never silently.
    if (source == FolderSource::Program && !in.verbose)
        out.message(clitexts::settingsBesideProgram(QDir::currentPath(),
                                                    platform::nativePath(platform::filePath(folder, QStringLiteral("velmora.ini")))));
    return loadedSettings(folder, in.verbose ? std::optional(source) : std::nullopt, out);
}

std::optional<settings::AppSettings> loadedSettings(const QString& folder, std::optional<clitexts::FolderSource> said,
                                                    Output& out)
{
    settings::SettingsLoad load = settings::loadAppSettings(folder);
    // The path is taken before the failure is checked, so every failure message can name the file.
    const QString path = platform::nativePath(load.settings.settingsPath());
    if (said)
        out.message(clitexts::usedSettings(path, *said));
    switch (load.failure) {
    case settings::SettingsFailure::None:
        return std::move(load.settings);
    case settings::SettingsFailure::Missing:
        out.message(clitexts::noSettings(folder));
        break;
    case settings::SettingsFailure::Unreadable:
        out.message(clitexts::settingsUnreadable(path, files::failureReason(load.readFailure, files::Action::Read)));
        break;
    case settings::SettingsFailure::SectionList:
        out.message(clitexts::badSectionList(path));
        break;
    case settings::SettingsFailure::NoInitSection:
        out.message(clitexts::unusableSettings(path, settings::withoutInitReason()));
        break;
    case settings::SettingsFailure::NoCharacterFolder:
        out.message(clitexts::unusableSettings(path, settings::characterFolderUnsetReason()));
        break;
    }
    return std::nullopt;
}

std::optional<settings::AppSettings> repairedAtStart(const settings::AppSettings& settings, Output& out)
{
    const runs::WriteRepairs writes =
        runs::recoverWrites(settings.folder, settings.chrPath, settings.settingsPath());
    // Each recovery list is reported only when it is not empty, one notice apiece.
    if (!writes.recovery.restored.isEmpty())
        out.message(files::startUpNotice(files::StartUpNotice::WritesRestored, writes.recovery.restored));
    if (!writes.recovery.leftAside.isEmpty())
        out.message(files::startUpNotice(files::StartUpNotice::WritesLeftAside, writes.recovery.leftAside));
    if (!writes.recovery.ignored.isEmpty())
        out.message(files::startUpNotice(files::StartUpNotice::WriteRecordsIgnored, writes.recovery.ignored));
    // The settings are read again only when the recovery put velmora.ini back; otherwise the given
    // settings are copied unchanged.
    const std::optional<settings::AppSettings> repaired =
        writes.settingsRestored ? loadedSettings(settings.folder, std::nullopt, out) : settings;
    if (!repaired)
        return std::nullopt;
    // Cut-off runs are tidied only after the writes are recovered, and in the folder of the
    // settings now in use.
    if (const QStringList cutOff = runs::tidyAfterCutOff(repaired->folder); !cutOff.isEmpty())
        out.message(files::startUpNotice(files::StartUpNotice::RunsInterrupted, cutOff));
    // The quiet period is taken from the settings now in use, so it follows a velmora.ini that was
    // put back.
    platform::setQuietPeriod(repaired->quietMs);
    return repaired;
}

bool characterFolderExists(const settings::AppSettings& settings, Output& out)
{
    const QString folder = platform::nativePath(settings.chrPath);
    if (QFileInfo(folder).isDir())
        return true;
    // The message shows the cleaned form of the native path that was tested.
    out.message(clitexts::characterFolderMissing(QDir::cleanPath(folder)));
    return false;
}

}  // namespace cli
