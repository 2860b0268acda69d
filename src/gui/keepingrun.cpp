/*
 * Ties a RunFolder's lifetime to this object: construction publishes it as shared.runFolder, and
 * destruction clears that pointer.
 */
#include "keepingrun.h"

#include "windowshared.h"

KeepingRun::KeepingRun(WindowShared& shared, runs::RunFolder::Run run) : m_shared(shared)
{
    m_folder = std::make_unique<runs::RunFolder>(shared.appFolder(), std::move(run), shared.runsToKeep());
    m_shared.runFolder = m_folder.get();
}

KeepingRun::~KeepingRun()
{
    m_shared.runFolder = nullptr;
}
