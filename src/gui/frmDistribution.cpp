/*
 * A top-level window, owned by the main window, that reads one key's values from the listed files
 * and shows them as a bar chart, summary figures and the highest and lowest files. The constructor
 * builds the controls, connects the DistributionRun callbacks and starts a first run at once.
 * showProgress follows the reading, and finished stores the summary and fills every view from it.
 * Applying a filter runs start again with one extra key condition, and clearing it runs start with
 * none. A click on a bar maps to a bin through the event filter and lists that bin's files in the
 * main window's results, while a click on a ranked file emits openAsked.
 */
#include "frmDistribution.h"

#include "keylist.h"
#include "windowshared.h"
#include "messagebox.h"
#include "namelists.h"
#include "files/failuretext.h"
#include "search/condition.h"
#include "search/figuretext.h"
#include "search/filetest.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStringBuilder>
#include <QTreeWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Builds a two-column list. The name column stretches, and the value column is not stretched
// because showRanked sizes it to its contents.
QTreeWidget* rankedList(QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setHeaderLabels(windowtexts::rankedColumns());
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setStretchLastSection(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// The group box has no parent here; it is reparented when the layout that receives it is
// installed.
QGroupBox* framed(const QString& title, QWidget* inside)
{
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(inside);
    return box;
}

}  // namespace

// Qt::Window makes this a separate window, while the main window as parent still owns it and
// deletes it.
frmDistribution::frmDistribution(WindowShared& shared, const QStringList& sections, const QString& section,
                                 const QString& key)
    : QWidget(&shared.window(), Qt::Window), m_shared(shared), m_sections(sections), m_section(section), m_key(key),
      m_run(shared)
{
    setObjectName(QStringLiteral("frmDistribution"));
    // Closing the window destroys it, together with its run.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(windowtexts::distributionTitle());
    setFont(shared.window().font());
    resize(820, 620);

    lblHead = new QLabel(windowtexts::distributionHead(section, key));
    lblHead->setTextFormat(Qt::PlainText);
    QFont headFont = lblHead->font();
    headFont.setBold(true);
    lblHead->setFont(headFont);

    bars = new QBarSet(windowtexts::histogramAxis());
    series = new QBarSeries;
    series->append(bars);
    // Each bar takes nine tenths of its category, which leaves a gap between neighbouring bins.
    series->setBarWidth(0.9);
    // A handful of files far above the rest make bars too low to see: each
    // bar says its count.
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    chart = new QChart;
    chart->addSeries(series);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    binAxis = new QBarCategoryAxis;
    countAxis = new QValueAxis;
    // Counts are whole numbers, so the axis labels show no decimals.
    countAxis->setLabelFormat(QStringLiteral("%d"));
    countAxis->setTitleText(windowtexts::histogramAxis());
    chart->addAxis(binAxis, Qt::AlignBottom);
    chart->addAxis(countAxis, Qt::AlignLeft);
    series->attachAxis(binAxis);
    series->attachAxis(countAxis);
    chartView = new QChartView(chart);
    chartView->setRenderHint(QPainter::Antialiasing);
    chartView->setMinimumSize(420, 300);

    lstHighest = rankedList(this);
    lstLowest = rankedList(this);

    progress = new QProgressBar;
    progress->setTextVisible(false);
    progress->setMaximumWidth(160);
    lblStatus = new QLabel;
    lblStatus->setTextFormat(Qt::PlainText);
    cmdStop = new QPushButton(windowtexts::stopCaption());
    cmdStop->setToolTip(windowtexts::distributionStopTip());
    cmdStop->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(chartView, 1);
    top->addWidget(buildFigures());
    auto* lists = new QHBoxLayout;
    lists->addWidget(framed(windowtexts::highestCaption(), lstHighest));
    lists->addWidget(framed(windowtexts::lowestCaption(), lstLowest));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(progress);
    bottom->addWidget(lblStatus, 1);
    bottom->addWidget(cmdStop);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHead);
    // The chart row and the ranked lists share the height in a 3 to 2 ratio.
    layout->addLayout(top, 3);
    layout->addLayout(lists, 2);
    layout->addWidget(buildFilter());
    layout->addLayout(bottom);

    // A bar of a handful of files beside one of thousands is too low to
    // hit: a click anywhere in its column counts.
    chartView->viewport()->installEventFilter(this);
    // The hovered bin indexes m_summary. start clears the bars together with the summary and
    // finished refills them from the same summary, so every bar that can be hovered has a matching
    // bin.
    connect(bars, &QBarSet::hovered, this, [this](bool over, int bin) {
        chartView->setToolTip(over ? windowtexts::binTip(binText(bin), m_summary.histogram.bins.at(size_t(bin)).count)
                                   : QString());
    });
    for (QTreeWidget* list : {lstHighest, lstLowest}) {
        connect(list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { ranked_Click(item); });
        connect(list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { ranked_Click(item); });
    }
    // The main window's Detener ends this reading too: it runs as the window's command.
    connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
    // The callbacks are set before the first start, so no progress or finish is missed.
    m_run.onProgress = [this](const DistributionRun::Progress& at) { showProgress(at); };
    m_run.onFinished = [this](const search::KeySummary& summary) { finished(summary); };
    // The first run has no extra conditions.
    start({});
}

