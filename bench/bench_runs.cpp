// Bulk runs that change or delete files, with and without the run folder
// that keeps every file they touch.
#include "bench.h"
#include "generate.h"
#include "windowcontrols.h"

#include "commandend.h"
#include "frmMain.h"
#include "messagebox.h"
#include "namelists.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRepeats = 5;

// Seconds of one change (mode 0) or deletion (mode 1) run of ELV `condition`
// on a new folder of `files`; `keep` is the Respaldos setting, empty for none.
double timedRun(const QString& folder, int files, int mode, const QString& condition, const QByteArray& keep)
{
    generateAppFolder(folder, files);
    if (!keep.isEmpty()) {
        QFile ini(folder + QStringLiteral("/velmora.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(benchSettings().replace("[VELMORA_INIT]\r\n", "[VELMORA_INIT]\r\nRespaldos=" + keep + "\r\n"));
    }
    frmMain w(folder);
    if (!w.Form_Load())
        return -1;
    controls(w).Section->setCurrentIndex(controls(w).Section->findText(QStringLiteral("STATS")));
    searchPane(w).Section_Click();
    controls(w).Key->setCurrentIndex(controls(w).Key->findText(QStringLiteral("ELV")));
    controls(w).searchText->setText(condition);
    controls(w).replaceText->setText(QStringLiteral("5"));
    controls(w).cmbBusOpts->setCurrentIndex(mode);
    emit controls(w).cmbBusOpts->activated(controls(w).cmbBusOpts->currentIndex());   // as the operator's choice
    Stopwatch watch;
    controls(w).btnSerRep->click();
    waitForCommand(w);
    const double seconds = watch.seconds();
    std::fprintf(stderr, "bulk_runs: mode %d, Respaldos=%s, %d files acted on, %.3f s\n", mode,
                 keep.isEmpty() ? "(unset)" : keep.constData(), int(controls(w).ResFiles->count()), seconds);
    return seconds;
}

}  // namespace

VELMORA_BENCH(bulk_runs)(const BenchOptions& options, Figures& figures)
{
    msgBoxHook() = [](const QString& text) { std::fprintf(stderr, "bulk_runs: message %s\n", qPrintable(text)); };
    const int files = std::min(options.files, 10000);
    int round = 0;
    const auto folder = [&] { return options.workFolder + QStringLiteral("/run") + QString::number(round++); };
    // Alternated, so that both see the same state of the machine.
    double kept = 1e100;
    double unkept = 1e100;
    for (int i = 0; i < kRepeats; ++i) {
        kept = std::min(kept, timedRun(folder(), files, 0, QStringLiteral("<5"), {}));
        unkept = std::min(unkept, timedRun(folder(), files, 0, QStringLiteral("<5"), "0"));
    }
    figures.push_back({QStringLiteral("change_run_kept_s"), kept, QStringLiteral("s")});
    figures.push_back({QStringLiteral("change_run_unkept_s"), unkept, QStringLiteral("s")});
    figures.push_back({QStringLiteral("change_run_backup_ratio"), kept / unkept, QStringLiteral("x")});

    double deletion = 1e100;
    for (int i = 0; i < kRepeats; ++i)
        deletion = std::min(deletion, timedRun(folder(), 10000, 1, QStringLiteral(">-1"), {}));
    figures.push_back({QStringLiteral("delete_run_s"), deletion, QStringLiteral("s")});
    msgBoxHook() = nullptr;
}
