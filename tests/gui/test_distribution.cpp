// "Distribución" on a fixture folder whose spread of gold is known: opened
// from the key list and from a key row of the report, its figures the
// core's, a bar's files listed in the results, a file opened in the report,
// a filter on a second key, and Stop.
#include "commandrun.h"
#include "frmDistribution.h"
#include "frmMain.h"
#include "namelists.h"
#include "reportview.h"
#include "platform/faults.h"
#include "platform/fsys.h"
#include "search/figuretext.h"
#include "search/filetest.h"

#include "window.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QValueAxis>
#include <QtTest>

#include <chrono>
#include <thread>

using Figure = frmDistribution::Figure;

namespace {

// Builds one CRLF character file with the given level as ELV and the gold line placed whole
// between ELV and EXP, so a caller can give a numeric gold, a word for gold, or a line with
// another key so that the file has no GLD.
QByteArray character(int level, const QByteArray& goldLine)
{
    return crlf({"[INIT]", "Genero=Mujer", "", "[STATS]", "ELV=" + QByteArray::number(level), goldLine, "EXP=0", "",
                 "[FLAGS]", "Muerto=0"});
}

// Zero-pads the number to two digits, so 3 gives "c03.chr" and 20 gives "c20.chr"; from 100 on the
// name grows to three digits.
QString nameOf(int i)
{
    return QStringLiteral("c%1.chr").arg(i, 2, 10, QLatin1Char('0'));
}

// c01 to c20 hold gold 5, 10, ... 100 at levels 1 to 20; one file holds a
// word for gold, one no gold at all, both at level 50.
struct Gold {
    // The 22 files are written before Form_Load, and the figures the tests expect count all 22 as
    // read.
    Gold()
    {
        fx.standard();
        // i from 1 to 20 gives c01 at level 1 with gold 5 up to c20 at level 20 with gold 100, so
        // gold rises with the name.
        for (int i = 1; i <= 20; ++i)
            fx.write("charfile/" + nameOf(i), character(i, "GLD=" + QByteArray::number(i * 5)));
        // GLD is present but not a number: this file counts as holding the key but not as numeric
        // (21 held, 20 numeric).
        fx.write("charfile/word.chr", character(50, "GLD=rico"));
        // No GLD line at all: read and counted, but not among the files that hold the key.
        fx.write("charfile/none.chr", character(50, "Nada=1"));
        QVERIFY(w.Form_Load());
        // Shown so that the controls have real geometry for the context menus, chart mapping and
        // mouse clicks the tests send.
        w.show();
        choose("STATS", "GLD");
    }
    // Section_Click must follow the section change, because the key is then looked up by text in
    // the key list; choosing the key first would search a list that does not belong to the new
    // section.
    void choose(const QString& section, const QString& key)
    {
        controls(w).Section->setCurrentIndex(controls(w).Section->findText(section));
        searchPane(w).Section_Click();
        controls(w).Key->setCurrentIndex(controls(w).Key->findText(key));
    }
    Fixture fx;
    MessageCatcher messages;
    frmMain w{fx.path()};
};

// Keeps only top-level widgets that are a frmDistribution and also carry that object name;
// rightClick compares this list before and after to find a window that just opened.
QList<frmDistribution*> distributions()
{
    QList<frmDistribution*> found;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<frmDistribution*>(top); d && top->objectName() == QLatin1String("frmDistribution"))
            found.append(d);
    return found;
}

