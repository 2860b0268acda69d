// Start-up against a bare listing of the same character folder, and one
// GetVar against a plain read of the file it looks in.
#include "bench.h"
#include "generate.h"
#include "windowcontrols.h"

#include "frmMain.h"
#include "profile/profilevalues.h"

#include <QDir>
#include <QFile>
#include <QLabel>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

namespace {

QString characterPath(const QString& appFolder, int index)
{
    return appFolder + QStringLiteral("/charfile/Char%1.chr").arg(index, 6, 10, QLatin1Char('0'));
}

double bareListing(const QString& folder)
{
    const Stopwatch watch;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(QFile::encodeName(folder).toStdString()))
        names.push_back(entry.path().filename().string());
    const double seconds = watch.seconds();
    if (names.empty())
        std::fprintf(stderr, "listing found no files\n");
    return seconds;
}

double timeStartup(const QString& appFolder)
{
    const QString before = QDir::currentPath();
    const Stopwatch watch;
    frmMain w(appFolder);
    const bool ok = w.Form_Load();
    const double seconds = watch.seconds();
    if (!ok || controls(w).lblStatus->text() != QStringLiteral("Inicialización terminada ... Esperando laburo..."))
        std::fprintf(stderr, "start-up did not finish\n");
    QDir::setCurrent(before);
    return seconds;
}

// Seconds for `repeats` plain reads or GetVar calls, walking over the files.
double readsOf(const QString& appFolder, int files, int repeats, bool viaGetVar)
{
    const QString section = QStringLiteral("MUERTES");
    const QString key = QStringLiteral("CrimMuertes");   // the middle line of a file
    qsizetype sink = 0;
    const Stopwatch watch;
    for (int i = 0; i < repeats; ++i) {
        const QString path = characterPath(appFolder, 1 + i % files);
        if (viaGetVar) {
            sink += profile::GetVar(path, section, key).size();
        } else {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                sink += file.readAll().size();
        }
    }
    const double seconds = watch.seconds();
    if (sink == 0)
        std::fprintf(stderr, "reads found nothing\n");
    return seconds;
}

}  // namespace

VELMORA_BENCH(startup)(const BenchOptions& o, Figures& f)
{
    const QString appFolder = o.workFolder + QStringLiteral("/app");
    generateAppFolder(appFolder, o.files);

    // The middle of three runs each, so that another process on the machine
    // does not decide the ratio.
    const auto median = [](auto&& run) {
        std::array<double, 3> t{run(), run(), run()};
        std::sort(t.begin(), t.end());
        return t[1];
    };
    const double listing = median([&] { return bareListing(appFolder + QStringLiteral("/charfile")); });
    const double start = median([&] { return timeStartup(appFolder); });
    f.push_back({QStringLiteral("listing_s"), listing, QStringLiteral("s")});
    f.push_back({QStringLiteral("startup_s"), start, QStringLiteral("s")});
    f.push_back({QStringLiteral("startup_ratio"), start / listing, QString()});

    // Both kinds alternate over several rounds and the best round counts.
    const int repeats = 20000;
    const int rounds = 3;
    const int files = std::min(o.files, repeats);
    double plain = 1e9;
    double getVar = 1e9;
    readsOf(appFolder, files, repeats, false);   // warm the cache
    for (int r = 0; r < rounds; ++r) {
        plain = std::min(plain, readsOf(appFolder, files, repeats, false));
        getVar = std::min(getVar, readsOf(appFolder, files, repeats, true));
    }
    f.push_back({QStringLiteral("getvar_ratio"), getVar / plain, QString()});
}
