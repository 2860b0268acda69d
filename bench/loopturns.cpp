/*
 * Measures how long the event loop went without turning. A zero-interval timer fires on each turn
 * and records the widest gap between firings; longestMs also counts the gap still open since the
 * last firing.
 */
#include "loopturns.h"

#include <algorithm>

LoopTurns::LoopTurns()
{
    m_clock.start();
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    });
    m_timer.start(0);
}

double LoopTurns::longestMs() const
{
    return double(std::max(m_longest, m_clock.nsecsElapsed() - m_last)) / 1e6;
}
