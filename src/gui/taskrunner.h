#pragma once
// Every long job of the window (the runs, the finds by name, the file list
// read again, a save that waits out the server's, a restore) runs here, on
// a worker thread, so that the window paints and answers while it goes.
// One job at a time: the window's command guard allows no second. What the
// job found is shown by `done`, on the window's thread, once it is over.
#include <QObject>

#include <functional>
#include <memory>

class QThread;

class TaskRunner : public QObject {
    Q_OBJECT
public:
    explicit TaskRunner(QObject* parent = nullptr);
    // Waits for a job still going; its `done` is not called.
    ~TaskRunner() override;
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    // `work` on a worker, then `done` here. `stop`, when given, is how the
    // job is asked to end early, from this thread (a run's thread-safe
    // stop); the worker's interruption request is made as well, which a
    // save waiting out a quiet period looks for. False while a job goes.
    bool start(std::function<void()> work, std::function<void()> done, std::function<void()> stop = {});
    bool busy() const { return m_thread != nullptr; }
    // Asks the job under way to end early; nothing when none goes.
    void stop();
    // Asks the job to end and waits for it; its `done` is not called.
    void abandon();

signals:
    // A job's `done` has been called.
    void finished();

private:
    void ended();

    std::unique_ptr<QThread> m_thread;
    std::function<void()> m_done;
    std::function<void()> m_stop;
    quint64 m_jobs = 0;   // jobs started
};
