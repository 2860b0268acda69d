/*
 * Measures the baseline cost of reading the files whole. readAll reads them one after another into
 * one reused buffer; readAllParallel has several threads claim files from a shared atomic counter.
 * coldSeconds times a run after dropping the file cache and keeps the fastest of its runs.
 */
#include "readfloor.h"

#include "bench.h"

#include "platform/readfile.h"
#include "search/pipeline.h"

#include <QFile>
#include <QProcess>

#include <atomic>
#include <thread>
#include <vector>

void readAll(const QStringList& paths)
{
    QByteArray bytes;
    for (const QString& path : paths)
        platform::readFile(path, bytes);
}

void readAllParallel(const QStringList& paths, int readsInFlight)
{
    // Each thread takes the next file not yet taken, as the pipeline's do.
    std::atomic<qsizetype> next{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < readsInFlight; ++i)
        readers.emplace_back([&] {
            QByteArray bytes;
            // Each fetch-and-increment claims one index, so no file is read twice; a thread stops
            // once its claimed index is past the end.
            for (qsizetype k = next++; k < paths.size(); k = next++)
                platform::readFile(paths[k], bytes);
        });
    for (std::thread& reader : readers)
        reader.join();
}

int pipelineReads()
{
    return search::PipelineOptions().reads;
}

bool dropFileCache()
{
    // Dirty pages are written back first, since only clean pages can be dropped.
    if (QProcess::execute(QStringLiteral("sync"), {}) != 0)
        return false;
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    // Writing "3" drops the page cache together with the dentry and inode caches.
    return drop.open(QIODevice::WriteOnly) && drop.write("3\n") == 2;
}

double coldSeconds(int runs, const std::function<void()>& run)
{
    // With zero runs, the result stays at this 1e100 sentinel.
    double best = 1e100;
    for (int i = 0; i < runs; ++i) {
        dropFileCache();
        Stopwatch watch;
        run();
        best = std::min(best, watch.seconds());
    }
    return best;
}
