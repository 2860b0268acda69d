// The search pipeline alone, without the window, on a generated folder:
// the plain reads as floors, then the pipeline's numeric and all-keys
// searches, at several depths of reads in flight. With --cold the system's
// file cache is dropped before each measured run (root only on Linux).
#include "bench.h"
#include "generate.h"
#include "readfloor.h"

#include "platform/listing.h"
#include "search/pipeline.h"

#include <QFile>

#include <cstdio>
#include <functional>

namespace {

const int kDepths[] = {1, 2, 4, 8, 16, 32};

// The consumer as the window will be: each row freshened when it comes up.
int pipelineRun(const search::FileList& files, const search::FileTest& test, int reads)
{
    search::PipelineOptions options;
    options.reads = reads;
    search::Pipeline pipeline(files, test, options);
    int matches = 0;
    while (!pipeline.atEnd()) {
        if (std::optional<search::FileResult> r = pipeline.next(std::chrono::milliseconds(100))) {
            pipeline.freshen(*r);
            matches += r->matches;
        }
    }
    return matches;
}

// Warm: one run to fill the cache, then the best of three. Cold: the best
// of two, the cache dropped before each.
double timed(bool cold, const std::function<void()>& run)
{
    if (!cold) {
        run();
        return bestSeconds(3, run);
    }
    return coldSeconds(2, run);
}

}  // namespace

VELMORA_BENCH(pipeline)(const BenchOptions& options, Figures& figures)
{
    const QString folder = options.workFolder + QStringLiteral("/charfile");
    generateCharacterFolder(folder, options.files);
    const search::FileList files{folder, platform::listMatching(folder + QStringLiteral("\\*.chr"))};
    QStringList paths;
    for (int row = 0; row < files.size(); ++row)
        paths.append(files.path(row));
    if (options.cold && !dropFileCache()) {
        std::fprintf(stderr, "pipeline: --cold needs root on Linux\n");
        return;
    }
    const bool cold = options.cold;
    const QString prefix = cold ? QStringLiteral("cold_") : QString();
    const auto figure = [&](const QString& name, double value, const char* unit) {
        figures.push_back({prefix + name, value, QString::fromLatin1(unit)});
    };

    const search::FileTest numeric =
        search::fileTest(QStringLiteral("STATS"), {QStringLiteral("GLD")}, *search::parseCondition(">99000"));
    const search::FileTest allKeys = search::fileTest(QStringLiteral("STATS"), statsKeys(), *search::parseCondition(">99000"));

    const double floor = timed(cold, [&] { readAll(paths); });
    figure(QStringLiteral("floor_s"), floor, "s");
    for (int depth : kDepths) {
        figure(QStringLiteral("floor_parallel_%1_s").arg(depth), timed(cold, [&] { readAllParallel(paths, depth); }), "s");
        figure(QStringLiteral("pipeline_numeric_%1_s").arg(depth), timed(cold, [&] { pipelineRun(files, numeric, depth); }),
               "s");
    }

    const int depth = pipelineReads();
    const double floorParallel = timed(cold, [&] { readAllParallel(paths, depth); });
    int numericMatches = 0;
    const double pipelineNumeric = timed(cold, [&] { numericMatches = pipelineRun(files, numeric, depth); });
    int allKeysMatches = 0;
    const double pipelineAllKeys = timed(cold, [&] { allKeysMatches = pipelineRun(files, allKeys, depth); });
    figure(QStringLiteral("floor_parallel_s"), floorParallel, "s");
    figure(QStringLiteral("pipeline_numeric_s"), pipelineNumeric, "s");
    figure(QStringLiteral("pipeline_numeric_ratio"), pipelineNumeric / floorParallel, "x");
    figure(QStringLiteral("pipeline_allkeys_s"), pipelineAllKeys, "s");
    figure(QStringLiteral("pipeline_allkeys_ratio"), pipelineAllKeys / pipelineNumeric, "x");
    std::fprintf(stderr, "pipeline: %d files, depth %d, %d numeric and %d all-keys matches\n", int(paths.size()), depth,
                 numericMatches, allKeysMatches);
}
