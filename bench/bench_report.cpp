// One character file report against large data files: the first report
// after start, a repeated report, and the same report with look-ups that
// read the data file again for every row. Then a file with one very long
// line, opened and its row clicked, each painted as the window shows it.
#include "bench.h"
#include "generate.h"
#include "windowcontrols.h"
#include "windowshared.h"

#include "frmMain.h"
#include "reportpane.h"
#include "reportview.h"
#include "platform/cp1252.h"
#include "platform/readfile.h"
#include "report/charfile.h"
#include "profile/profilevalues.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kObjects = 20000;
constexpr int kSpells = 500;
const QString kCharacter = QStringLiteral("Bench.chr");
const QString kHugeCharacter = QStringLiteral("Huge.chr");
const QString kLargeCharacter = QStringLiteral("Large.chr");
constexpr qsizetype kLargeFileBytes = 50 * 1000 * 1000;
constexpr qsizetype kHugeValueBytes = 5 * 1024 * 1024;

void writeFile(const QString& path, const QByteArray& content, bool aged)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    // A data file on a server has not changed for a while.
    if (aged)
        f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
}

QByteArray objectFile()
{
    QByteArray out = "[INIT]\r\nNumOBJs=" + QByteArray::number(kObjects) + "\r\n\r\n";
    for (int i = 1; i <= kObjects; ++i)
        out += "[OBJ" + QByteArray::number(i) + "]\r\nName=Objeto n\xFAmero " + QByteArray::number(i)
               + "\r\nGrhIndex=" + QByteArray::number(500 + i) + "\r\nObjType=" + QByteArray::number(i % 30)
               + "\r\nValor=" + QByteArray::number(i * 7 % 5000) + "\r\n\r\n";
    return out;
}

QByteArray spellFile()
{
    QByteArray out = "[INIT]\r\nNumeroHechizos=" + QByteArray::number(kSpells) + "\r\n\r\n";
    for (int i = 1; i <= kSpells; ++i)
        out += "[HECHIZO" + QByteArray::number(i) + "]\r\nNombre=Hechizo m\xE1gico " + QByteArray::number(i)
               + "\r\nDesc=Un hechizo de prueba\r\nManaRequerido=" + QByteArray::number(i % 300) + "\r\n\r\n";
    return out;
}

// The generated character file, its objects spread over the whole object
// file, grown to about 200 lines: 20 "Ob", 35 "H", 22 "SK" and 5 "AT" lines.
QByteArray benchCharacter()
{
    QByteArray out;
    int object = 0;
    for (const QByteArray& line : characterFile(1).split('\n')) {
        if (line.isEmpty())
            continue;
        if (line.startsWith("Obj") && line.contains('-'))
            out += line.left(line.indexOf('=') + 1) + QByteArray::number(1 + (++object * 997) % kObjects) + "-1-0\r\n";
        else
            out += line + '\n';
    }
    out += "\r\n[NOTAS]\r\n";
    for (int i = 0; i < 52; ++i)
        out += "Apunte" + QByteArray::number(i) + "=sin novedad\r\n";
    return out;
}

QByteArray benchSettingsWithDescriptions()
{
    QByteArray ini = benchSettings() + "\r\n[VELMORA_AT]\r\n";
    for (int i = 1; i <= 5; ++i)
        ini += "AT" + QByteArray::number(i) + "=Atributo " + QByteArray::number(i) + "\r\n";
    ini += "\r\n[VELMORA_SK]\r\n";
    for (int i = 1; i <= 22; ++i)
        ini += "SK" + QByteArray::number(i) + "=Habilidad " + QByteArray::number(i) + "\r\n";
    return ini;
}

// A character file whose description line holds kHugeValueBytes of text.
QByteArray hugeLineCharacter()
{
    const QByteArray words = "Guerrero del norte, leal y valiente hasta el fin. ";
    QByteArray value;
    value.reserve(kHugeValueBytes);
    while (value.size() < kHugeValueBytes)
        value += words;
    value.truncate(kHugeValueBytes);
    return "[INIT]\r\nDesc=" + value + "\r\nGenero=Hombre\r\n[STATS]\r\nELV=30\r\n";
}

