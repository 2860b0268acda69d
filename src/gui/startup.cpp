#include "startup.h"

#include "messagebox.h"
#include "namelists.h"
#include "windowshared.h"
#include "windowtexts.h"
#include "files/failuretext.h"
#include "files/startupnotices.h"
#include "platform/fsys.h"
#include "platform/listing.h"
#include "runs/startuprepairs.h"
#include "settings/appsettings.h"
#include "settings/settingsproblems.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

// Only copies of character files and of the settings file are acted on;
// true when the settings file was put back.
bool recoverInterruptedWrites(WindowShared& shared)
{
    QWidget* const window = &shared.window();
    const runs::WriteRepairs repairs = runs::recoverWrites(shared.appFolder(), shared.sCHRPath, shared.settingsPath());
    const platform::Recovery& recovery = repairs.recovery;
    if (!recovery.restored.isEmpty())
        MsgBox(window, files::startUpNotice(files::StartUpNotice::WritesRestored, recovery.restored));
    if (!recovery.leftAside.isEmpty())
        MsgBox(window, files::startUpNotice(files::StartUpNotice::WritesLeftAside, recovery.leftAside));
    if (!recovery.ignored.isEmpty())
        MsgBox(window, files::startUpNotice(files::StartUpNotice::WriteRecordsIgnored, recovery.ignored));
    return repairs.settingsRestored;
}

// An empty list alone does not say that the folder is not there: the
// operator is told which folder was looked for, as set and in full.
void tellMissingCharacterFolder(const WindowShared& shared, const QString& setting)
{
    const QFileInfo folder(QFileInfo(platform::nativePath(shared.characterPattern())).absolutePath());
    if (!folder.isDir())
        MsgBox(&shared.window(),
               windowtexts::characterFolderMissing(setting, QDir::toNativeSeparators(folder.filePath())));
}

}  // namespace

StartUp startUp(WindowShared& shared)
{
    const QString& appFolder = shared.appFolder();
    // `why`: what is wrong with the settings file, which the message names.
    const auto fail = [&shared](const QString& why = QString()) {
        MsgBox(&shared.window(), why.isEmpty() ? windowtexts::startUpError()
                                               : windowtexts::settingsProblem(platform::nativePath(shared.settingsPath()), why));
        return StartUp{};
    };
    // Joined to the program folder, no CHRPath would name the folder above:
    // nothing is listed, repaired or tidied there.
    const auto noCharacterFolder = [&fail](const settings::SettingsLoad& load) -> std::optional<StartUp> {
        if (load.failure == settings::SettingsFailure::NoInitSection)
            return fail(settings::withoutInitReason());
        if (load.failure == settings::SettingsFailure::NoCharacterFolder)
            return fail(settings::characterFolderUnsetReason());
        return std::nullopt;
    };
    if (!QDir::setCurrent(platform::nativePath(appFolder)))
        return fail();
    // A file that cannot be read gives empty paths: start-up fails only
    // after the character files are listed.
    settings::SettingsLoad load = settings::loadAppSettings(appFolder);
    if (const std::optional<StartUp> failed = noCharacterFolder(load))
        return *failed;
    shared.sCHRPath = appFolder + load.settings.chrSetting;   // the folder itself where none could be read
    // Files the last run was writing into when it was cut off go back to
    // their old bytes before anything reads them: the settings file too.
    if (recoverInterruptedWrites(shared)) {
        load = settings::loadAppSettings(appFolder);
        if (const std::optional<StartUp> failed = noCharacterFolder(load))
            return *failed;
        shared.sCHRPath = appFolder + load.settings.chrSetting;
    }
    if (const QStringList cutOff = runs::tidyAfterCutOff(appFolder); !cutOff.isEmpty()) {
        MsgBox(&shared.window(), files::startUpNotice(files::StartUpNotice::RunsInterrupted, cutOff));
    }
    shared.sCHRExt = load.settings.chrExt;
    shared.lvwFiles->setNames(platform::listMatching(shared.characterPattern()));
    tellMissingCharacterFolder(shared, load.settings.chrSetting);
    shared.startSettings = load.settings;
    shared.apply(shared.startSettings);

    switch (load.failure) {
    case settings::SettingsFailure::Missing:
        return fail(windowtexts::settingsMissing());
    case settings::SettingsFailure::Unreadable:
        return fail(files::failureReason(load.readFailure, files::Action::Read));
    case settings::SettingsFailure::SectionList:
        return fail();
    case settings::SettingsFailure::NoInitSection:
    case settings::SettingsFailure::NoCharacterFolder:   // told above
    case settings::SettingsFailure::None:
        break;
    }
    return StartUp{true, load.settings.sections};
}
