// The window's one runner of long jobs: a job's work on a worker, its end
// on the runner's thread, one job at a time, and how a job is stopped or
// abandoned.
#include "taskrunner.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

class TestTaskRunner : public QObject {
    Q_OBJECT
private slots:
    void workOnAWorkerEndHere();
    void oneJobAtATime();
    void stopReachesTheJob();
    void abandonWaitsAndTellsNothing();
    void anAbandonedJobsEndIsNotTheNext();
};

void TestTaskRunner::workOnAWorkerEndHere()
{
    TaskRunner runner;
    QSignalSpy finished(&runner, &TaskRunner::finished);
    QThread* worker = nullptr;
    QThread* ending = nullptr;
    QVERIFY(runner.start([&] { worker = QThread::currentThread(); }, [&] { ending = QThread::currentThread(); }));
    QVERIFY(runner.busy());
    QVERIFY(finished.wait(10000));
    QVERIFY(worker != nullptr && worker != QThread::currentThread());
    QCOMPARE(ending, QThread::currentThread());
    QVERIFY(!runner.busy());
}

void TestTaskRunner::oneJobAtATime()
{
    TaskRunner runner;
    std::atomic<bool> release = false;
    int ended = 0;
    QVERIFY(runner.start([&] { while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1)); },
                         [&] { ++ended; }));
    bool secondRan = false;
    QVERIFY(!runner.start([&] { secondRan = true; }, [&] { secondRan = true; }));
    release = true;
    QTRY_COMPARE(ended, 1);
    QVERIFY(!secondRan);
    // Free again once the first has ended.
    QVERIFY(runner.start([] {}, [&] { ++ended; }));
    QTRY_COMPARE(ended, 2);
}

// Stop asks the job's own stop and the worker's interruption; the job's
// end is still told.
void TestTaskRunner::stopReachesTheJob()
{
    TaskRunner runner;
    std::atomic<bool> stopped = false;
    bool interrupted = false;
    bool ended = false;
    QVERIFY(runner.start(
        [&] {
            while (!stopped || !QThread::currentThread()->isInterruptionRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            interrupted = true;
        },
        [&] { ended = true; }, [&] { stopped = true; }));
    runner.stop();
    QTRY_VERIFY(ended);
    QVERIFY(interrupted);
    runner.stop();   // none goes: nothing
}

void TestTaskRunner::abandonWaitsAndTellsNothing()
{
    bool worked = false;
    bool ended = false;
    {
        TaskRunner runner;
        QVERIFY(runner.start(
            [&] {
                while (!QThread::currentThread()->isInterruptionRequested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                worked = true;
            },
            [&] { ended = true; }));
    }   // the runner goes: the job is asked to end and waited for
    QVERIFY(worked);
    QCoreApplication::processEvents();
    QVERIFY(!ended);
}

// The end of a job abandoned may still be queued when the next starts: it
// must not end the next in its place.
void TestTaskRunner::anAbandonedJobsEndIsNotTheNext()
{
    TaskRunner runner;
    bool firstEnded = false;
    QVERIFY(runner.start([] {}, [&] { firstEnded = true; }));
    QThread::msleep(50);   // the first worker is over, its end queued
    runner.abandon();
    std::atomic<bool> release = false;
    bool secondEnded = false;
    QVERIFY(runner.start([&] { while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1)); },
                         [&] { secondEnded = true; }));
    QCoreApplication::processEvents();   // the first job's queued end
    QVERIFY(runner.busy());
    QVERIFY(!secondEnded);
    release = true;
    QTRY_VERIFY(secondEnded);
    QVERIFY(!firstEnded);
}

QTEST_MAIN(TestTaskRunner)
#include "test_taskrunner.moc"
