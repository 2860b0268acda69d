// A value save on a file the server saved moments ago, with Reposo=2: the
// save waits out the quiet period, and the window is to go on meanwhile.
// The figure is the longest stretch without a turn of the window's event
// loop from the click until the save is over.
#include "bench.h"
#include "generate.h"
#include "loopturns.h"
#include "windowcontrols.h"
#include "windowshared.h"

#include "frmMain.h"
#include "reportpane.h"
#include "reportview.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

namespace {

const QString kCharacter = QStringLiteral("Char000001.chr");

bool writeCharacter(const QString& path)
{
    QFile f(path);
    const QByteArray content = characterFile(1);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// Handles the window's events for `ms` milliseconds.
void handleEventsFor(int ms)
{
    QElapsedTimer since;
    since.start();
    while (since.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

VELMORA_BENCH(save_quiet)(const BenchOptions& o, Figures& f)
{
    const QString app = o.workFolder;
    QDir().mkpath(app + QStringLiteral("/charfile"));
    QByteArray settings = benchSettings();
    settings.replace("[VELMORA_INIT]\r\n", "[VELMORA_INIT]\r\nReposo=2\r\n");
    QFile ini(app + QStringLiteral("/velmora.ini"));
    const QString character = app + QStringLiteral("/charfile/") + kCharacter;
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate) || ini.write(settings) != settings.size()
        || !writeCharacter(character)) {
        std::fprintf(stderr, "save_quiet: cannot write the folder\n");
        return;
    }
    ini.close();
    frmMain w(app);
    if (!w.Form_Load())
        return;
    reportPane(w).Reporter(kCharacter);
    const QModelIndexList gold = controls(w).FileReport->model()->match(controls(w).FileReport->row(0), Qt::DisplayRole,
                                                              QStringLiteral("GLD"), 1, Qt::MatchExactly);
    if (gold.isEmpty()) {
        std::fprintf(stderr, "save_quiet: no GLD row\n");
        return;
    }
    reportPane(w).FileReport_ItemClick(gold.first());
    controls(w).txtVal->setText(QStringLiteral("12345"));
    // The server saved the file 0.1 s before the click.
    writeCharacter(character);
    handleEventsFor(100);

    Stopwatch clock;
    double gap = 0;
    {
        const LoopTurns turns;
        controls(w).btnGuardar->click();
        while (w.shared().runInProgress())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        gap = turns.longestMs();
    }
    std::fprintf(stderr, "save_quiet: %s\n", qPrintable(controls(w).lblStatus->text()));
    f.push_back({QStringLiteral("save_quiet_gap_ms"), gap, QStringLiteral("ms")});
    f.push_back({QStringLiteral("save_quiet_wait_s"), clock.seconds(), QStringLiteral("s")});
}
