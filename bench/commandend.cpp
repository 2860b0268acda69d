/*
 * Waits for the window's current run to finish by handling its events, sleeping until each new
 * event arrives, for as long as the shared state reports a run in progress.
 */
#include "commandend.h"
#include "windowshared.h"

#include "frmMain.h"

#include <QCoreApplication>

void waitForCommand(const frmMain& w)
{
    while (w.shared().runInProgress())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
