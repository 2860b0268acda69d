// The run folder a bulk command of the main window keeps its files in.
#include "frmMain.h"

#include "profile/markedtext.h"
#include "settings/appsettings.h"

int frmMain::runsToKeep() const
{
    QByteArray settings;
    profile::markedtext::readFile(settingsPath(), settings);
    return settings::keptRuns(settings);
}

frmMain::KeepingRun::KeepingRun(frmMain& window, runs::RunFolder::Run run) : m_window(window)
{
    m_folder = std::make_unique<runs::RunFolder>(window.appFolder(), std::move(run), window.runsToKeep());
    m_window.runFolder = m_folder.get();
}

frmMain::KeepingRun::~KeepingRun()
{
    m_window.runFolder = nullptr;
}
