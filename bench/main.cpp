// velmora_bench [--files N] [--only NAME] [--json] [--cold] [--work FOLDER]
// (velmora_bench --simulate-server FOLDER, velmora_bench --server-saver
// ARGUMENTS, the arguments of serversaver::run, velmora_bench --save-share
// FOLDER EVERY and velmora_bench --hold-key APPFOLDER are second processes
// of benchmarks.)
// Prints one figure a line as "name value unit", or one JSON object.
#include "bench.h"
#include "serversaver.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// A function-local static is constructed on first use, so registrations made from other files'
// static initializers find the list ready.
std::vector<std::pair<QString, BenchFunction>>& benches()
{
    static std::vector<std::pair<QString, BenchFunction>> list;
    return list;
}

// A figure of a /proc status file given in kB, in MB.
double statusMb(const QString& statusFile, const QByteArray& field)
{
    QFile status(statusFile);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

}  // namespace

double peakRssMb(const QString& statusFile)
{
    return statusMb(statusFile, "VmHWM:");
}

double residentMb(const QString& statusFile)
{
    return statusMb(statusFile, "VmRSS:");
}

int registerBench(const char* name, BenchFunction function)
{
    benches().emplace_back(QString::fromLatin1(name), function);
    // The new number of registered benches.
    return int(benches().size());
}

int simulateServer(const QString& folder);   // bench_liveserver.cpp
int saveShare(const QString& folder, int every);   // bench_columns.cpp
int holdKey(const QString& appFolder);             // bench_columns.cpp

int main(int argc, char* argv[])
{
    // Second-process modes are checked before any GUI application exists and run on a
    // QCoreApplication.
    if (argc == 3 && QByteArray(argv[1]) == "--simulate-server") {
        QCoreApplication app(argc, argv);
        return simulateServer(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 4 && QByteArray(argv[1]) == "--save-share") {
        QCoreApplication app(argc, argv);
        // A missing or non-numeric interval reads as 0 and is raised to 1.
        return saveShare(QString::fromLocal8Bit(argv[2]), std::max(1, QByteArray(argv[3]).toInt()));
    }
    if (argc > 1 && QByteArray(argv[1]) == "--server-saver") {
        QCoreApplication app(argc, argv);
        // Everything after the first two words goes to serversaver::run.
        return serversaver::run(app.arguments().mid(2));
    }
    // Without a display, the offscreen platform lets QApplication start headless; an explicit
    // platform choice is kept.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Holding the key needs the full QApplication, so this check comes after it is created.
    if (argc == 3 && QByteArray(argv[1]) == "--hold-key")
        return holdKey(QString::fromLocal8Bit(argv[2]));

    BenchOptions options;
    QString only;
    bool json = false;
    QString kept;   // a folder kept between runs: a million files are written once
    const QStringList args = app.arguments();
    // Unknown words are ignored, as is a valued option with nothing after it; a non-numeric
    // --files reads as 0.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--files") && i + 1 < args.size())
            options.files = args[++i].toInt();
        else if (args[i] == QLatin1String("--only") && i + 1 < args.size())
            only = args[++i];
        else if (args[i] == QLatin1String("--json"))
            json = true;
        else if (args[i] == QLatin1String("--cold"))
            options.cold = true;
        else if (args[i] == QLatin1String("--work") && i + 1 < args.size())
            kept = args[++i];
    }

    Figures figures;
    // Benches run in registration order; --only keeps the one whose name matches exactly.
    for (const auto& [name, function] : benches()) {
        if (!only.isEmpty() && name != only)
            continue;
        // A fresh temporary folder for each bench, removed when the iteration ends; it is created
        // even when a kept folder is used.
        QTemporaryDir work;
        options.workFolder = kept.isEmpty() ? work.path()
                                            : QStringLiteral("%1/%2-%3").arg(kept, name).arg(options.files);
        std::fprintf(stderr, "running %s ...\n", qPrintable(name));
        function(options, figures);
    }
    // Added last, so it covers every bench that ran in this process.
    figures.push_back({QStringLiteral("peak_rss_mb"), peakRssMb(QStringLiteral("/proc/self/status")), QStringLiteral("MB")});

    if (json) {
        QJsonObject object;
        // Keys are figure names: a repeated name keeps the last value, and units are dropped.
        for (const Figure& f : figures)
            object.insert(f.name, f.value);
        std::printf("%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    } else {
        for (const Figure& f : figures)
            std::printf("%s %.6g %s\n", qPrintable(f.name), f.value, qPrintable(f.unit));
    }
    return 0;
}