// A right click at `at` in `control`; the entry of the menu it shows, if
// any, is kept and chosen as a user chooses it. The window it opened, or none.
frmDistribution* rightClick(QWidget* control, const QPoint& at, QString* offered = nullptr)
{
    // Taken before the event, so any window found afterwards and missing from here is one this
    // click opened.
    const QList<frmDistribution*> before = distributions();
    // A zero-delay timer fires once the event loop turns, which is inside the popup menu's own
    // loop if the handler shows one; it then picks the first entry and presses Return. With no
    // active popup, or an empty one, it does nothing and `offered` keeps its earlier text, so
    // callers clear it first.
    QTimer::singleShot(0, [offered] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu->actions().isEmpty())
            return;
        if (offered)
            *offered = menu->actions().first()->text();
        menu->setActiveAction(menu->actions().first());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The event carries both the position in the control and the same point on screen; sendEvent
    // delivers it at once, before this function goes on.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, control->mapToGlobal(at));
    QApplication::sendEvent(control, &event);
    // When no menu opened, the timer is still pending; running events here lets it fire now and
    // find nothing, instead of firing later inside another test.
    QApplication::processEvents();
    // Returns the first window not seen before, or null when the click opened none.
    for (frmDistribution* d : distributions())
        if (!before.contains(d))
            return d;
    return nullptr;
}

// Spins the event loop for up to 20 seconds until the window's read ends; false on timeout.
bool ends(frmDistribution* d)
{
    return QTest::qWaitFor([d] { return !d->running(); }, 20000);
}

// Opened from the key list on STATS GLD, and read to the end.
frmDistribution* openGold(Gold& g)
{
    // Same right click as a user on the key list; a window that opened but did not finish reading
    // in time yields null, so the caller's QVERIFY fails.
    frmDistribution* d = rightClick(controls(g.w).Key, controls(g.w).Key->rect().center());
    if (d && !ends(d))
        return nullptr;
    return d;
}

QString figure(const frmDistribution* d, Figure f)
{
    // The Figure value is used as an index into the window's figure labels.
    return d->figures[size_t(f)]->text();
}

QList<double> barValues(const frmDistribution* d)
{
    // One height per bin, in bin order, read from the bar set.
    QList<double> values;
    for (int i = 0; i < d->bars->count(); ++i)
        values.append(d->bars->at(i));
    return values;
}

// A left click in a bar's column: halfway up the bar, or `aboveTop` of the
// way from its top to the top of the chart's count axis.
void clickBar(frmDistribution* d, int bin, double aboveTop = 0)
{
    // Events are run first so the chart's layout and axes are current before a value is mapped to
    // a point.
    QApplication::processEvents();
    const double top = d->bars->at(bin);
    // For bin 0 with a height of 3 and an axis maximum of 5, aboveTop 0.9 gives 3 + (5 − 3) × 0.9
    // = 4.8, while aboveTop 0 gives 1.5, halfway up the bar.
    const double count = aboveTop > 0 ? top + (d->countAxis->max() - top) * aboveTop : top / 2;
    // The bin index is the x and the count the y in the series' value space; the point then goes
    // from chart to scene to view, where the viewport takes the click.
    const QPointF inChart = d->chart->mapToPosition(QPointF(bin, count), d->series);
    const QPoint inView = d->chartView->mapFromScene(d->chart->mapToScene(inChart));
    QTest::mouseClick(d->chartView->viewport(), Qt::LeftButton, {}, inView);
}

}  // namespace

class TestDistribution : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void opensFromTheKeyList();
    void noMenuWithoutOneKey();
    void opensFromAKeyRowOfTheReport();
    void figuresAreTheCores();
    void barListsItsFiles();
    void barRefusedWhileACommandRuns();
    void fileOpensInTheReport();
    void filterOnASecondKey();
    void refusedFilters_data();
    void refusedFilters();
    void stopEndsIt_data();
    void stopEndsIt();
    void isACommandOfTheWindow();
    void askedAgainFromMemory();
    void shortEdges_data();
    void shortEdges();
};

void TestDistribution::cleanup()
{
    // Runs after each test: removes any read hook so a slow or failing disk does not carry into
    // the next test, and deletes the distribution windows still open so the next test's
    // before/after lists see only its own.
    platform::faults::clear();
    qDeleteAll(distributions());
}

