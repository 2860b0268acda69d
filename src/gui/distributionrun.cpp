#include "distributionrun.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <utility>

namespace {

// How often the worker tells how far it has come.
constexpr qint64 kProgressEveryMs = 50;

}  // namespace

DistributionRun::DistributionRun(QObject* parent) : QObject(parent) {}

DistributionRun::~DistributionRun()
{
    for (const Going& going : m_going)
        going.stop->store(true);
    for (const Going& going : m_going) {
        going.thread->wait();
        delete going.thread;
    }
}

void DistributionRun::told(int run, const std::function<void()>& what)
{
    QMetaObject::invokeMethod(this, [this, run, what] {
        if (run == m_run)
            what();
    }, Qt::QueuedConnection);
}

void DistributionRun::start(search::FileList files, search::FileTest test, search::SummaryOptions options)
{
    stop();
    const int run = ++m_run;
    auto stopFlag = std::make_shared<std::atomic<bool>>(false);
    QThread* thread = QThread::create([this, run, stopFlag, files = std::move(files), test = std::move(test), options] {
        QElapsedTimer since;
        since.start();
        const int total = files.size();
        const auto progress = [&](int done, int counted) {
            if (since.elapsed() < kProgressEveryMs)
                return;
            since.restart();
            told(run, [this, done, total, counted] {
                if (onProgress)
                    onProgress({done, total, counted});
            });
        };
        search::KeySummary summary = search::summarize(files, test, options, *stopFlag, progress);
        told(run, [this, summary = std::move(summary), total] {
            m_running = false;
            if (onProgress)
                onProgress({summary.done, total, summary.counted});
            if (onFinished)
                onFinished(summary);
        });
    });
    // An ended thread is let go on this object's thread.
    connect(thread, &QThread::finished, this, [this, thread] {
        const auto at = std::find_if(m_going.begin(), m_going.end(), [thread](const Going& g) { return g.thread == thread; });
        if (at != m_going.end()) {
            m_going.erase(at);
            thread->deleteLater();
        }
    });
    m_going.push_back({thread, stopFlag});
    m_running = true;
    thread->start();
}

void DistributionRun::stop()
{
    if (!m_going.empty())
        m_going.back().stop->store(true);
}
