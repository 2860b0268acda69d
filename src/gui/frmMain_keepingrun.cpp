// The run folder a bulk command of the main window keeps its files in.
#include "frmMain.h"

frmMain::KeepingRun::KeepingRun(frmMain& window, runs::RunFolder::Run run) : m_window(window)
{
    m_folder = std::make_unique<runs::RunFolder>(window.appFolder(), std::move(run), window.runsToKeep());
    m_window.runFolder = m_folder.get();
}

frmMain::KeepingRun::~KeepingRun()
{
    m_window.runFolder = nullptr;
}