void TestDistribution::opensFromTheKeyList()
{
    Gold g;
    QString offered;
    frmDistribution* d = rightClick(controls(g.w).Key, controls(g.w).Key->rect().center(), &offered);
    QVERIFY(d);
    // The first entry of the menu names the key chosen in the key list.
    QCOMPARE(offered, QStringLiteral("Distribución de GLD..."));
    QCOMPARE(d->windowTitle(), QStringLiteral("Distribución"));
    QVERIFY(d->isWindow());
    QVERIFY(d->isVisible());
    QCOMPARE(d->section(), QStringLiteral("STATS"));
    QCOMPARE(d->key(), QStringLiteral("GLD"));
    QCOMPARE(d->lblHead->text(), QStringLiteral("[STATS] GLD"));
    QVERIFY(ends(d));
    // Only c01 to c20 hold a numeric gold, so 20.
    QCOMPARE(figure(d, Figure::Numeric), QStringLiteral("20"));
    // The main window's controls are where they were.
    QCOMPARE(controls(g.w).Key->currentText(), QStringLiteral("GLD"));
    // Opening the window leaves the main window's key choice and its results list as they were.
    QVERIFY(controls(g.w).ResFiles->count() == 0);
}

// "[TODO]" stands for every key, and an empty list for none: no menu.
void TestDistribution::noMenuWithoutOneKey()
{
    Gold g;
    controls(g.w).Key->setCurrentIndex(0);
    QCOMPARE(controls(g.w).Key->currentText(), QStringLiteral("[TODO]"));
    QString offered;
    QVERIFY(!rightClick(controls(g.w).Key, controls(g.w).Key->rect().center(), &offered));
    QVERIFY(offered.isEmpty());
    // With the list emptied there is no current key, and again no menu is shown.
    controls(g.w).Key->clear();
    QVERIFY(!rightClick(controls(g.w).Key, controls(g.w).Key->rect().center(), &offered));
    QVERIFY(offered.isEmpty());
}

// A key row offers its key in the section above it; a header, a comment
// and a line without "=" offer nothing.
void TestDistribution::opensFromAKeyRowOfTheReport()
{
    Gold g;
    // c03 is rewritten with a comment line "; nota=1" and a bare "suelta" without "=", keeping ELV
    // 3 and GLD 15, so the report has rows of each kind to right-click.
    g.fx.write("charfile/c03.chr", crlf({"[INIT]", "Genero=Mujer", "; nota=1", "", "[STATS]", "ELV=3", "GLD=15", "suelta"}));
    reportPane(g.w).Reporter(nameOf(3));
    ReportView* table = controls(g.w).FileReport;
    // The centre of the row whose text matches, in viewport coordinates, where the right click is
    // sent.
    const auto at = [&](const QString& text) {
        const QModelIndex row = reportRow(table, text);
        return table->visualRect(row).center();
    };
    QString offered;
    frmDistribution* d = rightClick(table->viewport(), at("ELV"), &offered);
    QVERIFY(d);
    QCOMPARE(offered, QStringLiteral("Distribución de ELV..."));
    QCOMPARE(d->section(), QStringLiteral("STATS"));
    QCOMPARE(d->key(), QStringLiteral("ELV"));
    QVERIFY(ends(d));
    // The highest ELV is 50, from word.chr and none.chr.
    QCOMPARE(figure(d, Figure::Max), QStringLiteral("50"));
    d = rightClick(table->viewport(), at("Genero"), &offered);
    QVERIFY(d);
    QCOMPARE(d->section(), QStringLiteral("INIT"));
    QCOMPARE(d->key(), QStringLiteral("Genero"));
    QVERIFY(ends(d));
    // Every one of the 22 files holds Genero, and since none of its values is a number, Numeric is
    // 0.
    QCOMPARE(figure(d, Figure::Held), QStringLiteral("22"));
    QCOMPARE(figure(d, Figure::Numeric), QStringLiteral("0"));
    for (const QString& text : {QStringLiteral("[STATS]"), QStringLiteral("; nota"), QStringLiteral("suelta")}) {
        // The row is checked to exist first, so a null result below means no menu, not a missing
        // row.
        QVERIFY2(reportRow(table, text).isValid(), qPrintable(text));
        offered.clear();
        QVERIFY2(!rightClick(table->viewport(), at(text), &offered), qPrintable(text));
        QVERIFY2(offered.isEmpty(), qPrintable(text));
    }
}

