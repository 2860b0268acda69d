#pragma once
// The folder that keeps what a bulk run changes or deletes, made with the
// number of runs to keep as the settings say now, and the window's run
// folder for as long as this lives: quitting meanwhile ends it as stopped.
#include "runs/runfolder.h"

#include <memory>

class WindowShared;

class KeepingRun {
public:
    KeepingRun(WindowShared& shared, runs::RunFolder::Run run);
    ~KeepingRun();
    KeepingRun(const KeepingRun&) = delete;
    KeepingRun& operator=(const KeepingRun&) = delete;
    runs::RunFolder& folder() { return *m_folder; }

private:
    WindowShared& m_shared;
    std::unique_ptr<runs::RunFolder> m_folder;
};
