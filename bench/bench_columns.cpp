// A search asked again on the same key: the first keeps the key's column,
// the second (another operand, after another process saved 1% of the files
// with new values) answers from it, and its results are held to a full
// scan's of the same moment. Then the window's peak memory with that key
// held, in a child process of its own.
#include "bench.h"
#include "generate.h"
#include "windowcontrols.h"
#include "windowshared.h"

#include "commandend.h"
#include "frmMain.h"
#include "platform/fsys.h"
#include "platform/listing.h"
#include "runs/bulkrun.h"
#include "search/keycolumns.h"
#include "settings/appsettings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>

namespace {

// The names a listing matched, in order.
struct Matches : runs::RunSink {
    QStringList names;
    void matched(const QString& name, int) override { names.append(name); }
};

QStringList listed(const search::FileList& files, const QString& condition, search::KeyColumns* columns)
{
    runs::RunDescription run;
    run.command = QStringLiteral("bench");
    run.section = QStringLiteral("STATS");
    run.keys = QStringList{QStringLiteral("GLD")};
    run.condition = condition;
    Matches sink;
    runs::BulkRun listing(runs::BulkRun::Over::Values, run, files, sink);
    if (columns)
        listing.answerFrom(*columns);
    listing.exec();
    return sink.names;
}

// Runs this program again with `arguments`, to its end; its peak memory
// in MB, looked at while it runs, when `peak` is asked for.
bool runChild(const QStringList& arguments, double* peak = nullptr)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForStarted(-1))
        return false;
    const QString status = QStringLiteral("/proc/%1/status").arg(child.processId());
    while (!child.waitForFinished(5))
        if (peak)
            *peak = std::max(*peak, peakRssMb(status));
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

}  // namespace

// Another process's saves: every `every`-th character file of the folder
// written again, by a new file renamed over it, with a new GLD.
int saveShare(const QString& folder, int every)
{
    const QStringList names = platform::listMatching(folder + QStringLiteral("/*.chr"));
    const QRegularExpression gold(QStringLiteral("\r\nGLD=[^\r]*"));
    for (qsizetype i = 0; i < names.size(); i += every) {
        const QString path = folder + QLatin1Char('/') + names[i];
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return 1;
        QString text = QString::fromLatin1(in.readAll());
        in.close();
        text.replace(gold, QStringLiteral("\r\nGLD=%1").arg((i * 7919) % 120000));
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(text.toLatin1()) < 0 || !out.commit())
            return 1;
    }
    return 0;
}

// The window with one key held: its search on STATS GLD, then nothing.
int holdKey(const QString& appFolder)
{
    frmMain w(appFolder);
    if (!w.Form_Load())
        return 1;
    controls(w).Section->setCurrentIndex(controls(w).Section->findText(QStringLiteral("STATS")));
    searchPane(w).Section_Click();
    controls(w).Key->setCurrentIndex(controls(w).Key->findText(QStringLiteral("GLD")));
    controls(w).searchText->setText(QStringLiteral(">99000"));
    controls(w).btnSearch->click();
    waitForCommand(w);
    std::fprintf(stderr, "repeat_search: the window holds %d column(s), %.1f MB\n", w.shared().keyColumns.columns(),
                 double(w.shared().keyColumns.heldBytes()) / (1 << 20));
    return w.shared().keyColumns.columns() == 1 ? 0 : 1;
}

VELMORA_BENCH(repeat_search)(const BenchOptions& options, Figures& figures)
{
    generateAppFolder(options.workFolder, options.files);
    const settings::AppSettings settings = settings::loadAppSettings(options.workFolder).settings;
    const search::FileList files{settings.chrPath, platform::listMatching(settings.characterPattern())};
    listed(files, QStringLiteral(">99000"), nullptr);   // the files in the cache, as for any search after the first

    search::KeyColumns columns;
    Stopwatch firstWatch;
    const QStringList first = listed(files, QStringLiteral(">99000"), &columns);
    const double firstSeconds = firstWatch.seconds();

    if (!runChild({QStringLiteral("--save-share"), platform::nativePath(settings.chrPath), QStringLiteral("100")})) {
        std::fprintf(stderr, "repeat_search: the saves failed\n");
        return;
    }
    Stopwatch secondWatch;
    const QStringList second = listed(files, QStringLiteral(">50000"), &columns);
    const double secondSeconds = secondWatch.seconds();
    const QStringList full = listed(files, QStringLiteral(">50000"), nullptr);

    figures.push_back({QStringLiteral("repeat_search_first_s"), firstSeconds, QStringLiteral("s")});
    figures.push_back({QStringLiteral("repeat_search_second_s"), secondSeconds, QStringLiteral("s")});
    figures.push_back({QStringLiteral("repeat_search_ratio"), secondSeconds / firstSeconds, QStringLiteral("x")});
    figures.push_back({QStringLiteral("repeat_search_same_as_full_scan"), second == full ? 1.0 : 0.0,
                       QStringLiteral("bool")});
    figures.push_back({QStringLiteral("repeat_search_column_mb"), double(columns.heldBytes()) / (1 << 20),
                       QStringLiteral("MB")});

    double windowPeak = -1;
    if (!runChild({QStringLiteral("--hold-key"), options.workFolder}, &windowPeak))
        windowPeak = -1;
    figures.push_back({QStringLiteral("window_one_key_peak_rss_mb"), windowPeak, QStringLiteral("MB")});
    std::fprintf(stderr, "repeat_search: %d files, %d then %d matches (%d by a full scan)\n", int(files.size()),
                 int(first.size()), int(second.size()), int(full.size()));
}