void TestDistribution::figuresAreTheCores()
{
    Gold g;
    frmDistribution* d = openGold(g);
    QVERIFY(d);
    // The core summary is computed here over the same folder, file list, key and top count, so the
    // window's figures can be checked against it and not only against known numbers.
    const std::atomic<bool> stop = false;
    search::SummaryOptions options;
    options.top = frmDistribution::kTop;
    const search::KeySummary core = search::summarize({g.w.shared().sCHRPath, controls(g.w).lvwFiles->names()},
                                                      search::readingTest("STATS", "GLD"), options, stop);
    // Known: 22 files, 21 with gold, 20 numbers from 5 to 100.
    const std::pair<Figure, QString> known[] = {
        {Figure::Read, "22"},  {Figure::Counted, "22"}, {Figure::Held, "21"},   {Figure::Numeric, "20"},
        {Figure::Min, "5"},    {Figure::Max, "100"},    {Figure::Mean, "52.5"}, {Figure::Median, "50"},
        {Figure::P90, "90"},   {Figure::P99, "100"},    {Figure::P999, "100"},
    };
    // Of 5, 10, … 100 the mean is 1050 / 20 = 52.5; the expected median is 50, a value held, and
    // not 52.5.
    for (const auto& [f, text] : known)
        QCOMPARE(figure(d, f), text);
    QCOMPARE(figure(d, Figure::Read), QString::number(core.read));
    QCOMPARE(figure(d, Figure::Held), QString::number(core.held));
    QCOMPARE(figure(d, Figure::Min), search::figureText(core.min));
    QCOMPARE(figure(d, Figure::Max), search::figureText(core.max));
    QCOMPARE(figure(d, Figure::Mean), search::meanText(core.mean));
    QCOMPARE(figure(d, Figure::Median), search::figureText(core.median));
    QCOMPARE(figure(d, Figure::P90), search::figureText(core.p90));
    QCOMPARE(figure(d, Figure::P99), search::figureText(core.p99));
    QCOMPARE(figure(d, Figure::P999), search::figureText(core.p999));
    // Bins of 20 from 0; the last holds 100.
    QCOMPARE(barValues(d), (QList<double>{3, 4, 4, 4, 5}));
    // Bins of 20 from 0 over 5…100: 5, 10, 15 give 3; 20–35 give 4; 40–55 and 60–75 give 4 each;
    // the last bin holds 80, 85, 90, 95 and 100, giving 5.
    QCOMPARE(int(core.histogram.bins.size()), d->bars->count());
    QCOMPARE(d->binAxis->categories(), (QStringList{"0", "20", "40", "60", "80"}));
    QCOMPARE(d->chart->title(), QStringLiteral("Archivos por valor (de a 20)"));
    // Each list holds 10 files: the highest starts at c20 with 100, the lowest runs from c01 to
    // c10.
    QCOMPARE(d->lstHighest->topLevelItemCount(), 10);
    QCOMPARE(d->lstHighest->topLevelItem(0)->text(0), nameOf(20));
    QCOMPARE(d->lstHighest->topLevelItem(0)->text(1), QStringLiteral("100"));
    QCOMPARE(d->lstLowest->topLevelItem(0)->text(0), nameOf(1));
    QCOMPARE(d->lstLowest->topLevelItem(9)->text(0), nameOf(10));
    QCOMPARE(d->lblStatus->text(), QStringLiteral("Listo: 22 archivo(s) leídos."));
    // Stop is disabled once the read has ended.
    QVERIFY(!d->cmdStop->isEnabled());
}