frmDistribution::~frmDistribution() = default;

bool frmDistribution::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on the chart's viewport counts, and only once the chart has bars.
    if (watched == chartView->viewport() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && bars->count() > 0) {
        // The position goes from viewport to scene to chart coordinates, because plotArea is given
        // in chart coordinates.
        const QPointF at = chart->mapFromScene(chartView->mapToScene(static_cast<QMouseEvent*>(event)->position().toPoint()));
        if (chart->plotArea().contains(at)) {
            // Bar n is centred on category value n, so rounding picks the nearest column. For
            // example, x = 2.4 gives bin 2 and x = 2.6 gives bin 3. A click past either end can
            // round to -1 or to the bin count, and bar_Click rejects both.
            const double column = chart->mapToValue(at, series).x();
            bar_Click(int(std::lround(column)));
        }
    }
    // The event is always passed on, so the chart still handles the click itself.
    return QWidget::eventFilter(watched, event);
}

QWidget* frmDistribution::buildFigures()
{
    auto* box = new QWidget;
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignLeft);
    // Adds one row per Figure, from 0 to P999. Each caption is the figure's text followed by a
    // colon.
    for (int i = 0; i < kFigures; ++i) {
        figures[size_t(i)] = new QLabel;
        figures[size_t(i)]->setTextFormat(Qt::PlainText);
        figures[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The figures can be selected, so their values can be copied.
        figures[size_t(i)]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        figures[size_t(i)]->setMinimumWidth(90);
        form->addRow(windowtexts::distributionFigure(Figure(i)) + u':', figures[size_t(i)]);
    }
    return box;
}

QWidget* frmDistribution::buildFilter()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    cmbFilterSection = new QComboBox;
    cmbFilterSection->addItems(m_sections);
    // findText returns -1 for a section that is not listed; in that case the first entry is
    // chosen.
    cmbFilterSection->setCurrentIndex(std::max(0, cmbFilterSection->findText(m_section)));
    cmbFilterSection->setToolTip(windowtexts::filterKeyTip());
    cmbFilterKey = new QComboBox;
    // The key box is editable, so a key that is not in the list can be typed.
    cmbFilterKey->setEditable(true);
    cmbFilterKey->setMinimumContentsLength(10);
    cmbFilterKey->setToolTip(windowtexts::filterKeyTip());
    txtFilterCondition = new QLineEdit;
    txtFilterCondition->setToolTip(windowtexts::filterConditionTip());
    cmdFilter = new QPushButton(windowtexts::filterApplyCaption());
    cmdNoFilter = new QPushButton(windowtexts::filterClearCaption());
    auto* caption = new QLabel(windowtexts::filterCaption());
    layout->addWidget(caption);
    layout->addWidget(cmbFilterSection);
    layout->addWidget(cmbFilterKey);
    layout->addWidget(txtFilterCondition, 1);
    layout->addWidget(cmdFilter);
    layout->addWidget(cmdNoFilter);
    // The key list is filled for the starting section once here. activated fires only when the
    // user chooses a section.
    cmbFilterSection_Click();
    connect(cmbFilterSection, &QComboBox::activated, this, [this] { cmbFilterSection_Click(); });
    connect(cmdFilter, &QPushButton::clicked, this, [this] { cmdFilter_Click(); });
    // Pressing Return in the condition field applies the filter, just as the button does.
    connect(txtFilterCondition, &QLineEdit::returnPressed, this, [this] { cmdFilter_Click(); });
    connect(cmdNoFilter, &QPushButton::clicked, this, [this] { cmdNoFilter_Click(); });
    return row;
}

// The filter's keys are the section's as the search frame lists them, but
// for the entry that stands for all of them; any other key may be typed.
void frmDistribution::cmbFilterSection_Click()
{
    cmbFilterKey->clear();
    QStringList keys = keyList(cmbFilterSection->currentText());
    keys.removeAll(windowtexts::allKeys());
    cmbFilterKey->addItems(keys);
}

