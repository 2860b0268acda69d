#include "search/pipeline.h"

#include "platform/process.h"

#include <algorithm>
#include <utility>

namespace search {

namespace {

// Waking a thread costs more than reading and testing a small file from the
// cache: the consumer, once it has caught up with the workers, sleeps until
// a run of results is ready, and the workers, once they are as far ahead as
// they may be, until a run of rows is free.
constexpr int kBatch = 16;

}  // namespace

Pipeline::Pipeline(FileList files, FileTest test, PipelineOptions options)
    : m_files(std::move(files)), m_folder(m_files.folder), m_changes(m_files.folder), m_test(std::move(test)),
      m_options(options)
{
    const int ahead = std::max(1, m_options.filesAhead);
    m_slots.resize(size_t(ahead));
    m_batch = std::min(kBatch, ahead);
    m_refill = std::clamp(ahead / 2, 1, kBatch);
    const int workers = std::min({std::max(1, m_options.reads), ahead, rows()});
    m_chunk = std::clamp(ahead / (4 * std::max(1, workers)), 1, kClaim);
    m_cacheReads = std::clamp(int(std::thread::hardware_concurrency()), 1, std::max(1, workers));
    m_workers.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i)
        m_workers.emplace_back([this, i] { work(i); });
}

Pipeline::~Pipeline()
{
    stop();
    for (std::thread& worker : m_workers)
        worker.join();
}

void Pipeline::stop()
{
    {
        const std::lock_guard lock(m_lock);
        m_stopped = true;
    }
    m_roomAhead.notify_all();
    m_storageReads.notify_all();
    m_resultReady.notify_all();
}

bool Pipeline::mayClaim() const
{
    // Rows are claimed in order, so while nothing is held the next row
    // always may be: the byte bound never stalls the run.
    return m_claimed < rows() && m_claimed - m_taken < int(m_slots.size())
        && (m_heldBytes < m_options.bytesAhead || m_heldBytes == 0);
}

bool Pipeline::batchReady() const
{
    const int ready = m_frontier - m_taken;
    return ready >= m_batch || (ready > 0 && m_frontier == m_claimed) || m_frontier == rows();
}

void Pipeline::work(int worker)
{
    std::vector<FileResult> done;
    done.reserve(kClaim);
    std::unique_lock lock(m_lock);
    for (;;) {
        if (m_stopped || m_claimed == rows())
            return;
        if (!reading(worker)) {
            m_storageReads.wait(lock);
            continue;
        }
        if (!mayClaim()) {
            m_roomAhead.wait(lock);
            // A wake-up meant for a worker that reads goes on to another.
            if (!reading(worker))
                m_roomAhead.notify_one();
            continue;
        }
        const int first = m_claimed;
        m_claimed = std::min({rows(), first + m_chunk, m_taken + int(m_slots.size())});
        const int last = m_claimed;
        m_peakFiles = std::max(m_peakFiles, m_claimed - m_taken);
        // One take frees room for one row, but the byte bound may free more;
        // after the last row, the idle workers end.
        if (m_claimed == rows()) {
            m_roomAhead.notify_all();
            m_storageReads.notify_all();
        } else if (mayClaim())
            m_roomAhead.notify_one();
        lock.unlock();
        const qint64 blocksBefore = platform::process::threadStorageReads();
        for (int row = first; row < last && !m_stopped; ++row) {
            const quint64 moment = m_changes.now();
            done.push_back(readAndTest(row, m_folder, m_files.names.at(row), m_test));
            done.back().readMoment = moment;
        }
        const qint64 blocksAfter = platform::process::threadStorageReads();
        lock.lock();
        if (m_stopped)
            return;
        // Where the system does not tell, every file may come from storage.
        const bool fromStorage = blocksBefore < 0 || blocksAfter != blocksBefore;
        if (fromStorage && !m_fromStorage)
            m_storageReads.notify_all();
        m_fromStorage = fromStorage;
        for (FileResult& result : done) {
            m_heldBytes += result.heldBytes();
            const size_t slot = size_t(result.row) % m_slots.size();
            m_slots[slot] = std::move(result);
        }
        done.clear();
        m_peakBytes = std::max(m_peakBytes, m_heldBytes);
        if (first != m_frontier)
            continue;
        while (m_frontier < m_claimed && m_slots[size_t(m_frontier) % m_slots.size()])
            ++m_frontier;
        if (batchReady())
            m_resultReady.notify_one();
    }
}

std::optional<FileResult> Pipeline::next(std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_lock);
    const auto ended = [this] { return m_stopped || m_taken == rows(); };
    if (!ended() && m_frontier == m_taken && !m_resultReady.wait_for(lock, wait, [&] { return ended() || batchReady(); }))
        return std::nullopt;
    if (ended())
        return std::nullopt;
    std::optional<FileResult> result = std::exchange(m_slots[size_t(m_taken) % m_slots.size()], std::nullopt);
    ++m_taken;
    m_heldBytes -= result->heldBytes();
    const int room = int(m_slots.size()) - (m_claimed - m_taken);
    const bool wake = mayClaim() && room >= std::min(m_refill, rows() - m_claimed);
    lock.unlock();
    if (wake)
        m_roomAhead.notify_one();
    // Named here, on the consumer's thread (readAndTest).
    result->name = m_files.names.at(result->row);
    return result;
}

bool Pipeline::freshen(FileResult& result)
{
    // The notices tell of the folder's own entries: not of a save to the
    // file a link leads to, nor that what failed a read has passed.
    const bool look =
        result.linked || result.readFailed() || m_changes.mayHaveChanged(result.name, result.readMoment);
    return look && search::freshen(result, m_folder, m_test);
}

bool Pipeline::atEnd() const
{
    const std::lock_guard lock(m_lock);
    return m_stopped || m_taken == rows();
}

int Pipeline::peakFilesAhead() const
{
    const std::lock_guard lock(m_lock);
    return m_peakFiles;
}

qint64 Pipeline::peakBytesAhead() const
{
    const std::lock_guard lock(m_lock);
    return m_peakBytes;
}

}  // namespace search