void TestDistribution::barListsItsFiles()
{
    Gold g;
    // An entry put in beforehand shows that a bar click replaces the results rather than adding to
    // them.
    controls(g.w).ResFiles->addItem(QStringLiteral("antes.chr"));
    frmDistribution* d = openGold(g);
    QVERIFY(d);
    // Bin 1 covers 20 to 40.
    clickBar(d, 1);
    // 20, 25, 30 and 35, in the list's order; what was there before is gone.
    QCOMPARE(entries(controls(g.w).ResFiles), (QStringList{nameOf(4), nameOf(5), nameOf(6), nameOf(7)}));
    QCOMPARE(controls(g.w).lblStatus->text(), QStringLiteral("4 archivo(s) con GLD en 20 – 40 ... Esperando laburo..."));
    clickBar(d, 4);
    QCOMPARE(entries(controls(g.w).ResFiles), (QStringList{nameOf(16), nameOf(17), nameOf(18), nameOf(19), nameOf(20)}));
    // High above a bar, in its column, as for one too low to hit.
    QVERIFY(d->countAxis->max() > d->bars->at(0));
    // Bin 0 is only 3 high, under the axis top, so a click at 90% of the way from its top to the
    // axis top still falls in its column and lists c01 to c03.
    clickBar(d, 0, 0.9);
    QCOMPARE(entries(controls(g.w).ResFiles), (QStringList{nameOf(1), nameOf(2), nameOf(3)}));
    // A listed file opens in the report as after a search.
    const QRect first = controls(g.w).ResFiles->visualRect(controls(g.w).ResFiles->model()->index(0, 0));
    // A click on the first listed file, c01, loads it into the report.
    QTest::mouseClick(controls(g.w).ResFiles->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(controls(g.w).lblFileName->text(), nameOf(1));
}

void TestDistribution::barRefusedWhileACommandRuns()
{
    Gold g;
    frmDistribution* d = openGold(g);
    QVERIFY(d);
    controls(g.w).ResFiles->addItem(QStringLiteral("del comando.chr"));
    {
        // While this CommandRun lives it holds the window's single run slot; started() confirms it
        // took it. A bar click meanwhile leaves the results alone and says why in the window's
        // status.
        const CommandRun command(g.w.shared());
        QVERIFY(command.started());
        clickBar(d, 0);
        QCOMPARE(entries(controls(g.w).ResFiles), QStringList{"del comando.chr"});
        QCOMPARE(d->lblStatus->text(), QStringLiteral("Hay un comando en curso: los resultados son suyos hasta que termine."));
    }
    // Once the block has ended and the command with it, the same click lists bin 0's files.
    clickBar(d, 0);
    QCOMPARE(entries(controls(g.w).ResFiles), (QStringList{nameOf(1), nameOf(2), nameOf(3)}));
}

void TestDistribution::fileOpensInTheReport()
{
    Gold g;
    frmDistribution* d = openGold(g);
    QVERIFY(d);
    QTreeWidgetItem* top = d->lstHighest->topLevelItem(0);
    // c20, at the top of the highest list, opens in the report with its GLD cell 100 and becomes
    // the current row of the file list.
    QTest::mouseClick(d->lstHighest->viewport(), Qt::LeftButton, {}, d->lstHighest->visualItemRect(top).center());
    QCOMPARE(controls(g.w).lblFileName->text(), nameOf(20));
    QCOMPARE(cell(controls(g.w).FileReport, reportRow(controls(g.w).FileReport, "GLD").row(), 1), QStringLiteral("100"));
    QCOMPARE(controls(g.w).lvwFiles->currentIndex().row(), controls(g.w).lvwFiles->rowOf(nameOf(20)));
    QTreeWidgetItem* low = d->lstLowest->topLevelItem(2);
    // The third of the lowest list is c03.
    QTest::mouseClick(d->lstLowest->viewport(), Qt::LeftButton, {}, d->lstLowest->visualItemRect(low).center());
    QCOMPARE(controls(g.w).lblFileName->text(), nameOf(3));
}

// ELV <= 10 leaves c01 to c10: gold 5 to 50.
void TestDistribution::filterOnASecondKey()
{
    Gold g;
    frmDistribution* d = openGold(g);
    QVERIFY(d);
    d->cmbFilterSection->setCurrentIndex(d->cmbFilterSection->findText("STATS"));
    // The section is chosen first and its click fills the key list with STATS' keys in file order:
    // ELV, GLD, EXP.
    d->cmbFilterSection_Click();
    QCOMPARE(entries(d->cmbFilterKey), (QStringList{"ELV", "GLD", "EXP"}));
    d->cmbFilterKey->setCurrentIndex(0);
    d->txtFilterCondition->setText("<=10");
    d->cmdFilter->click();
    // Applying the filter starts a new read at once.
    QVERIFY(d->running());
    QVERIFY(ends(d));
    QCOMPARE(d->lblHead->text(), QStringLiteral("[STATS] GLD, solo donde [STATS] ELV <= 10"));
    // All 22 files are still read, but only c01 to c10 pass ELV <= 10; their gold 5 to 50 gives a
    // mean of 275 / 10 = 27.5.
    QCOMPARE(figure(d, Figure::Read), QStringLiteral("22"));
    QCOMPARE(figure(d, Figure::Counted), QStringLiteral("10"));
    QCOMPARE(figure(d, Figure::Numeric), QStringLiteral("10"));
    QCOMPARE(figure(d, Figure::Max), QStringLiteral("50"));
    QCOMPARE(figure(d, Figure::Mean), QStringLiteral("27.5"));
    QCOMPARE(d->lstHighest->topLevelItem(0)->text(0), nameOf(10));
    // A typed key of another section; a text condition.
    d->cmbFilterSection->setCurrentIndex(d->cmbFilterSection->findText("INIT"));
    d->cmbFilterSection_Click();
    // A key typed rather than chosen; every file's Genero is Mujer, so "Hombre" passes none:
    // nothing counted, no Min, no bars.
    d->cmbFilterKey->setEditText("Genero");
    d->txtFilterCondition->setText("Hombre");
    d->cmdFilter->click();
    QVERIFY(ends(d));
    QCOMPARE(figure(d, Figure::Counted), QStringLiteral("0"));
    QCOMPARE(figure(d, Figure::Min), QString());
    QCOMPARE(d->bars->count(), 0);
    QCOMPARE(d->lblHead->text(), QStringLiteral("[STATS] GLD, solo donde [INIT] Genero Hombre"));
    // Removing the filter empties the condition and reads again over every file.
    d->cmdNoFilter->click();
    QVERIFY(ends(d));
    QCOMPARE(d->lblHead->text(), QStringLiteral("[STATS] GLD"));
    QCOMPARE(figure(d, Figure::Counted), QStringLiteral("22"));
    QCOMPARE(figure(d, Figure::Numeric), QStringLiteral("20"));
    QVERIFY(d->txtFilterCondition->text().isEmpty());
}

void TestDistribution::refusedFilters_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("messages");
    // The status of the first finished read, which a refused filter leaves in place.
    const QString done = QStringLiteral("Listo: 22 archivo(s) leídos.");
    QTest::newRow("no key") << "" << "<10" << "Elegí la clave del filtro." << QStringList();
    QTest::newRow("no condition") << "ELV" << "" << "Escribí la condición del filtro." << QStringList();
    // "!" alone is refused with the search's own error text.
    QTest::newRow("bang alone") << "ELV" << "!" << "Error al procesa directiva!" << QStringList();
    // A condition not read whole is refused with a message saying how it would be taken, and the
    // status stays at "done".
    QTest::newRow("not whole") << "ELV" << "<10.000.000" << done
                               << QStringList{QStringLiteral("La condición «<10.000.000» no se lee entera: se tomaría "
                                                             "como «< 10».\nDespués de >, <, =, !=, >=, <= o <> va un "
                                                             "solo número, sin puntos de miles, comas ni letras: por "
                                                             "ejemplo >=10000000.")};
}