void frmDistribution::start(std::vector<search::KeyCondition> also)
{
    // Keeps a snapshot of the folder and listed names for this run. bar_Click maps rows back into
    // this snapshot, so later changes to the main list do not shift them.
    m_files = {m_shared.sCHRPath, m_shared.lvwFiles->names()};
    // Everything from the previous run is cleared, so none of it stays on screen while the new
    // reading runs.
    m_summary = {};
    bars->remove(0, bars->count());
    binAxis->clear();
    chart->setTitle({});
    for (QLabel* figure : figures)
        figure->clear();
    lstHighest->clear();
    lstLowest->clear();
    lblStatus->setToolTip({});
    cmdStop->setEnabled(true);
    search::SummaryOptions options;
    // kTop sets how many files each ranked list gets. binRows is set so that bar_Click can ask
    // rowsOf for a bin's rows.
    options.top = kTop;
    options.binRows = true;
    // As the window's searches: a key asked about again is answered from memory.
    options.columns = &m_shared.keyColumns;
    // If the run refuses to start, only the busy message is shown, and Stop stays disabled.
    if (!m_run.start(m_files, search::readingTest(m_section, m_key, std::move(also)), options)) {
        cmdStop->setEnabled(false);
        lblStatus->setText(windowtexts::distributionBusy());
        return;
    }
    // Shows 0 of the file count right away, before the run reports any progress.
    showProgress({0, m_files.size(), 0});
}

void frmDistribution::showProgress(const DistributionRun::Progress& at)
{
    // A range of 0 to 0 would make the bar show as busy. With no files the range becomes 0 to 1
    // with value 0 instead.
    progress->setRange(0, std::max(1, at.total));
    progress->setValue(at.done);
    // Progress that arrives after the run has ended does not overwrite the final status text.
    if (m_run.running())
        lblStatus->setText(windowtexts::distributionReading(at.done, at.total));
}

void frmDistribution::finished(const search::KeySummary& summary)
{
    m_summary = summary;
    cmdStop->setEnabled(false);
    showFigures();
    showHistogram();
    showRanked(lstHighest, m_summary.highest);
    showRanked(lstLowest, m_summary.lowest);
    // A stopped run reports how many files were done out of those listed. A complete run reports
    // how many were read.
    QString status = m_summary.stopped ? windowtexts::distributionStopped(m_summary.done, m_files.size())
                                       : windowtexts::distributionDone(m_summary.read);
    if (m_summary.numeric == 0)
        status += u' ' % windowtexts::distributionNoNumbers();
    // The count of unreadable files goes in the status text, and their names go in its tooltip.
    if (!m_summary.unreadable.isEmpty()) {
        status += windowtexts::distributionUnreadable(int(m_summary.unreadable.size()));
        lblStatus->setToolTip(files::notReadText(m_summary.unreadable));
    }
    lblStatus->setText(status);
}

void frmDistribution::showFigures()
{
    const search::KeySummary& s = m_summary;
    // With no numeric values, the figures from Min to P999 are left empty.
    const bool numbers = s.numeric > 0;
    const auto set = [this](Figure figure, const QString& text) { figures[size_t(figure)]->setText(text); };
    set(Figure::Read, QString::number(s.read));
    set(Figure::Counted, QString::number(s.counted));
    set(Figure::Held, QString::number(s.held));
    set(Figure::Numeric, QString::number(s.numeric));
    set(Figure::Min, numbers ? search::figureText(s.min) : QString());
    set(Figure::Max, numbers ? search::figureText(s.max) : QString());
    set(Figure::Mean, numbers ? search::meanText(s.mean) : QString());
    set(Figure::Median, numbers ? search::figureText(s.median) : QString());
    set(Figure::P90, numbers ? search::figureText(s.p90) : QString());
    set(Figure::P99, numbers ? search::figureText(s.p99) : QString());
    set(Figure::P999, numbers ? search::figureText(s.p999) : QString());
}

QString frmDistribution::binText(int bin) const
{
    // at() throws on an index out of range; bar_Click checks the bounds first, and the hovered
    // signal only passes bins of existing bars.
    const search::HistogramBin& b = m_summary.histogram.bins.at(size_t(bin));
    return windowtexts::binLabel(search::figureText(b.from), search::figureText(b.to));
}

