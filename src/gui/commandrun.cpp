/*
 * Takes the window's command lock for the object's lifetime and releases it only if taking it
 * succeeded.
 */
#include "commandrun.h"

#include "windowshared.h"

CommandRun::CommandRun(WindowShared& shared) : m_shared(shared), m_started(shared.lockForCommand()) {}

CommandRun::~CommandRun()
{
    if (m_started)
        m_shared.unlockAfterCommand();
}