// The slower of opening the file with the long line and clicking that row,
// each until the table and the value box have painted it.
void hugeLine(const QString& app, Figures& f)
{
    writeFile(app + QStringLiteral("/charfile/") + kHugeCharacter, hugeLineCharacter(), false);
    frmMain w(app);
    w.Form_Load();
    w.show();
    // A window not yet on the screen paints nothing.
    for (Stopwatch waited; !w.windowHandle()->isExposed() && waited.seconds() < 5;)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const auto paint = [&w] {
        controls(w).FileReport->viewport()->repaint();
        controls(w).txtVal->repaint();
    };
    const double open = bestSeconds(3, [&] {
        reportPane(w).Reporter(kHugeCharacter);
        paint();
    });
    // As a click: the table selects the row, then the editor loads it.
    const double click = bestSeconds(3, [&] {
        const QModelIndex row = controls(w).FileReport->row(1);
        controls(w).FileReport->setCurrentIndex(row);
        reportPane(w).FileReport_ItemClick(row);
        paint();
    });
    f.push_back({QStringLiteral("report_huge_line_open_ms"), open * 1e3, QStringLiteral("ms")});
    f.push_back({QStringLiteral("report_huge_line_click_ms"), click * 1e3, QStringLiteral("ms")});
    f.push_back({QStringLiteral("report_huge_line_ms"), std::max(open, click) * 1e3, QStringLiteral("ms")});
}

// A character file of kLargeFileBytes, about 3 million short lines: sections
// of attributes, skills, spells, objects and plain keys over and over.
QByteArray largeCharacter()
{
    QByteArray out;
    out.reserve(kLargeFileBytes + 100);
    for (int section = 0; out.size() < kLargeFileBytes; ++section) {
        out += "[SECCION" + QByteArray::number(section) + "]\r\n";
        for (int i = 1; i <= 5; ++i)
            out += "AT" + QByteArray::number(i) + "=" + QByteArray::number(10 + i) + "\r\n";
        for (int i = 1; i <= 22; ++i)
            out += "SK" + QByteArray::number(i) + "=" + QByteArray::number(i * 3) + "\r\n";
        for (int i = 1; i <= 20; ++i)
            out += "H" + QByteArray::number(i) + "=" + QByteArray::number(1 + (section + i) % kSpells) + "\r\n";
        for (int i = 1; i <= 20; ++i)
            out += "Obj" + QByteArray::number(i) + "=" + QByteArray::number(1 + (section * 20 + i) % kObjects)
                   + "-1-0\r\n";
        for (int i = 0; i < 30; ++i)
            out += "Apunte" + QByteArray::number(i) + "=sin novedad en el registro\r\n";
    }
    return out;
}

// Opening the large file until the table has painted its first screen, and
// the memory the process holds then, beside what it held with the same
// window showing no report.
void largeFile(const QString& app, Figures& f)
{
    qsizetype size = 0;
    {
        const QByteArray content = largeCharacter();
        size = content.size();
        writeFile(app + QStringLiteral("/charfile/") + kLargeCharacter, content, false);
    }
    frmMain w(app);
    w.Form_Load();
    for (Stopwatch waited; !w.windowHandle()->isExposed() && waited.seconds() < 5;)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const double empty = residentMb(QStringLiteral("/proc/self/status"));
    const double open = bestSeconds(3, [&] {
        reportPane(w).Reporter(kLargeCharacter);
        controls(w).FileReport->viewport()->repaint();
    });
    const double resident = residentMb(QStringLiteral("/proc/self/status"));
    std::fprintf(stderr, "bench_report: large file %lld bytes, %d rows\n", qlonglong(size),
                 controls(w).FileReport->model()->rowCount());
    f.push_back({QStringLiteral("report_empty_rss_mb"), empty, QStringLiteral("MB")});
    f.push_back({QStringLiteral("report_50mb_open_ms"), open * 1e3, QStringLiteral("ms")});
    f.push_back({QStringLiteral("report_50mb_rss_mb"), resident, QStringLiteral("MB")});
    f.push_back({QStringLiteral("report_50mb_rss_target_mb"), 2 * double(size) / (1024 * 1024) + empty,
                 QStringLiteral("MB")});
}

}  // namespace