void frmDistribution::showHistogram()
{
    const search::Histogram& h = m_summary.histogram;
    QStringList labels;
    qint64 most = 0;
    // Each bin becomes one bar labelled with its lower edge, and most keeps the tallest count.
    for (int bin = 0; bin < int(h.bins.size()); ++bin) {
        bars->append(double(h.bins[size_t(bin)].count));
        labels.append(windowtexts::shortEdge(h.bins[size_t(bin)].from));
        most = std::max(most, h.bins[size_t(bin)].count);
    }
    binAxis->append(labels);
    // The bar labels use the palette's text colour, so they can be read on the window's
    // background.
    bars->setLabelColor(palette().color(QPalette::WindowText));
    series->setLabelsVisible(true);
    // Using at least 1 gives an empty or all-zero histogram a usable range of 0 to 1, and
    // applyNiceNumbers then rounds the axis ends.
    countAxis->setRange(0, double(std::max<qint64>(1, most)));
    countAxis->applyNiceNumbers();
    // The bin width is added to the title only for a linear histogram whose first bin has width.
    // For example, a first bin from 10 to 15 adds a width of 5.
    const bool oneValue = h.bins.empty() || h.bins.front().from == h.bins.front().to;
    chart->setTitle(windowtexts::histogramTitle(
        h.logarithmic, h.logarithmic || oneValue ? QString() : search::figureText(h.bins.front().to - h.bins.front().from)));
}

void frmDistribution::showRanked(QTreeWidget* list, const std::vector<search::RankedFile>& files)
{
    for (const search::RankedFile& file : files) {
        // Column 1 holds the value and is right-aligned, and its width is fitted after all rows
        // are added.
        auto* item = new QTreeWidgetItem(list, {file.name, search::figureText(file.value)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    list->resizeColumnToContents(1);
}

void frmDistribution::bar_Click(int bin)
{
    // Bin indexes from the event filter can fall one past either end; those clicks are ignored.
    if (bin < 0 || size_t(bin) >= m_summary.histogram.bins.size())
        return;
    // A command's results are its own until it ends.
    if (m_shared.runInProgress()) {
        // The results stay unchanged and the reason is shown in this window's status.
        lblStatus->setText(windowtexts::resultsBusy());
        return;
    }
    QStringList names;
    // The rows index the snapshot taken when the run started, not the main window's current list.
    for (const int row : m_summary.rowsOf(bin))
        names.append(m_files.names.at(row));
    m_shared.listInResults(names, windowtexts::binFilesListed(names.size(), m_key, binText(bin)));
}

void frmDistribution::ranked_Click(QTreeWidgetItem* item)
{
    // Activation can pass a null item, and nothing is emitted for it.
    if (item)
        emit openAsked(item->text(0));
}

void frmDistribution::cmdStop_Click()
{
    // The run is only asked to stop here. finished still fills the views, and its summary marks
    // the run as stopped.
    m_run.stop();
}

void frmDistribution::cmdFilter_Click()
{
    // Surrounding spaces are trimmed from the key, so a key made only of spaces counts as empty.
    const QString key = cmbFilterKey->currentText().trimmed();
    if (key.isEmpty()) {
        lblStatus->setText(windowtexts::filterKeyNeeded());
        return;
    }
    const QString typed = txtFilterCondition->text();
    if (typed.isEmpty()) {
        lblStatus->setText(windowtexts::filterConditionNeeded());
        return;
    }
    // Only an accepted condition goes on. A lone bang gives a status error, and a missing or
    // non-whole number gives a message that shows the condition as it was read.
    const search::TypedCondition read = search::readCondition(typed);
    switch (read.reading) {
    case search::TypedCondition::Accepted:
        break;
    case search::TypedCondition::LoneBang:
        lblStatus->setText(windowtexts::processingError());
        return;
    case search::TypedCondition::NoNumber:
    case search::TypedCondition::NotWhole:
        MsgBox(this, windowtexts::conditionNotWhole(typed, search::conditionText(read.condition)));
        return;
    }
    const QString section = cmbFilterSection->currentText();
    // The heading names both the key being summarised and the filter on the other key.
    lblHead->setText(windowtexts::distributionHeadFiltered(m_section, m_key, section, key,
                                                           search::conditionText(read.condition)));
    // The run gets exactly one extra condition, so a new filter replaces the previous one instead
    // of adding to it.
    start({search::keyCondition(section, key, read.condition)});
}

void frmDistribution::cmdNoFilter_Click()
{
    // Clearing the condition text and heading, then running again without conditions, puts the
    // window back to its unfiltered state.
    txtFilterCondition->clear();
    lblHead->setText(windowtexts::distributionHead(m_section, m_key));
    start({});
}