// A filter the search would refuse runs nothing: the figures stay.
void TestDistribution::refusedFilters()
{
    QFETCH(QString, key);
    QFETCH(QString, condition);
    QFETCH(QString, status);
    QFETCH(QStringList, messages);
    Gold g;
    frmDistribution* d = openGold(g);
    QVERIFY(d);
    // The key is typed straight into the filter key list with no section chosen; the click must
    // not start a read, and the figures and five bars from the first read stay.
    d->cmbFilterKey->setEditText(key);
    d->txtFilterCondition->setText(condition);
    d->cmdFilter->click();
    QVERIFY(!d->running());
    QCOMPARE(d->lblStatus->text(), status);
    QCOMPARE(g.messages.messages, messages);
    QCOMPARE(d->lblHead->text(), QStringLiteral("[STATS] GLD"));
    QCOMPARE(figure(d, Figure::Counted), QStringLiteral("22"));
    QCOMPARE(d->bars->count(), 5);
}

void TestDistribution::stopEndsIt_data()
{
    QTest::addColumn<bool>("mainStop");
    QTest::newRow("its own Detener") << false;
    QTest::newRow("the main window's Detener") << true;
}

void TestDistribution::stopEndsIt()
{
    // Chooses whether the window's own Detener or the main window's Detener ends the read.
    QFETCH(bool, mainStop);
    Fixture fx;
    fx.standard();
    constexpr int kFiles = 400;
    for (int i = 0; i < kFiles; ++i)
        fx.write(QStringLiteral("charfile/s%1.chr").arg(i, 3, 10, QLatin1Char('0')), character(1, "GLD=" + QByteArray::number(i)));
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    w.show();
    controls(w).Section->setCurrentIndex(controls(w).Section->findText("STATS"));
    searchPane(w).Section_Click();
    controls(w).Key->setCurrentIndex(controls(w).Key->findText("GLD"));
    // A slow disk: 400 reads of 5 ms over 8 in flight take a quarter of a second at least.
    platform::faults::setReadFailure([](const QString&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Returning false means the read does not fail; it only waits 5 ms.
        return false;
    });
    // The window starts reading as it opens, so it is running with Stop enabled right away.
    frmDistribution* d = rightClick(controls(w).Key, controls(w).Key->rect().center());
    QVERIFY(d);
    QVERIFY(d->running());
    QVERIFY(d->cmdStop->isEnabled());
    // Waits until some files are done, so Stop lands in the middle of the read.
    QVERIFY(QTest::qWaitFor([d] { return d->progress->value() > 0; }, 20000));
    QVERIFY(d->lblStatus->text().startsWith(QStringLiteral("Leyendo ")));
    // A command of the window while it reads: the others wait for it.
    QVERIFY(w.shared().runInProgress());
    QVERIFY(!controls(w).Section->isEnabled());
    (mainStop ? controls(w).Command1 : d->cmdStop)->click();
    QVERIFY(ends(d));
    // Ending the read frees the slot and unlocks Section.
    QVERIFY(!w.shared().runInProgress());
    QVERIFY(controls(w).Section->isEnabled());
    // Without the hook the rest of this test reads at full speed.
    platform::faults::clear();
    const search::KeySummary& s = d->summary();
    QVERIFY(s.stopped);
    // Fewer than 400 done proves the read ended early; the Read figure and the status count only
    // the files done.
    QVERIFY2(s.done < kFiles, qPrintable(QString::number(s.done)));
    QCOMPARE(figure(d, Figure::Read), QString::number(s.read));
    QCOMPARE(d->lblStatus->text(),
             QStringLiteral("Detenido después de %1 de %2 archivos: las cifras son de esos.").arg(s.done).arg(kFiles));
    QVERIFY(!d->cmdStop->isEnabled());
    // Closed while it reads: the window goes at once, its thread with it.
    platform::faults::setReadFailure([](const QString&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return false;
    });
    d->cmdNoFilter->click();
    QVERIFY(d->running());
    // The QPointer turns null when the window is destroyed, so waiting on it checks that a close
    // during a read ends in the window going away.
    QPointer<frmDistribution> closing(d);
    d->close();
    QVERIFY(QTest::qWaitFor([&] { return closing.isNull(); }, 20000));
}

