// A server that saves characters while a change run rewrites the same
// folder: a second process replaces 200 of the files, one every millisecond,
// each time with a counter bumped; afterwards no file may hold an older
// counter than the server last wrote into it. In lost_updates_inplace the
// server writes into the files themselves, a few lines at a time, and no
// file may end torn either.
#include "bench.h"
#include "generate.h"
#include "serversaver.h"
#include "windowcontrols.h"

#include "commandend.h"
#include "frmMain.h"
#include "messagebox.h"
#include "namelists.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

#include <cstdio>
#include <map>

namespace {

// Each round generates this many character files, of which kSaved are the ones the server keeps
// saving.
constexpr int kFiles = 2000;
constexpr int kSaved = 200;
constexpr int kRounds = 10;
// Saves in place take a quarter of a second each (about 19 pieces of 8
// lines, 5 to 20 ms apart): ten characters are saved at once, as when many
// players leave together, so that saves overlap the run at all.
constexpr int kInPlaceRounds = 5;
constexpr int kInPlaceWriters = 10;

// Spreads the saved files over the folder, one in every kFiles / kSaved = 10: i = 0 gives
// Char000001.chr and i = 3 gives 3 * 10 + 1, so Char000031.chr.
QString savedName(int i)
{
    return QStringLiteral("Char%1.chr").arg(i * (kFiles / kSaved) + 1, 6, 10, QLatin1Char('0'));
}

// Inserts a Contador line just after the [INIT] header; content without "[INIT]\r\n" comes back
// unchanged.
QByteArray withCounter(const QByteArray& content, int counter)
{
    QByteArray out = content;
    out.replace("[INIT]\r\n", "[INIT]\r\nContador=" + QByteArray::number(counter) + "\r\n");
    return out;
}

// Reads the number from after the 9 characters of "Contador=" up to the next '\r', so
// "Contador=12\r\n" gives 12; -1 means the file has no counter at all.
int counterOf(const QByteArray& content)
{
    const qsizetype at = content.indexOf("Contador=");
    return at < 0 ? -1 : content.mid(at + 9, content.indexOf('\r', at) - at - 9).toInt();
}

// The change run of both benchmarks: STATS / ELV of every file to 77.
void changeElvOfEveryFile(frmMain& w)
{
    controls(w).Section->setCurrentIndex(controls(w).Section->findText(QStringLiteral("STATS")));
    searchPane(w).Section_Click();
    controls(w).Key->setCurrentIndex(controls(w).Key->findText(QStringLiteral("ELV")));
    // The condition ">-1" matches every file whose ELV is zero or more, so the run rewrites all of
    // them.
    controls(w).searchText->setText(QStringLiteral(">-1"));
    controls(w).replaceText->setText(QStringLiteral("77"));
    controls(w).cmbBusOpts->setCurrentIndex(0);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // it is emitted by hand for the window to act on the option.
    emit controls(w).cmbBusOpts->activated(controls(w).cmbBusOpts->currentIndex());   // as the operator's choice
    controls(w).btnSerRep->click();
    // Blocks until the run has ended, so callers can stop the server right after.
    waitForCommand(w);
}

}  // namespace

// The server's side, as a second process: saves until its input closes,
// then prints the last counter of each file.
int simulateServer(const QString& folder)
{
    // Each save starts from the content read here, so a save differs from the file's first state
    // only by its counter. A file that could not be read maps to empty content, which fails the
    // write check below and is never saved.
    std::map<QString, QByteArray> originals;
    for (int i = 0; i < kSaved; ++i) {
        QFile f(folder + QLatin1Char('/') + savedName(i));
        if (f.open(QIODevice::ReadOnly))
            originals[savedName(i)] = f.readAll();
    }
    std::map<QString, int> counters;
    // The parent waits for this line before starting its run. The flush matters because stdout is
    // a pipe and would otherwise hold the line back.
    std::fprintf(stdout, "ready\n");
    std::fflush(stdout);
    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    // Saves go on until the parent writes to or closes this process's input.
    for (int i = 0; !input.bytesAvailable() && !std::feof(stdin); ++i) {
        const QString name = savedName(i % kSaved);
        // Counters start at 1 per file, above the Contador=0 the parent wrote before starting this
        // process.
        const int counter = ++counters[name];
        const QString path = folder + QLatin1Char('/') + name;
        // The new content goes to a sibling file and is renamed over the original, so a reader
        // sees either the whole old file or the whole new one.
        QFile next(path + QStringLiteral(".server"));
        if (next.open(QIODevice::WriteOnly) && next.write(withCounter(originals[name], counter)) > 0) {
            next.close();
            std::rename(QFile::encodeName(next.fileName()).constData(), QFile::encodeName(path).constData());
        }
        // With a round robin over 200 files, each file is saved again roughly every 200 ms or
        // more.
        QThread::usleep(1000);
        // The stop file is looked for only every 50 saves; folder/../stop is the file the parent
        // creates in the app folder.
        if (i % 50 == 0 && QFile::exists(folder + QStringLiteral("/../stop")))
            break;
    }
    // One "name counter" line per file, giving the last counter written into it.
    for (const auto& [name, counter] : counters)
        std::fprintf(stdout, "%s %d\n", qPrintable(name), counter);
    return 0;
}

