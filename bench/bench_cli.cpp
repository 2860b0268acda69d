// velmora-cli run as a process on the generated folder, as a scheduled job
// runs it: its search against the parallel read floor of the same files,
// the all-keys search against the single-key one, the listing, and the
// search's peak memory; and resumen against the search.
#include "bench.h"
#include "generate.h"
#include "readfloor.h"

#include "platform/fsys.h"
#include "platform/listing.h"
#include "settings/appsettings.h"

#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace {

const QString kProgram = QStringLiteral(VELMORA_CLI_PROGRAM);

// Its results are thrown away: what is measured is the program, not a reader.
void runCli(const QStringList& arguments)
{
    QProcess cli;
    cli.setStandardOutputFile(QProcess::nullDevice());
    cli.start(kProgram, arguments);
    if (!cli.waitForFinished(-1) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() == 2)
        std::fprintf(stderr, "cli: %s failed\n", qPrintable(arguments.join(QLatin1Char(' '))));
}

// The program's own peak memory, looked at while it runs: a child's
// maxrss as the system keeps it for a parent includes the parent's memory
// at the fork, before the program was loaded.
double peakRssMbOf(const QStringList& arguments)
{
    QProcess cli;
    cli.setStandardOutputFile(QProcess::nullDevice());
    cli.start(kProgram, arguments);
    if (!cli.waitForStarted(-1))
        return -1;
    const QString status = QStringLiteral("/proc/%1/status").arg(cli.processId());
    double peak = -1;
    while (!cli.waitForFinished(5))
        peak = std::max(peak, peakRssMb(status));
    return peak;
}

qsizetype resultLines(const QStringList& arguments)
{
    QProcess cli;
    cli.start(kProgram, arguments);
    cli.waitForFinished(-1);
    return cli.readAllStandardOutput().count('\n');
}

}  // namespace

VELMORA_BENCH(cli)(const BenchOptions& options, Figures& figures)
{
    generateAppFolder(options.workFolder, options.files);
    const settings::AppSettings settings = settings::loadAppSettings(options.workFolder).settings;
    QStringList paths;
    for (const QString& name : platform::listMatching(settings.characterPattern()))
        paths.append(platform::filePath(settings.chrPath, name));
    const QStringList folder{QStringLiteral("--carpeta"), options.workFolder};
    const QStringList search = QStringList{QStringLiteral("buscar"), QStringLiteral("STATS"), QStringLiteral("GLD"),
                                           QStringLiteral(">99000")} + folder;
    const QStringList allKeys = QStringList{QStringLiteral("buscar"), QStringLiteral("--todas"), QStringLiteral("STATS"),
                                            QStringLiteral(">99000")} + folder;
    const QStringList listing = QStringList{QStringLiteral("listar")} + folder;

    if (options.cold) {
        if (!dropFileCache()) {
            std::fprintf(stderr, "cli: --cold needs root on Linux\n");
            return;
        }
        const double floor = coldSeconds(2, [&] { readAllParallel(paths, pipelineReads()); });
        const double cold = coldSeconds(2, [&] { runCli(search); });
        figures.push_back({QStringLiteral("cold_cli_floor_parallel_s"), floor, QStringLiteral("s")});
        figures.push_back({QStringLiteral("cold_cli_search_s"), cold, QStringLiteral("s")});
        figures.push_back({QStringLiteral("cold_cli_search_ratio"), cold / floor, QStringLiteral("x")});
        return;
    }

    const double floor = bestSeconds(3, [&] { readAllParallel(paths, pipelineReads()); });
    const double single = bestSeconds(3, [&] { runCli(search); });
    const double peakMb = peakRssMbOf(search);
    const double all = bestSeconds(3, [&] { runCli(allKeys); });
    const double list = bestSeconds(3, [&] { runCli(listing); });
    figures.push_back({QStringLiteral("cli_floor_parallel_s"), floor, QStringLiteral("s")});
    figures.push_back({QStringLiteral("cli_search_s"), single, QStringLiteral("s")});
    figures.push_back({QStringLiteral("cli_search_ratio"), single / floor, QStringLiteral("x")});
    figures.push_back({QStringLiteral("cli_allkeys_ratio"), all / single, QStringLiteral("x")});
    figures.push_back({QStringLiteral("cli_list_s"), list, QStringLiteral("s")});
    figures.push_back({QStringLiteral("cli_peak_rss_mb"), peakMb, QStringLiteral("MB")});
    std::fprintf(stderr, "cli: %d files, %lld matches, %lld all-keys matches, %lld listed\n", int(paths.size()),
                 qlonglong(resultLines(search)), qlonglong(resultLines(allKeys)), qlonglong(resultLines(listing)));
}

// resumen against buscar on the same key, and its peak memory: run with
// --files 1000000 for the million-file figure.
VELMORA_BENCH(cli_summary)(const BenchOptions& options, Figures& figures)
{
    generateAppFolder(options.workFolder, options.files);
    const QStringList folder{QStringLiteral("--carpeta"), options.workFolder};
    const QStringList search = QStringList{QStringLiteral("buscar"), QStringLiteral("STATS"), QStringLiteral("GLD"),
                                           QStringLiteral(">99000")} + folder;
    const QStringList summary = QStringList{QStringLiteral("resumen"), QStringLiteral("STATS"), QStringLiteral("GLD")} + folder;
    const double searched = bestSeconds(3, [&] { runCli(search); });
    const double summarized = bestSeconds(3, [&] { runCli(summary); });
    figures.push_back({QStringLiteral("cli_summary_files"), double(options.files), QStringLiteral("files")});
    figures.push_back({QStringLiteral("cli_summary_s"), summarized, QStringLiteral("s")});
    figures.push_back({QStringLiteral("cli_summary_ratio"), summarized / searched, QStringLiteral("x")});
    figures.push_back({QStringLiteral("cli_summary_peak_rss_mb"), peakRssMbOf(summary), QStringLiteral("MB")});
    figures.push_back({QStringLiteral("cli_search_peak_rss_mb"), peakRssMbOf(search), QStringLiteral("MB")});
}