// Read only while no other command of the window runs; asked for again
// once that one has ended, it reads.
void TestDistribution::isACommandOfTheWindow()
{
    Gold g;
    frmDistribution* d = openGold(g);
    QVERIFY(d);
    const QString before = figure(d, Figure::Read);
    {
        // Holding the run slot makes the request to read again be refused: nothing runs, Stop
        // stays off, and the status asks for it once the other command ends.
        const CommandRun command(g.w.shared());
        QVERIFY(command.started());
        d->cmdNoFilter->click();
        QVERIFY(!d->running());
        QCOMPARE(d->lblStatus->text(), QStringLiteral("Hay otro comando en curso: pídala de nuevo cuando termine."));
        QVERIFY(!d->cmdStop->isEnabled());
    }
    // With the slot free the same request reads; the files are unchanged, so the Read figure is
    // too, and the slot is free again afterwards.
    d->cmdNoFilter->click();
    QVERIFY(ends(d));
    QCOMPARE(figure(d, Figure::Read), before);
    QVERIFY(!g.w.shared().runInProgress());
}

// A key read once is answered from memory the next time it is asked
// about: with every read failing, the figures are those of the first.
void TestDistribution::askedAgainFromMemory()
{
    Gold g;
    frmDistribution* first = openGold(g);
    QVERIFY(first);
    QStringList before;
    for (const QLabel* f : first->figures)
        before << f->text();
    first->close();
    // Every read fails from here until the hook is cleared, so the figures of the second window
    // can only come from what was kept of the first read.
    platform::faults::setReadFailure([](const QString&) { return true; });
    frmDistribution* again = openGold(g);
    platform::faults::clear();
    QVERIFY(again);
    QStringList after;
    for (const QLabel* f : again->figures)
        after << f->text();
    QCOMPARE(after, before);
    // No file is listed as unreadable, so the failing hook was never reached for this key.
    QVERIFY(again->summary().unreadable.isEmpty());
}

