/*
 * Hands the window its pending events, then restarts the clock that due() measures from.
 */
#include "yieldpacer.h"

#include <QCoreApplication>

void YieldPacer::yield()
{
    QCoreApplication::processEvents();
    // Started after the events are handled, so their time does not count toward the next interval.
    m_clock.start();
}
