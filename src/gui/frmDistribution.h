#pragma once
// "Distribución": how one key's values are spread over the listed character
// files, as a histogram, its figures and the files at either end; a window
// of its own beside the main one. A click on a bar lists that bar's files
// in the main window's results; a click on a file opens it in the report.
// One more condition on another key narrows the files counted, and runs it
// again. It reads off the window's thread; its Detener, and the main
// window's, end the reading.
#include "distributionrun.h"
#include "windowtexts.h"
#include "search/filelist.h"
#include "search/keysummary.h"

#include <QStringList>
#include <QWidget>

#include <array>

class WindowShared;
class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QValueAxis;

class frmDistribution : public QWidget {
    Q_OBJECT
public:
    // Starts at once on the files the main window lists; `sections`, those
    // its search frame lists, for the filter.
    frmDistribution(WindowShared& shared, const QStringList& sections, const QString& section, const QString& key);
    ~frmDistribution() override;

    QString section() const { return m_section; }
    QString key() const { return m_key; }
    bool running() const { return m_run.running(); }
    // The figures of the last run ended; empty before.
    const search::KeySummary& summary() const { return m_summary; }

    void cmdFilter_Click();
    void cmdNoFilter_Click();
    void cmdStop_Click();
    // The bar of the histogram's bin `bin`, from 0.
    void bar_Click(int bin);
    void ranked_Click(QTreeWidgetItem* item);
    void cmbFilterSection_Click();

    using Figure = windowtexts::DistributionFigure;
    static constexpr int kFigures = int(Figure::P999) + 1;
    static constexpr int kTop = 10;

    // Controls
    QLabel* lblHead;
    QChartView* chartView;
    QChart* chart;
    QBarSeries* series;
    QBarSet* bars;
    QBarCategoryAxis* binAxis;
    QValueAxis* countAxis;
    std::array<QLabel*, kFigures> figures;
    QTreeWidget* lstHighest;
    QTreeWidget* lstLowest;
    QComboBox* cmbFilterSection;
    QComboBox* cmbFilterKey;
    QLineEdit* txtFilterCondition;
    QPushButton* cmdFilter;
    QPushButton* cmdNoFilter;
    QProgressBar* progress;
    QLabel* lblStatus;
    QPushButton* cmdStop;

signals:
    // A ranked file clicked: to be opened in the report.
    void openAsked(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildFigures();
    QWidget* buildFilter();
    // Reads every listed file again, with `also` as the further conditions.
    void start(std::vector<search::KeyCondition> also);
    void showProgress(const DistributionRun::Progress& at);
    void finished(const search::KeySummary& summary);
    void showFigures();
    void showHistogram();
    void showRanked(QTreeWidget* list, const std::vector<search::RankedFile>& files);
    QString binText(int bin) const;

    WindowShared& m_shared;
    const QStringList m_sections;
    const QString m_section;
    const QString m_key;
    search::FileList m_files;   // the files of the last run, by row
    search::KeySummary m_summary;
    DistributionRun m_run;
};
