#include "commandend.h"

#include "frmMain.h"

#include <QCoreApplication>

void waitForCommand(const frmMain& w)
{
    while (w.runInProgress())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
