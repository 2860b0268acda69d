#include "platform/listing.h"
#include "platform/readfile.h"
#include "search/foldersearch.h"

#include "search/fileresult.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>

namespace search {

namespace {

// Names a worker lists and takes at once: one turn at the lock for these
// many files.
constexpr int kBatch = 64;
// How often the calling thread reports.
constexpr std::chrono::milliseconds kReportWait(100);

// What the workers share. There is no lister of its own: each worker lists
// the names it reads next, so no thread waits for another's hand-over, and
// the first reads start on the folder's first names.
struct Shared {
    explicit Shared(const QString& pattern) : names(pattern) {}

    std::mutex lock;
    std::condition_variable ended;   // for the calling thread
    platform::MatchingNames names;
    int listed = 0;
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

void work(Shared& shared, const platform::Folder& folder, const FileTest& test, bool keys, Findings& mine)
{
    QStringList batch;
    batch.reserve(kBatch);
    std::unique_lock lock(shared.lock);
    for (;;) {
        for (QString name; batch.size() < kBatch && !shared.allListed;) {
            if (shared.names.next(name))
                batch.append(std::move(name));
            else
                shared.allListed = true;
        }
        if (batch.isEmpty())
            break;
        shared.listed += int(batch.size());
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
        shared.done += int(batch.size());
        shared.matches += matches;
        batch.clear();
    }
    if (--shared.running == 0)
        shared.ended.notify_all();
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

    Shared shared(pattern);
    const int workers = std::max(1, options.reads);
    std::vector<Findings> findings(static_cast<size_t>(workers));
    std::vector<std::thread> threads;
    shared.running = workers;
    for (int i = 0; i < workers; ++i)
        threads.emplace_back(work, std::ref(shared), std::cref(folder), std::cref(test), options.keys,
                             std::ref(findings[size_t(i)]));

    const auto report = [&](std::unique_lock<std::mutex>& lock) {
        const FolderSearchProgress now{shared.listed, shared.allListed, shared.done, shared.matches};
        lock.unlock();
        progress(now);
        lock.lock();
    };
    std::unique_lock lock(shared.lock);
    while (!shared.ended.wait_for(lock, kReportWait, [&] { return shared.running == 0; }))
        report(lock);
    report(lock);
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
