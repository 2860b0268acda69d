// A long loop yields at its first step, then once the interval has passed.
#include "yieldpacer.h"

#include <QTimer>
#include <QtTest>

#include <thread>

namespace {

// Right after a yield the next is not due, when "right after" is sure to be
// within the interval on a busy machine.
void notDueRightAfter(const YieldPacer& pacer)
{
    QElapsedTimer since;
    since.start();
    const bool due = pacer.due();
    if (since.elapsed() < YieldPacer::kInterval.count() / 2)
        QVERIFY(!due);
}

}  // namespace

class TestYieldPacer : public QObject {
    Q_OBJECT
private slots:
    void yieldsFirstThenByInterval()
    {
        YieldPacer pacer;
        QVERIFY(pacer.due());
        bool handled = false;
        QTimer::singleShot(0, [&] { handled = true; });
        pacer.yield();
        QVERIFY(handled);   // the window's events were handed over
        notDueRightAfter(pacer);
        std::this_thread::sleep_for(YieldPacer::kInterval + std::chrono::milliseconds(1));
        QVERIFY(pacer.due());
        pacer.yield();
        notDueRightAfter(pacer);
    }
};

QTEST_MAIN(TestYieldPacer)
#include "test_yieldpacer.moc"
