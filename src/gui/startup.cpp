// Start-up, the key list refill, Stop, and the two ways the program ends.
#include "frmMain.h"

#include "messagebox.h"
#include "namelists.h"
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
#include "searchpane.h"
#include "settings/appsettings.h"
#include "settings/listblocks.h"
#include "taskrunner.h"
#include "profile/markedtext.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>

namespace {
const QString kSettingsName = QStringLiteral("velmora.ini");
const QString kInitSection = QStringLiteral("VELMORA_INIT");

}  // namespace

bool frmMain::Form_Load()
{
    show();
    lblStatus->setText(windowtexts::initializing());
    repaint();

    // `why`: what is wrong with the settings file, which the message names.
    const auto fail = [this](const QString& why = QString()) {
        MsgBox(this, why.isEmpty() ? windowtexts::startUpError()
                                   : windowtexts::settingsProblem(platform::nativePath(settingsPath()), why));
        return false;
    };
    if (!QDir::setCurrent(platform::nativePath(m_appFolder)))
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
    sCHRPath = m_appFolder + profile::GetVarIn(text, kInitSection, QStringLiteral("CHRPath"));
    // Files the last run was writing into when it was cut off go back to
    // their old bytes before anything reads them: the settings file too.
    if (recoverInterruptedWrites() && profile::markedtext::readFile(kSettingsName, text)) {
        readable = true;
        sCHRPath = m_appFolder + profile::GetVarIn(text, kInitSection, QStringLiteral("CHRPath"));
    }
    if (const QStringList cutOff = runs::tidyAfterCutOff(m_appFolder); !cutOff.isEmpty()) {
        MsgBox(this, files::startUpNotice(files::StartUpNotice::RunsInterrupted, cutOff));
    }
    sCHRExt = profile::GetVarIn(text, kInitSection, QStringLiteral("CHRExt"));
    listCharacterFiles();
    tellMissingCharacterFolder(profile::GetVarIn(text, kInitSection, QStringLiteral("CHRPath")));
    m_startSettings = settings::loadAppSettings(m_appFolder).settings;
    applySettings(m_startSettings);

    if (!readable)
        return fail(unreadable == platform::Failure::Missing ? windowtexts::settingsMissing()
                                                          : files::failureReason(unreadable, files::Action::Read));
    if (profile::firstSection(text, kInitSection.toLatin1()).isEmpty())
        return fail(windowtexts::settingsWithoutInit());
    const settings::ListBlock sections = settings::readSectionList(text);
    if (!sections.ok)
        return fail();
    {
        const QSignalBlocker block(Section);
        for (const QByteArray& name : sections.items)
            Section->addItem(platform::cp1252::decode(name));
        Section->setCurrentIndex(0);
    }
    Section_Click();

    cmbBusOpts->setCurrentIndex(0);
    m_searchPane->cmbBusOpts_Click();

    lblStatus->setText(m_startNotice.isEmpty() ? windowtexts::initialized()
                                               : windowtexts::initializedWith(m_startNotice));
    // The line is narrow: the whole notice, with its reasons, is its tooltip.
    lblStatus->setToolTip(m_startNoticeWhole);
    return true;
}

// Only copies of character files and of the settings file are acted on;
// true when the settings file was put back.
bool frmMain::recoverInterruptedWrites()
{
    const runs::WriteRepairs repairs = runs::recoverWrites(m_appFolder, sCHRPath, settingsPath());
    const platform::Recovery& recovery = repairs.recovery;
    if (!recovery.restored.isEmpty())
        MsgBox(this, files::startUpNotice(files::StartUpNotice::WritesRestored, recovery.restored));
    if (!recovery.leftAside.isEmpty())
        MsgBox(this, files::startUpNotice(files::StartUpNotice::WritesLeftAside, recovery.leftAside));
    if (!recovery.ignored.isEmpty())
        MsgBox(this, files::startUpNotice(files::StartUpNotice::WriteRecordsIgnored, recovery.ignored));
    return repairs.settingsRestored;
}

void frmMain::listCharacterFiles()
{
    lvwFiles->setNames(platform::listMatching(characterPattern()));
}

// An empty list alone does not say that the folder is not there: the
// operator is told which folder was looked for, as set and in full.
void frmMain::tellMissingCharacterFolder(const QString& setting)
{
    const QFileInfo folder(QFileInfo(platform::nativePath(characterPattern())).absolutePath());
    if (!folder.isDir())
        MsgBox(this, windowtexts::characterFolderMissing(setting, QDir::toNativeSeparators(folder.filePath())));
}

void frmMain::Section_Click()
{
    Section_Change();
}

QStringList frmMain::keyList(const QString& section, bool* ok) const
{
    QByteArray text;
    settings::ListBlock keys;
    if (profile::markedtext::readFile(kSettingsName, text))
        keys = settings::readKeyList(text, platform::cp1252::encode(section));
    if (ok)
        *ok = keys.ok;
    QStringList names;
    for (const QByteArray& name : keys.items)
        names.append(platform::cp1252::decode(name));
    return names;
}

void frmMain::Section_Change()
{
    Key->clear();
    bool ok = false;
    Key->addItems(keyList(Section->currentText(), &ok));
    if (!ok) {
        MsgBox(this, windowtexts::processingError());
        return;
    }
    Key->setCurrentIndex(0);
}

std::function<void(int)>& frmMain::terminateHook()
{
    static std::function<void(int)> hook = [](int code) {
        std::fflush(nullptr);
        std::_Exit(code);
    };
    return hook;
}

// The program ends at once; a run's folder is told so first, for run.txt
// to say how its run ended. A job on a worker ends after the file it is on,
// its run folder ended as stopped.
void frmMain::btnQuit_Click()
{
    bQuit = true;
    m_tasks->abandon();
    if (runFolder)
        runFolder->end(runs::RunFolder::End::Stopped);
    terminateHook()(0);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    bQuit = true;
    event->accept();
    m_tasks->abandon();
    if (runFolder)
        runFolder->end(runs::RunFolder::End::Stopped);
    terminateHook()(0);
}

// A run ends after the file it is on; a save waiting out the server's ends, nothing saved.
void frmMain::Command1_Click()
{
    bStop = true;
    m_tasks->stop();
}
