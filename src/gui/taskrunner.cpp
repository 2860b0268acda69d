#include "taskrunner.h"

#include <QThread>

#include <utility>

TaskRunner::TaskRunner(QObject* parent) : QObject(parent) {}

TaskRunner::~TaskRunner()
{
    abandon();
}

bool TaskRunner::start(std::function<void()> work, std::function<void()> done, std::function<void()> stop)
{
    if (m_thread)
        return false;
    m_done = std::move(done);
    m_stop = std::move(stop);
    m_thread.reset(QThread::create(std::move(work)));
    // Queued: `done` runs on this object's thread once the worker is over.
    // A job abandoned may still have its end queued: only this job's counts.
    connect(m_thread.get(), &QThread::finished, this, [this, job = ++m_jobs] {
        if (job == m_jobs)
            ended();
    }, Qt::QueuedConnection);
    m_thread->start();
    return true;
}

void TaskRunner::stop()
{
    if (!m_thread)
        return;
    // The job's own stop first: what looks for the interruption finds it asked.
    if (m_stop)
        m_stop();
    m_thread->requestInterruption();
}

void TaskRunner::abandon()
{
    if (!m_thread)
        return;
    stop();
    m_thread->wait();
    m_thread.reset();
    m_done = {};
    m_stop = {};
}

void TaskRunner::ended()
{
    if (!m_thread)   // abandoned
        return;
    m_thread->wait();
    m_thread.reset();
    m_stop = {};
    // `done` may start the next job.
    if (const std::function<void()> done = std::exchange(m_done, {}))
        done();
    emit finished();
}
