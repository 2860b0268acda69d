// The find by name over a large file list, against the single-key content
// search of the same folder in the same run.
#include "bench.h"
#include "generate.h"
#include "commandend.h"
#include "loopturns.h"
#include "windowcontrols.h"

#include "frmMain.h"
#include "messagebox.h"
#include "namelists.h"

#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Records the longest stretch without a repaint of the watched widget.
class RepaintWatch : public QObject {
public:
    explicit RepaintWatch(QWidget* watched) { watched->installEventFilter(this); }
    void start()
    {
        m_clock.start();
        m_last = 0;
    }
    void stop()
    {
        note();
        m_clock.invalidate();
    }
    double longestMs() const { return double(m_longest) / 1e6; }
    // Where the longest stretch ended, in ms since the last start.
    double longestEndedMs() const { return double(m_longestEnded) / 1e6; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_clock.isValid())
            note();
        return false;
    }

private:
    void note()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (now - m_last > m_longest) {
            m_longest = now - m_last;
            m_longestEnded = now;
        }
        m_last = now;
    }
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_longestEnded = 0;
};

// A text found in about 1% of the names Char000001.chr ...: the leading
// digits of the middle name, as many as leave a hundredth of the rows.
QString onePercentText(int files)
{
    const int freeDigits = std::min(6, int(std::floor(std::log10(std::max(1, files / 100)))));
    const QString middle = QStringLiteral("%1").arg(files / 2, 6, 10, QLatin1Char('0'));
    return QStringLiteral("r") + middle.left(6 - freeDigits);
}

// Seconds of the fastest of three runs.
double fastest(RepaintWatch& watch, const std::function<void()>& run)
{
    double best = 1e100;
    for (int k = 0; k < 3; ++k) {
        watch.start();
        Stopwatch clock;
        run();
        best = std::min(best, clock.seconds());
        watch.stop();
    }
    return best;
}

}  // namespace

VELMORA_BENCH(namefind)(const BenchOptions& o, Figures& f)
{
    generateAppFolder(o.workFolder, o.files);
    frmMain w(o.workFolder);
    if (!w.Form_Load())
        return;
    RepaintWatch repaints(controls(w).lblStatus);

    controls(w).txtFileBus->setText(onePercentText(o.files));
    const double find = fastest(repaints, [&] {
        controls(w).cmdFileBus->click();
        waitForCommand(w);
    });
    f.push_back({QStringLiteral("namefind_s"), find, QStringLiteral("s")});
    f.push_back({QStringLiteral("namefind_matches"), double(controls(w).ResFiles->count()), QStringLiteral("rows")});
    f.push_back({QStringLiteral("namefind_max_repaint_gap_ms"), repaints.longestMs(), QStringLiteral("ms")});

    // Stop halfway through a find.
    Stopwatch sinceStart;
    double clickedAt = 0;
    QTimer::singleShot(int(find * 500), &w, [&] {
        clickedAt = sinceStart.seconds();
        controls(w).Command1->click();
    });
    controls(w).cmdFileBus->click();
    waitForCommand(w);
    if (clickedAt > 0)
        f.push_back({QStringLiteral("namefind_stop_latency_ms"), (sinceStart.seconds() - clickedAt) * 1000,
                     QStringLiteral("ms")});

    // The empty text lists every row.
    controls(w).txtFileBus->clear();
    Stopwatch everyRow;
    controls(w).cmdFileBus->click();
    waitForCommand(w);
    f.push_back({QStringLiteral("namefind_all_rows_s"), everyRow.seconds(), QStringLiteral("s")});

    // The content search on one key, matching about 1% of the files too.
    controls(w).Section->setCurrentIndex(controls(w).Section->findText(QStringLiteral("STATS")));
    searchPane(w).Section_Click();
    controls(w).Key->setCurrentIndex(controls(w).Key->findText(QStringLiteral("GLD")));
    controls(w).searchText->setText(QStringLiteral(">99000"));
    controls(w).lblStatus->clear();
    const double search = fastest(repaints, [&] {
        controls(w).btnSearch->click();
        waitForCommand(w);
    });
    if (controls(w).lblStatus->text() != QStringLiteral("Busqueda terminada ... Esperando laburo..."))
        return;   // no content search to compare with
    f.push_back({QStringLiteral("namefind_search_s"), search, QStringLiteral("s")});
    f.push_back({QStringLiteral("namefind_ratio"), find / search, QStringLiteral("x")});
}

// Ctrl+A in the file list, then "Eliminar Sel": every file kept in a run
// folder and deleted, the window painted as it goes.
VELMORA_BENCH(delete_selected)(const BenchOptions& o, Figures& f)
{
    msgBoxHook() = [](const QString& text) { std::fprintf(stderr, "delete_selected: message %s\n", qPrintable(text)); };
    generateAppFolder(o.workFolder, o.files);
    frmMain w(o.workFolder);
    if (!w.Form_Load())
        return;
    RepaintWatch repaints(controls(w).lblStatus);
    controls(w).lvwFiles->selectAll();
    repaints.start();
    double loopGap = 0;
    Stopwatch clock;
    {
        const LoopTurns turns;
        controls(w).cmdDelSel->click();
        std::fprintf(stderr, "delete_selected: the click held the window %.1f ms\n", clock.seconds() * 1000);
        waitForCommand(w);
        loopGap = turns.longestMs();
    }
    const double seconds = clock.seconds();
    repaints.stop();
    std::fprintf(stderr, "delete_selected: the longest stretch without a repaint ended at %.0f ms of %.0f\n",
                 repaints.longestEndedMs(), seconds * 1000);
    f.push_back({QStringLiteral("delete_selected_s"), seconds, QStringLiteral("s")});
    f.push_back({QStringLiteral("delete_selected_repaint_gap_max_ms"), repaints.longestMs(), QStringLiteral("ms")});
    // Repaints come with news from the run: this is how long the window could not have answered.
    f.push_back({QStringLiteral("delete_selected_loop_gap_max_ms"), loopGap, QStringLiteral("ms")});
    msgBoxHook() = nullptr;
}