VELMORA_BENCH(bench_report)(const BenchOptions& o, Figures& f)
{
    const QString app = o.workFolder;
    QDir().mkpath(app + QStringLiteral("/charfile"));
    QDir().mkpath(app + QStringLiteral("/dat"));
    writeFile(app + QStringLiteral("/velmora.ini"), benchSettingsWithDescriptions(), true);
    writeFile(app + QStringLiteral("/charfile/") + kCharacter, benchCharacter(), false);
    const QByteArray objects = objectFile();
    const QByteArray spells = spellFile();
    const QString objectPath = app + QStringLiteral("/dat/OBJ.dat");
    const QString spellPath = app + QStringLiteral("/dat/Hechizos.dat");
    writeFile(objectPath, objects, true);
    writeFile(spellPath, spells, true);

    // The first report on a new window, whose cache is empty, against a plain
    // read in the same state: a window just made and loaded, a new buffer.
    // The first rounds of a fresh process run while the processor speeds up
    // and the allocator settles, which slows the report for about ten rounds
    // and the plain read for two or three: they are run but not measured.
    constexpr int kWarmUpRounds = 12;
    constexpr int kMeasuredRounds = 15;
    double plainRead = 1e9;
    double firstReport = 1e9;
    for (int i = 0; i < kWarmUpRounds + kMeasuredRounds; ++i) {
        const bool measured = i >= kWarmUpRounds;
        {
            frmMain w(app);
            w.Form_Load();
            Stopwatch watch;
            QByteArray content;
            platform::readFile(objectPath, content);
            if (measured)
                plainRead = std::min(plainRead, watch.seconds());
        }
        frmMain w(app);
        w.Form_Load();
        Stopwatch watch;
        reportPane(w).Reporter(kCharacter);
        if (measured)
            firstReport = std::min(firstReport, watch.seconds());
    }

    frmMain w(app);
    w.Form_Load();
    reportPane(w).Reporter(kCharacter);
    const double repeated = bestSeconds(51, [&] { reportPane(w).Reporter(kCharacter); });
    int described = 0;
    for (int i = 0; i < controls(w).FileReport->count(); ++i)
        described += controls(w).FileReport->model()->index(i, 2).data().toString().isEmpty() ? 0 : 1;

    // The same rows with every description read by GetVar from its file.
    const report::DescriptionFiles files{w.shared().settingsPath(), w.shared().sDATPath + QStringLiteral("Hechizos.") + w.shared().sDATExt,
                                         w.shared().sDATPath + QStringLiteral("OBJ.") + w.shared().sDATExt};
    int describedRereading = 0;
    const double rereading = bestSeconds(5, [&] {
        QByteArray content;
        platform::readFile(w.shared().sCHRPath + QStringLiteral("\\") + kCharacter, content);
        const auto built = report::reportRows(
            platform::cp1252::decode(content), [&](report::Source source, const std::vector<report::DescriptionQuery>& queries) {
                std::vector<QString> found;
                for (const report::DescriptionQuery& q : queries)
                    found.push_back(profile::GetVar(files.of(source), q.section, q.key));
                return found;
            });
        describedRereading = int(std::count_if(built.begin(), built.end(),
                                               [](const report::Row& r) { return !r.description.isEmpty(); }));
    });

    // Data files written a moment ago: their content is compared at each report.
    writeFile(objectPath, objects, false);
    writeFile(spellPath, spells, false);
    frmMain fresh(app);
    fresh.Form_Load();
    reportPane(fresh).Reporter(kCharacter);
    const double repeatedRecent = bestSeconds(21, [&] { reportPane(fresh).Reporter(kCharacter); });

    std::fprintf(stderr, "bench_report: %d rows, %d described (%d re-reading), object file %lld bytes\n",
                 controls(w).FileReport->count(), described, describedRereading, qlonglong(objects.size()));
    f.push_back({QStringLiteral("report_plain_read_ms"), plainRead * 1e3, QStringLiteral("ms")});
    f.push_back({QStringLiteral("report_first_ms"), firstReport * 1e3, QStringLiteral("ms")});
    f.push_back({QStringLiteral("report_repeat_ms"), repeated * 1e3, QStringLiteral("ms")});
    f.push_back({QStringLiteral("report_repeat_recent_files_ms"), repeatedRecent * 1e3, QStringLiteral("ms")});
    f.push_back({QStringLiteral("report_rereading_ms"), rereading * 1e3, QStringLiteral("ms")});
    f.push_back({QStringLiteral("report_first_ratio"), firstReport / plainRead, QStringLiteral("x")});
    f.push_back({QStringLiteral("report_repeat_speedup"), rereading / repeated, QStringLiteral("x")});

    hugeLine(app, f);
    largeFile(app, f);
}
