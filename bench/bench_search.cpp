// Content search through the main window on a generated folder: a plain
// read of every file as the floor, on one thread and with the pipeline's
// reads in flight, then the search commands driven by their buttons with the
// offscreen window shown, and the spread of the searched key over the same
// listed files beside its numeric search.
#include "bench.h"
#include "commandend.h"
#include "generate.h"
#include "readfloor.h"
#include "windowcontrols.h"
#include "windowcontrols.h"
#include "windowshared.h"

#include "frmMain.h"
#include "messagebox.h"
#include "namelists.h"
#include "platform/fsys.h"
#include "summarygold.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

// When the status line was painted, and the runs it was watched over.
class PaintTimes : public QObject {
public:
    explicit PaintTimes(QWidget* watched)
    {
        m_clock.start();
        watched->installEventFilter(this);
    }
    qint64 now() const { return m_clock.nsecsElapsed(); }

    // The longest stretch of the run from..to without a paint, in ms.
    double watch(qint64 from, qint64 to)
    {
        qint64 longest = 0;
        qint64 last = from;
        for (qint64 t : m_paints) {
            if (t <= from || t >= to)
                continue;
            longest = std::max(longest, t - last);
            last = t;
        }
        longest = std::max(longest, to - last);
        m_longest = std::max(m_longest, longest);
        return double(longest) / 1e6;
    }
    double longestGapMs() const { return double(m_longest) / 1e6; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_paints.push_back(m_clock.nsecsElapsed());
        return false;
    }

private:
    QElapsedTimer m_clock;
    std::vector<qint64> m_paints;
    qint64 m_longest = 0;
};

// Seconds of one click of the window's button, to the command's end; its
// longest paint gap is noted.
double timedClick(const frmMain& w, QPushButton* button, PaintTimes& paints, const char* what)
{
    const qint64 from = paints.now();
    button->click();
    waitForCommand(w);
    const qint64 to = paints.now();
    std::fprintf(stderr, "search: %s run, longest paint gap %.1f ms\n", what, paints.watch(from, to));
    return double(to - from) / 1e9;
}

void choose(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(box->findText(text));
}

// The fastest of a few clicks: other work on the machine only slows runs.
double bestRun(const frmMain& w, QPushButton* button, PaintTimes& paints, const char* what)
{
    double best = timedClick(w, button, paints, what);
    for (int k = 1; k < 3; ++k)
        best = std::min(best, timedClick(w, button, paints, what));
    return best;
}

}  // namespace

