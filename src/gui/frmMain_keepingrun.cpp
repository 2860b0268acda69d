// The run folder a bulk command of the main window keeps its files in.
#include "frmMain.h"

#include "profile/markedtext.h"

frmMain::KeepingRun::KeepingRun(frmMain& window, RunFolder::Run run) : m_window(window)
{
    QByteArray settings;
    markedtext::readFile(window.settingsPath(), settings);
    m_folder = std::make_unique<RunFolder>(window.appFolder(), std::move(run), RunFolder::keepSetting(settings));
    m_window.runFolder = m_folder.get();
}

frmMain::KeepingRun::~KeepingRun()
{
    m_window.runFolder = nullptr;
}
