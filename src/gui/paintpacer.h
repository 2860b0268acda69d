#pragma once
// Controls that change at every file of a long run would be painted at
// every yield, and painting them costs several times more than testing a
// file. While a pacer lives, such controls keep taking their new texts and
// selections but are painted only by paint(), which callers make when due()
// says the interval has passed, and once more when the pacer ends.
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <initializer_list>
#include <vector>

class PaintPacer {
public:
    // Often enough to look alive, rarely enough to cost nothing next to the files.
    static constexpr std::chrono::milliseconds kInterval{25};

    explicit PaintPacer(std::initializer_list<QWidget*> widgets);
    ~PaintPacer();
    PaintPacer(const PaintPacer&) = delete;
    PaintPacer& operator=(const PaintPacer&) = delete;

    bool due() const { return m_clock.elapsed() >= kInterval.count(); }
    void paint();

private:
    std::vector<QPointer<QWidget>> m_widgets;   // only those it turned off
    QElapsedTimer m_clock;
};