VELMORA_BENCH(search)(const BenchOptions& options, Figures& figures)
{
    generateAppFolder(options.workFolder, options.files);
    QStringList messages;
    msgBoxHook() = [&messages](const QString& text) { messages.append(text); };

    frmMain w(options.workFolder);
    if (!w.Form_Load()) {
        std::fprintf(stderr, "search: start-up failed\n");
        return;
    }
    // Every click reads every file, as these figures always measured: a
    // search asked again from a kept key is repeat_search's.
    w.shared().keyColumns.setBudget(0);
    const int n = controls(w).lvwFiles->count();
    PaintTimes paints(controls(w).lblStatus);

    QStringList paths;
    for (int i = 0; i < n; ++i)
        paths.append(platform::filePath(w.shared().sCHRPath, controls(w).lvwFiles->name(i)));
    choose(controls(w).Section, QStringLiteral("STATS"));
    searchPane(w).Section_Click();
    choose(controls(w).Key, QStringLiteral("GLD"));
    controls(w).searchText->setText(QStringLiteral(">99000"));
    if (options.cold) {
        // A server's first search after a restart: nothing of the folder cached.
        if (!dropFileCache()) {
            std::fprintf(stderr, "search: --cold needs root on Linux\n");
            return;
        }
        const double coldFloor = coldSeconds(2, [&] { readAll(paths); });
        const double coldFloorParallel = coldSeconds(2, [&] { readAllParallel(paths, pipelineReads()); });
        const double coldNumeric = coldSeconds(2, [&] { timedClick(w, controls(w).btnSearch, paints, "cold numeric"); });
        figures.push_back({QStringLiteral("cold_floor_s"), coldFloor, QStringLiteral("s")});
        figures.push_back({QStringLiteral("cold_floor_parallel_s"), coldFloorParallel, QStringLiteral("s")});
        figures.push_back({QStringLiteral("cold_search_numeric_s"), coldNumeric, QStringLiteral("s")});
        figures.push_back({QStringLiteral("cold_search_numeric_ratio"), coldNumeric / coldFloorParallel, QStringLiteral("x")});
        figures.push_back({QStringLiteral("repaint_gap_max_ms"), paints.longestGapMs(), QStringLiteral("ms")});
        msgBoxHook() = nullptr;
        return;
    }

    const double floor = bestSeconds(3, [&] { readAll(paths); });
    figures.push_back({QStringLiteral("floor_s"), floor, QStringLiteral("s")});
    const double floorParallel = bestSeconds(3, [&] { readAllParallel(paths, pipelineReads()); });
    figures.push_back({QStringLiteral("floor_parallel_s"), floorParallel, QStringLiteral("s")});

    const double numeric = bestRun(w, controls(w).btnSearch, paints, "numeric");
    const int numericMatches = controls(w).ResFiles->count();
    figures.push_back({QStringLiteral("search_numeric_s"), numeric, QStringLiteral("s")});
    figures.push_back({QStringLiteral("search_numeric_ratio"), numeric / floor, QStringLiteral("x")});

    // The spread of the same key over the same listed files.
    QStringList listed;
    for (int i = 0; i < n; ++i)
        listed.append(controls(w).lvwFiles->name(i));
    const double summary = bestSeconds(3, [&] { summarizeGold(w.shared().sCHRPath, listed); });
    figures.push_back({QStringLiteral("summary_s"), summary, QStringLiteral("s")});
    figures.push_back({QStringLiteral("summary_ratio"), summary / numeric, QStringLiteral("x")});

    controls(w).searchText->setText(QStringLiteral("777"));
    const double contains = bestRun(w, controls(w).btnSearch, paints, "contains");
    figures.push_back({QStringLiteral("search_contains_s"), contains, QStringLiteral("s")});
    figures.push_back({QStringLiteral("search_contains_ratio"), contains / floor, QStringLiteral("x")});

    choose(controls(w).Key, QStringLiteral("[TODO]"));
    controls(w).searchText->setText(QStringLiteral(">99000"));
    const double allKeys = bestRun(w, controls(w).btnSearch, paints, "all-keys");
    const int allKeysMatches = controls(w).ResFiles->count();
    figures.push_back({QStringLiteral("allkeys_s"), allKeys, QStringLiteral("s")});
    figures.push_back({QStringLiteral("allkeys_ratio"), allKeys / numeric, QStringLiteral("x")});

    // A stop click while the all-keys search runs, timed from the moment
    // the click was due, so a late yield counts too.
    const std::chrono::milliseconds after(qint64(allKeys * 300));
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(after, Qt::PreciseTimer, &w, [&] { controls(w).Command1->click(); });
    const qint64 due = std::chrono::nanoseconds(after).count();
    timedClick(w, controls(w).btnSearch, paints, "stopped");
    const double stopMs = (clock.nsecsElapsed() - due) / 1e6;
    const bool stoppedEarly = controls(w).lblStatus->text() == QLatin1String("Busqueda terminada ... Esperando laburo...")
        && controls(w).ResFiles->count() < allKeysMatches;
    figures.push_back({QStringLiteral("stop_latency_ms"), stoppedEarly ? stopMs : -1, QStringLiteral("ms")});

    // About a tenth of the files hold ELV below 5.
    choose(controls(w).Key, QStringLiteral("ELV"));
    controls(w).searchText->setText(QStringLiteral("<5"));
    controls(w).replaceText->setText(QStringLiteral("5"));
    figures.push_back({QStringLiteral("change_run_s"), timedClick(w, controls(w).btnSerRep, paints, "change"), QStringLiteral("s")});
    figures.push_back({QStringLiteral("change_run_files"), double(controls(w).ResFiles->count()), QStringLiteral("files")});
    figures.push_back({QStringLiteral("repaint_gap_max_ms"), paints.longestGapMs(), QStringLiteral("ms")});

    std::fprintf(stderr, "search: %d files, %d numeric and %d all-keys matches, messages: %d\n", n, numericMatches,
                 allKeysMatches, int(messages.size()));
    msgBoxHook() = nullptr;
}