void TestDistribution::shortEdges_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("below a thousand") << 999.0 << "999";
    // Exactly 1000 shortens to "1k", while 1500, not a whole number of thousands, stays whole.
    QTest::newRow("a thousand") << 1000.0 << "1k";
    QTest::newRow("not round") << 1500.0 << "1500";
    // 2 500 000 is not a whole number of millions, so it is told in thousands as "2500k".
    QTest::newRow("round thousands") << 2500000.0 << "2500k";
    QTest::newRow("millions") << 2e6 << "2M";
    QTest::newRow("thousands of millions") << 1e10 << "10G";
    // A negative round value keeps its sign, "-5k"; 0.5 stays as it is.
    QTest::newRow("below zero") << -5000.0 << "-5k";
    QTest::newRow("a fraction") << 0.5 << "0.5";
}

// Under the bars, round ends are short; the tooltip and the status line
// tell them whole.
void TestDistribution::shortEdges()
{
    QFETCH(double, value);
    QFETCH(QString, shown);
    // shortEdge takes a double and gives the label under a bar.
    QCOMPARE(windowtexts::shortEdge(value), shown);
}

// QTEST_MAIN makes the application and runs every private slot in order, with cleanup after each;
// the moc include builds the meta-object for the Q_OBJECT class declared in this file.
QTEST_MAIN(TestDistribution)
#include "test_distribution.moc"
