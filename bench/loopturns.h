#pragma once
// The longest time between two turns of the event loop while it lives: how
// long the window could not have answered or painted.
#include <QElapsedTimer>
#include <QTimer>

class LoopTurns {
public:
    LoopTurns();
    double longestMs() const;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
