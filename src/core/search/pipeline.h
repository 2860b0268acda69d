#pragma once
// The content search's reads and tests on worker threads, handed to one
// consumer in row order. The workers only read and test: every write and
// deletion, and every look at what a user changes during a run, belongs to
// the consumer, which calls freshen() on each result it takes.
#include "platform/folderchanges.h"
#include "platform/readfile.h"
#include "search/fileresult.h"
#include "search/filelist.h"
#include "search/filetest.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace search {

struct PipelineOptions {
    // Worker threads, each with one read in flight. Eight: from a cold cache
    // reads in flight pay up to about eight (20,000 files on a virtual disk:
    // one read 1.0 s, 4 reads 0.32 s, 8 reads 0.27 s, 32 reads 0.21 s), while
    // from a warm cache threads beyond the cores only cost turns at the lock
    // (2 cores: 0.08 s at 2 to 4 reads, 0.10 s at 8, 0.11 s at 32). So only
    // as many as the cores read while the files come from the cache; the
    // others join in while they come from storage.
    int reads = 8;
    // Rows read, or being read, ahead of the consumer: at most this many.
    int filesAhead = 512;
    // Bytes held in results not yet taken. Sizes are known only once read,
    // so up to `reads` claims of files more may be held; a file larger than
    // this is still read, alone.
    qint64 bytesAhead = qint64(64) << 20;
};

class Pipeline {
public:
    // The most rows a worker claims at once: fewer turns at the lock and
    // fewer wake-ups (a million small files from the cache, 8 reads in
    // flight: 6.1 s with claims of 4, 4.9 s with claims of 32).
    static constexpr int kClaim = 32;

    // The test is the run's, as taken at its start.
    Pipeline(FileList files, FileTest test, PipelineOptions options = {});
    // Stops and waits for the workers: no read outlives the pipeline.
    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // The next row's result, waiting for it at most `wait`. Nothing when it
    // is not there yet, and nothing ever again once atEnd(). One consumer
    // thread only.
    std::optional<FileResult> next(std::chrono::milliseconds wait);
    // Every row taken, or stopped.
    bool atEnd() const;

    // When a taken result's row comes up, on the consumer's thread: a file
    // the folder's change notices say may no longer be the one read, and one
    // reached through a link, is looked at, and read and tested again if it
    // is not; a failed read is made again (search::freshen). True when it
    // was read again.
    bool freshen(FileResult& result);

    // The workers end after the read each is making; from any thread.
    void stop();

    int rows() const { return m_files.size(); }
    const FileTest& test() const { return m_test; }

    // The most rows ever read or being read ahead of the consumer, and the
    // most bytes ever held in results it had not taken.
    int peakFilesAhead() const;
    qint64 peakBytesAhead() const;

private:
    void work(int worker);
    // Under the lock: a worker may start on the row after the last claimed.
    bool mayClaim() const;
    // Under the lock: this worker reads now, or waits until files come from storage.
    bool reading(int worker) const { return worker < m_cacheReads || m_fromStorage; }
    // Under the lock: enough results are ready in row order to wake the consumer.
    bool batchReady() const;

    const FileList m_files;
    const platform::Folder m_folder;
    platform::FolderChanges m_changes;   // watched from before the first read
    const FileTest m_test;
    const PipelineOptions m_options;
    int m_cacheReads = 1;   // the workers that read while the cache answers

    mutable std::mutex m_lock;
    std::condition_variable m_resultReady;   // for the consumer
    std::condition_variable m_roomAhead;     // for the workers that read
    std::condition_variable m_storageReads;  // for the others, while the cache answers
    std::atomic<bool> m_stopped = false;   // also read between the files of a claim
    int m_claimed = 0;    // rows a worker has started on
    int m_taken = 0;      // rows the consumer has taken
    int m_frontier = 0;   // the first row whose result is not ready
    int m_batch = 1;
    int m_refill = 1;
    int m_chunk = 1;
    bool m_fromStorage = false;   // the last claim read blocks from storage
    qint64 m_heldBytes = 0;
    // Results by row modulo filesAhead: rows in flight never share a slot.
    std::vector<std::optional<FileResult>> m_slots;
    int m_peakFiles = 0;
    qint64 m_peakBytes = 0;

    std::vector<std::thread> m_workers;   // last: started once all above is ready
};

}  // namespace search
