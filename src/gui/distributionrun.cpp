/*
 * Runs a key summary over a file list on the shared task runner. The window's command lock is held
 * inside the job, so it is released when the job ends. A start while a job runs stores the request
 * and stops the current job; when that job ends, the stored request starts instead of being
 * reported. Worker progress is throttled and posted to this object's thread, and reports from a
 * job no longer current are dropped.
 */
#include "distributionrun.h"

#include "commandrun.h"
#include "taskrunner.h"
#include "windowshared.h"

#include <QElapsedTimer>

#include <atomic>
#include <utility>

namespace {

// How often the worker tells how far it has come.
constexpr qint64 kProgressEveryMs = 50;

}  // namespace

struct DistributionRun::Job {
    explicit Job(WindowShared& shared) { command.emplace(shared); }
    // The optional lets ended release the lock before starting the next job.
    std::optional<CommandRun> command;   // ended with the job, before another may start
    std::atomic<bool> stop{false};
    int total = 0;
    search::KeySummary summary;
};

DistributionRun::DistributionRun(WindowShared& shared, QObject* parent) : QObject(parent), m_shared(shared) {}

DistributionRun::~DistributionRun()
{
    if (m_job)
        m_shared.tasks().abandon();
}

bool DistributionRun::start(search::FileList files, search::FileTest test, search::SummaryOptions options)
{
    if (m_job) {
        // Only the latest pending request is kept; an earlier one is replaced.
        m_next = Asked{std::move(files), std::move(test), options};
        stop();
        return true;
    }
    auto job = std::make_shared<Job>(m_shared);
    // If the lock was refused, the job is dropped and nothing starts.
    if (!job->command->started())
        return false;
    job->total = files.size();
    const auto work = [this, job, files = std::move(files), test = std::move(test), options] {
        QElapsedTimer since;
        since.start();
        const auto progress = [&](int done, int counted) {
            // A report goes out only once 50 ms have passed since the last one. With calls at 10,
            // 30 and 55 ms, only the one at 55 is posted, and the timer restarts.
            if (since.elapsed() < kProgressEveryMs)
                return;
            since.restart();
            QMetaObject::invokeMethod(this, [this, job, done, counted] {
                // The comparison drops reports from a job that has ended or been replaced. The
                // captured job keeps its total readable.
                if (job == m_job && onProgress)
                    onProgress({done, job->total, counted});
            }, Qt::QueuedConnection);
        };
        job->summary = search::summarize(files, test, options, job->stop, progress);
    };
    // The stop callback sets the flag summarize checks. On failure the job, and with it the lock,
    // goes when this function returns.
    if (!m_shared.tasks().start(work, [this, job] { ended(*job); }, [job] { job->stop.store(true); }))
        return false;
    m_job = std::move(job);
    return true;
}

void DistributionRun::ended(Job& job)
{
    m_job.reset();
    // Both are cleared first, because a new CommandRun would be refused while this lock is held.
    job.command.reset();
    if (m_next) {   // asked for again meanwhile: what this one found is not told
        Asked next = *std::exchange(m_next, std::nullopt);
        start(std::move(next.files), std::move(next.test), next.options);
        return;
    }
    // The closing progress uses the summary's own counts, so it matches what onFinished gets.
    if (onProgress)
        onProgress({job.summary.done, job.total, job.summary.counted});
    if (onFinished)
        onFinished(job.summary);
}

void DistributionRun::stop()
{
    if (m_job)
        m_shared.tasks().stop();
}
