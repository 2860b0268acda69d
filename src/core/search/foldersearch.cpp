#include "platform/listing.h"
#include "platform/readfile.h"
#include "search/foldersearch.h"

#include "search/fileresult.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>

namespace search {

namespace {

// Names a worker takes at once: one turn at the lock and one wake-up for
// these many files (100,000 small files from the cache, 8 reads, 2 cores:
// 0.33 to 0.36 s with batches of 128, 0.36 to 0.56 s with batches of 32).
constexpr int kBatch = 128;
// Batches listed and not yet taken: bounds the names held while the reads
// lag behind the listing, as from a cold disk.
constexpr size_t kQueued = 64;
// How often the calling thread reports, in files listed and in time.
constexpr int kReportEvery = 4096;
constexpr std::chrono::milliseconds kReportWait(100);

// What the lister and the workers share.
struct Queue {
    std::mutex lock;
    std::condition_variable filled;    // for the workers
    std::condition_variable drained;   // for the lister, and for the end
    std::deque<QStringList> batches;
    bool allListed = false;
    int running = 0;   // workers not yet ended
    int done = 0;
    int matches = 0;
};

// Each worker's own findings, joined once all have ended.
struct Findings {
    std::vector<FolderMatch> matched;
    QStringList unreadable;
};

void work(Queue& queue, const platform::Folder& folder, const FileTest& test, bool keys, Findings& mine)
{
    std::unique_lock lock(queue.lock);
    for (;;) {
        queue.filled.wait(lock, [&] { return !queue.batches.empty() || queue.allListed; });
        if (queue.batches.empty())
            break;
        QStringList batch = std::move(queue.batches.front());
        queue.batches.pop_front();
        if (queue.batches.size() + 1 == kQueued)
            queue.drained.notify_all();
        lock.unlock();
        int matches = 0;
        for (QString& name : batch) {
            FileResult result = readAndTest(0, folder, name, test);
            if (result.readFailed()) {
                result.name = name;
                freshen(result, folder, test);
            }
            if (result.readFailed()) {
                mine.unreadable.append(std::move(name));
            } else if (result.exists && result.matches > 0) {
                matches += result.matches;
                mine.matched.push_back({std::move(name), result.matches,
                                        keys ? matchedKeys(result.text, test) : std::vector<KeyMatch>()});
            }
        }
        lock.lock();
        queue.done += int(batch.size());
        queue.matches += matches;
    }
    --queue.running;
    queue.drained.notify_all();
}

// `items` put in the order of their names, as listMatching lists them.
template <typename List, typename Name>
void sortByName(List& items, Name name)
{
    QStringList names;
    names.reserve(qsizetype(items.size()));
    for (const auto& item : items)
        names.append(name(item));
    List sorted;
    sorted.reserve(items.size());
    for (const qsizetype at : platform::nameOrder(names))
        sorted.push_back(std::move(items[at]));
    items = std::move(sorted);
}

}  // namespace

FolderSearchResult searchFolder(const QString& folderPath, const QString& pattern, const FileTest& test,
                                FolderSearchOptions options,
                                const std::function<void(const FolderSearchProgress&)>& progress)
{
    const platform::Folder folder(folderPath);

    Queue queue;
    const int workers = std::max(1, options.reads);
    std::vector<Findings> findings(static_cast<size_t>(workers));
    std::vector<std::thread> threads;
    queue.running = workers;
    for (int i = 0; i < workers; ++i)
        threads.emplace_back(work, std::ref(queue), std::cref(folder), std::cref(test), options.keys,
                             std::ref(findings[size_t(i)]));

    const auto report = [&](std::unique_lock<std::mutex>& lock, int listed) {
        const FolderSearchProgress now{listed, queue.allListed, queue.done, queue.matches};
        lock.unlock();
        progress(now);
        lock.lock();
    };
    int listed = 0;
    QStringList batch;
    const auto hand = [&] {
        std::unique_lock lock(queue.lock);
        queue.drained.wait(lock, [&] { return queue.batches.size() < kQueued; });
        queue.batches.push_back(std::exchange(batch, QStringList()));
        queue.filled.notify_one();
        if (listed % kReportEvery == 0)
            report(lock, listed);
    };
    platform::forEachMatching(pattern, [&](QString&& name) {
        batch.append(std::move(name));
        ++listed;
        if (batch.size() == kBatch)
            hand();
    });
    std::unique_lock lock(queue.lock);
    if (!batch.isEmpty())
        queue.batches.push_back(std::move(batch));
    queue.allListed = true;
    queue.filled.notify_all();
    while (!queue.drained.wait_for(lock, kReportWait, [&] { return queue.running == 0; }))
        report(lock, listed);
    report(lock, listed);
    lock.unlock();
    for (std::thread& thread : threads)
        thread.join();

    FolderSearchResult result;
    for (Findings& mine : findings) {
        std::move(mine.matched.begin(), mine.matched.end(), std::back_inserter(result.matched));
        result.unreadable += mine.unreadable;
    }
    sortByName(result.matched, [](const FolderMatch& match) { return match.name; });
    sortByName(result.unreadable, [](const QString& name) { return name; });
    return result;
}

}  // namespace search
