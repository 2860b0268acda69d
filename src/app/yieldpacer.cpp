/*
 * Lets pending events run, counts the yield, and restarts the clock so the next interval is
 * measured from this point.
 */
#include "app/yieldpacer.h"

#include <QCoreApplication>

void YieldPacer::yield()
{
    QCoreApplication::processEvents();
    ++m_count;
    m_clock.start();
}