VELMORA_BENCH(lost_updates)(const BenchOptions& options, Figures& figures)
{
    int lostInAll = 0;
    msgBoxHook() = [](const QString&) {};
    for (int round = 0; round < kRounds; ++round) {
        const QString app = options.workFolder + QStringLiteral("/round") + QString::number(round);
        generateAppFolder(app, kFiles);
        // Every saved file starts with Contador=0, so a file the server never reached still reads
        // as a number, not -1.
        for (int i = 0; i < kSaved; ++i) {
            QFile f(app + QStringLiteral("/charfile/") + savedName(i));
            f.open(QIODevice::ReadOnly);
            const QByteArray content = withCounter(f.readAll(), 0);
            f.close();
            f.open(QIODevice::WriteOnly);
            f.write(content);
        }
        frmMain w(app);
        if (!w.Form_Load())
            return;
        QProcess server;
        server.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--simulate-server"), app + QStringLiteral("/charfile")});
        server.waitForReadyRead(10000);
        // Consumes the "ready" line, so the later read holds only counter lines.
        server.readLine();
        changeElvOfEveryFile(w);
        QFile(app + QStringLiteral("/stop")).open(QIODevice::WriteOnly);
        // Closing the input ends the server's loop even before it reaches its next look for the
        // stop file.
        server.closeWriteChannel();
        server.waitForFinished(30000);
        int lost = 0;
        int saves = 0;
        // The trailing empty line and any line that is not exactly a name and a count are skipped.
        for (const QByteArray& line : server.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 2)
                continue;
            // A file's last counter equals its number of saves, so the sum is the total count of
            // server saves.
            saves += parts[1].toInt();
            QFile f(app + QStringLiteral("/charfile/") + QString::fromLatin1(parts[0]));
            f.open(QIODevice::ReadOnly);
            // A counter lower than the server's last means an older content was written over that
            // file after the server's newer save.
            if (counterOf(f.readAll()) < parts[1].toInt())
                ++lost;
        }
        std::fprintf(stderr, "lost_updates: round %d, %d changed, %d server saves, %d lost\n", round,
                     int(controls(w).ResFiles->count()), saves, lost);
        lostInAll += lost;
    }
    msgBoxHook() = nullptr;
    figures.push_back({QStringLiteral("lost_updates"), double(lostInAll), QStringLiteral("files")});
    figures.push_back({QStringLiteral("lost_update_runs"), double(kRounds), QStringLiteral("runs")});
}

VELMORA_BENCH(lost_updates_inplace)(const BenchOptions& options, Figures& figures)
{
    int lostInAll = 0;
    int tornInAll = 0;
    int failedRuns = 0;
    int messages = 0;
    msgBoxHook() = [&messages](const QString& text) {
        ++messages;
        std::fprintf(stderr, "lost_updates_inplace: message %s\n", qPrintable(text));
    };
    QStringList saved;
    for (int i = 0; i < kSaved; ++i)
        saved.append(savedName(i));
    for (int round = 0; round < kInPlaceRounds; ++round) {
        const QString app = options.workFolder + QStringLiteral("/inplace") + QString::number(round);
        generateAppFolder(app, kFiles);
        frmMain w(app);
        if (!w.Form_Load())
            return;
        const QString log = app + QStringLiteral("/saver.log");
        QProcess server;
        server.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--server-saver"), QStringLiteral("--folder"), app + QStringLiteral("/charfile"),
                      QStringLiteral("--files"), saved.join(QLatin1Char(',')), QStringLiteral("--mode"),
                      QStringLiteral("inplace"), QStringLiteral("--saves"), QStringLiteral("0"),
                      QStringLiteral("--stop-file"), app + QStringLiteral("/stop"), QStringLiteral("--lines"),
                      QStringLiteral("8"), QStringLiteral("--pause"), QStringLiteral("5-20"), QStringLiteral("--writers"),
                      QString::number(kInPlaceWriters), QStringLiteral("--seed"), QString::number(round + 1),
                      QStringLiteral("--log"), log});
        // The first line must be exactly "ready\n" within 30 s, or the benchmark ends without
        // figures.
        if (!server.waitForReadyRead(30000) || server.readLine() != "ready\n") {
            std::fprintf(stderr, "lost_updates_inplace: the server saver did not start\n");
            return;
        }
        // Taken before the run so that only this round's messages mark it as failed.
        const int messagesBefore = messages;
        changeElvOfEveryFile(w);
        QFile(app + QStringLiteral("/stop")).open(QIODevice::WriteOnly);
        server.waitForFinished(60000);
        // Compares the folder against the saver's log, with every file expected to end with STATS
        // ELV at 77.
        const serversaver::Check check =
            serversaver::check(app + QStringLiteral("/charfile"), log, {"STATS", "ELV", "77"});
        // Any check error or a nonzero exit code of the saver ends the benchmark without pushing
        // any figures.
        if (!check.error.isEmpty() || server.exitCode() != 0) {
            std::fprintf(stderr, "lost_updates_inplace: the server saver failed: %s\n", qPrintable(check.error));
            return;
        }
        std::fprintf(stderr, "lost_updates_inplace: round %d, %d changed, %d server saves, %d lost, %d torn\n", round,
                     int(controls(w).ResFiles->count()), check.saves, int(check.lost.size()), int(check.torn.size()));
        lostInAll += int(check.lost.size());
        tornInAll += int(check.torn.size());
        // A round counts as failed when the window raised at least one message during its run.
        if (messages > messagesBefore)
            ++failedRuns;
    }
    msgBoxHook() = nullptr;
    figures.push_back({QStringLiteral("lost_updates_inplace"), double(lostInAll), QStringLiteral("files")});
    figures.push_back({QStringLiteral("torn_files_inplace"), double(tornInAll), QStringLiteral("files")});
    figures.push_back({QStringLiteral("lost_update_inplace_runs"), double(kInPlaceRounds), QStringLiteral("runs")});
    // Runs that met a save half made and ended with an error there.
    figures.push_back({QStringLiteral("inplace_runs_failed"), double(failedRuns), QStringLiteral("runs")});
}
