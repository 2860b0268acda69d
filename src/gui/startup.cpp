// Start-up, the key list refill, and the two ways the program ends.
#include "frmMain.h"

#include "messagebox.h"
#include "namelists.h"
#include "windowtexts.h"
#include "files/failuretext.h"
#include "platform/cp1252.h"
#include "platform/fsys.h"
#include "profile/APIFunctions.h"
#include "profile/profile.h"
#include "runs/startuprepairs.h"
#include "settings/appsettings.h"
#include "settings/listblocks.h"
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
                                   : windowtexts::settingsProblem(fsys::nativePath(settingsPath()), why));
        return false;
    };
    if (!QDir::setCurrent(fsys::nativePath(m_appFolder)))
        return fail();
    // One read serves the four paths and the list blocks. The file is named
    // relative to the current folder, now the program's folder, as the
    // settings name it; a file that cannot be read gives empty paths, and
    // start-up fails only after the character files are listed.
    QByteArray text;
    bool readable = markedtext::readFile(kSettingsName, text);
    const fsys::Failure unreadable = readable ? fsys::Failure::None : fsys::lastFailure();
    // Joined to the program folder, no CHRPath would name the folder above.
    if (readable && GetVarIn(text, kInitSection, QStringLiteral("CHRPath")).trimmed().isEmpty())
        return fail(profile::firstSection(text, kInitSection.toLatin1()).isEmpty() ? windowtexts::settingsWithoutInit()
                                                                                  : windowtexts::characterFolderUnset());
    sCHRPath = m_appFolder + GetVarIn(text, kInitSection, QStringLiteral("CHRPath"));
    // Files the last run was writing into when it was cut off go back to
    // their old bytes before anything reads them: the settings file too.
    if (recoverInterruptedWrites() && markedtext::readFile(kSettingsName, text)) {
        readable = true;
        sCHRPath = m_appFolder + GetVarIn(text, kInitSection, QStringLiteral("CHRPath"));
    }
    if (const QStringList cutOff = startup::tidyAfterCutOff(m_appFolder); !cutOff.isEmpty()) {
        MsgBox(this, windowtexts::startUpNotice(windowtexts::StartUpNotice::RunsInterrupted, cutOff));
    }
    sCHRExt = GetVarIn(text, kInitSection, QStringLiteral("CHRExt"));
    listCharacterFiles();
    tellMissingCharacterFolder(GetVarIn(text, kInitSection, QStringLiteral("CHRPath")));
    m_startSettings = loadAppSettings(m_appFolder).settings;
    applySettings(m_startSettings);

    if (!readable)
        return fail(unreadable == fsys::Failure::Missing ? windowtexts::settingsMissing()
                                                          : files::failureReason(unreadable, files::Action::Read));
    if (profile::firstSection(text, kInitSection.toLatin1()).isEmpty())
        return fail(windowtexts::settingsWithoutInit());
    const ListBlock sections = readSectionList(text);
    if (!sections.ok)
        return fail();
    {
        const QSignalBlocker block(Section);
        for (const QByteArray& name : sections.items)
            Section->addItem(cp1252::decode(name));
        Section->setCurrentIndex(0);
    }
    Section_Click();

    cmbBusOpts->setCurrentIndex(0);
    cmbBusOpts_Click();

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
    const startup::WriteRepairs repairs = startup::recoverWrites(m_appFolder, sCHRPath, settingsPath());
    const fsys::Recovery& recovery = repairs.recovery;
    if (!recovery.restored.isEmpty())
        MsgBox(this, windowtexts::startUpNotice(windowtexts::StartUpNotice::WritesRestored, recovery.restored));
    if (!recovery.leftAside.isEmpty())
        MsgBox(this, windowtexts::startUpNotice(windowtexts::StartUpNotice::WritesLeftAside, recovery.leftAside));
    if (!recovery.ignored.isEmpty())
        MsgBox(this, windowtexts::startUpNotice(windowtexts::StartUpNotice::WriteRecordsIgnored, recovery.ignored));
    return repairs.settingsRestored;
}

void frmMain::listCharacterFiles()
{
    lvwFiles->setNames(fsys::listMatching(characterPattern()));
}

// An empty list alone does not say that the folder is not there: the
// operator is told which folder was looked for, as set and in full.
void frmMain::tellMissingCharacterFolder(const QString& setting)
{
    const QFileInfo folder(QFileInfo(fsys::nativePath(characterPattern())).absolutePath());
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
    ListBlock keys;
    if (markedtext::readFile(kSettingsName, text))
        keys = readKeyList(text, cp1252::encode(section));
    if (ok)
        *ok = keys.ok;
    QStringList names;
    for (const QByteArray& name : keys.items)
        names.append(cp1252::decode(name));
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
// to say how its run ended.
void frmMain::btnQuit_Click()
{
    bQuit = true;
    if (runFolder)
        runFolder->end(RunFolder::End::Stopped);
    terminateHook()(0);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    bQuit = true;
    event->accept();
    if (runFolder)
        runFolder->end(RunFolder::End::Stopped);
    terminateHook()(0);
}

void frmMain::Command1_Click()
{
    bStop = true;
    report->stopWaiting();
}

frmMain::CommandRun::CommandRun(frmMain& window) : m_window(window), m_started(!window.m_command)
{
    if (!m_started)
        return;
    m_window.m_command = this;
    // The search frame holds the section, key, texts, mode and both search
    // commands: disabled as one, each keeps its own state for the end.
    QWidget* const locked[] = {window.Frame1,    window.txtFileBus, window.cmdFileBus, window.cmdBusDel,
                               window.cmdDelSel, window.cmdAddToRes, window.btnGuardar, window.cmdOpcion};
    QWidget* const focus = window.focusWidget();
    for (QWidget* control : locked) {
        if (focus && (focus == control || control->isAncestorOf(focus)))
            m_focus = focus;
        m_locked.emplace_back(control, control->isEnabled());
        control->setEnabled(false);
    }
    m_focusMovedTo = window.focusWidget();
}

frmMain::CommandRun::~CommandRun()
{
    if (!m_started)
        return;
    for (const auto& [control, enabled] : m_locked)
        control->setEnabled(enabled);
    m_window.m_command = nullptr;
    // Back where the operator left it, unless they moved it meanwhile.
    if (m_focus && m_focus->isEnabled() && m_window.focusWidget() == m_focusMovedTo)
        m_focus->setFocus();
}

bool frmMain::CommandRun::keep(QWidget* control, bool enabled)
{
    for (auto& [locked, state] : m_locked) {
        if (locked == control) {
            state = enabled;
            return true;
        }
    }
    return false;
}

void frmMain::setCommandEnabled(QWidget* control, bool enabled)
{
    if (!m_command || !m_command->keep(control, enabled))
        control->setEnabled(enabled);
}
