#pragma once
// A loop on the window's thread that tests a file in a few microseconds
// hands the window its events at its first step and then every kInterval,
// not at every step: a yield costs about as much as testing a small file
// from the cache. The window answers a click within the interval, and the
// loop stops after the step it was on, as it would after every step.
#include <QElapsedTimer>

#include <chrono>

class YieldPacer {
public:
    static constexpr std::chrono::milliseconds kInterval{2};

    bool due() const { return !m_clock.isValid() || m_clock.elapsed() >= kInterval.count(); }
    // Hands the window its events.
    void yield();

private:
    QElapsedTimer m_clock;   // since the last yield; none before the first
};
