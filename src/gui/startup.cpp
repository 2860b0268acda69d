#include "startup.h"

#include "messagebox.h"
#include "namelists.h"
#include "windowshared.h"
#include "windowtexts.h"
#include "files/failuretext.h"
#include "files/startupnotices.h"
#include "platform/cp1252.h"
#include "platform/fsys.h"
#include "platform/listing.h"
#include "platform/writejournal.h"
#include "profile/profile.h"
#include "profile/profilevalues.h"
#include "runs/startuprepairs.h"
#include "settings/appsettings.h"
#include "settings/listblocks.h"
#include "profile/markedtext.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kSettingsName = QStringLiteral("velmora.ini");
const QString kInitSection = QStringLiteral("VELMORA_INIT");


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
    if (!QDir::setCurrent(platform::nativePath(appFolder)))
        return fail();
    // One read serves the four paths and the list blocks. The file is named
    // relative to the current folder, now the program's folder, as the
    // settings name it; a file that cannot be read gives empty paths, and
    // start-up fails only after the character files are listed.
    QByteArray text;
    bool readable = profile::markedtext::readFile(kSettingsName, text);
    const platform::Failure unreadable = readable ? platform::Failure::None : platform::lastFailure();
    // Joined to the program folder, no CHRPath would name the folder above.
    if (readable && profile::GetVarIn(text, kInitSection, QStringLiteral("CHRPath")).trimmed().isEmpty())
        return fail(profile::firstSection(text, kInitSection.toLatin1()).isEmpty() ? windowtexts::settingsWithoutInit()
                                                                                  : windowtexts::characterFolderUnset());
    shared.sCHRPath = appFolder + profile::GetVarIn(text, kInitSection, QStringLiteral("CHRPath"));
    // Files the last run was writing into when it was cut off go back to
    // their old bytes before anything reads them: the settings file too.
    if (recoverInterruptedWrites(shared) && profile::markedtext::readFile(kSettingsName, text)) {
        readable = true;
        shared.sCHRPath = appFolder + profile::GetVarIn(text, kInitSection, QStringLiteral("CHRPath"));
    }
    if (const QStringList cutOff = runs::tidyAfterCutOff(appFolder); !cutOff.isEmpty()) {
        MsgBox(&shared.window(), files::startUpNotice(files::StartUpNotice::RunsInterrupted, cutOff));
    }
    shared.sCHRExt = profile::GetVarIn(text, kInitSection, QStringLiteral("CHRExt"));
    shared.lvwFiles->setNames(platform::listMatching(shared.characterPattern()));
    tellMissingCharacterFolder(shared, profile::GetVarIn(text, kInitSection, QStringLiteral("CHRPath")));
    shared.startSettings = settings::loadAppSettings(appFolder).settings;
    shared.apply(shared.startSettings);

    if (!readable)
        return fail(unreadable == platform::Failure::Missing ? windowtexts::settingsMissing()
                                                          : files::failureReason(unreadable, files::Action::Read));
    if (profile::firstSection(text, kInitSection.toLatin1()).isEmpty())
        return fail(windowtexts::settingsWithoutInit());
    const settings::ListBlock sections = settings::readSectionList(text);
    if (!sections.ok)
        return fail();
    StartUp started{true, {}};
    for (const QByteArray& name : sections.items)
        started.sections.append(platform::cp1252::decode(name));
    return started;
}
