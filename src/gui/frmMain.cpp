#include "frmMain.h"

#include "logo.h"
#include "controls.h"
#include "distributionmenus.h"
#include "edgelayout.h"
#include "filespane.h"
#include "fonts.h"
#include "lastcolumnfill.h"
#include "namelists.h"
#include "reportpane.h"
#include "reportview.h"
#include "runcounts.h"
#include "runundo.h"
#include "searchpane.h"
#include "taskrunner.h"
#include "twips.h"
#include "windowtexts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

namespace {

QLineEdit* readOnlyBox(QWidget* parent, const QRect& geometry)
{
    auto* e = place<QLineEdit>(parent, geometry);
    e->setText(windowtexts::undefined());
    e->setReadOnly(true);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    e->setPalette(pal);
    return e;
}

}  // namespace

frmMain::frmMain(const QString& appFolder, QWidget* parent)
    : QWidget(parent),
      m_appFolder(appFolder.isEmpty() ? QCoreApplication::applicationDirPath() : appFolder)
{
    setWindowTitle(windowtexts::mainTitleFor(QDir::toNativeSeparators(m_appFolder)));
    setWindowIcon(QIcon(velmoraLogo()));
    setFont(tahomaFont());
    // Today's size is the smallest; the window may grow and be maximised.
    const QSize base(twips(9420), twips(5700));
    setMinimumSize(base);
    resize(base);
    buildControls();
    layOutForGrowth(base);
    m_tasks = new TaskRunner(this);
    report = new ReportPane(*this);
    m_searchPane = new SearchPane(*this);
    m_filesPane = new FilesPane(*this);
    runUndo = new RunUndo(*this);
    new DistributionMenus(*this);
    wireFileList();
    wireOptionsAndAbout();
    wireDefaultButtons();
    connect(Section, &QComboBox::activated, this, [this] { Section_Click(); });
    connect(btnQuit, &QPushButton::clicked, this, [this] { btnQuit_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

// A job still under way ends while the controls its command holds are there.
frmMain::~frmMain()
{
    m_tasks->abandon();
}

void frmMain::listInResults(const QStringList& names, const QString& status)
{
    ResFiles->clear();
    showCounts(ResFiles, {});
    ResFiles->addItems(names);
    lblStatus->setText(status);
}

void frmMain::buildControls()
{
    lblFileName = label(this, windowtexts::nothingToShow(), twipsRect(2580, 120, 4995, 255));
    lvwFiles = place<FileListView>(this, twipsRect(60, 120, 2475, 3495));
    lvwFiles->setColumnWidth(0, twips(4057));
    new LastColumnFill(lvwFiles, lvwFiles->header());
    FileReport = place<ReportView>(this, twipsRect(2580, 360, 4275, 3675));
    // Variable and value narrower than the list's first drawing (2540, 1942),
    // so that the descriptions begin in view at the window's first size.
    const int reportWidths[] = {1425, 1095, 2540};
    for (int i = 0; i < 3; ++i)
        FileReport->setColumnWidth(i, twips(reportWidths[i]));
    new LastColumnFill(FileReport, FileReport->horizontalHeader());

    // 713 wide, not 675: "Contacto" in Small Fonts needs it with the style's margins.
    const QStringList marks = windowtexts::bookmarkSections();
    for (int i = 0; i < 10; ++i) {
        cmdBookmark[i] = button(this, marks[i], {}, twipsRect(6900, 420 + 360 * i, 713, 315));
        cmdBookmark[i]->setFont(smallFont(6.75));
        cmdBookmark[i]->setEnabled(false);
    }

    lblRes = label(this, windowtexts::resultsCaption(), twipsRect(7620, 180, 1695, 195));
    ResFiles = place<ResultListView>(this, twipsRect(7620, 420, 1695, 3765));
    ResFiles->setToolTip(windowtexts::resultsTip());
    // Decoration at the top corners of the results list: two corners that
    // mirror each other, strokes of one length as far from either edge.
    const QRect lineRects[4] = {twipsRect(7560, 360, 180, 15), twipsRect(7560, 360, 15, 180),
                                twipsRect(9195, 360, 180, 15), twipsRect(9360, 360, 15, 180)};
    for (int i = 0; i < 4; ++i) {
        Line[i] = place<QFrame>(this, lineRects[i]);
        Line[i]->setFrameShape(QFrame::Box);
    }

    cmdFileBus = button(this, windowtexts::findNamesCaption(), windowtexts::findNamesTip(),
                        twipsRect(60, 3660, 675, 315));
    // "y Eliminar" takes 38 twips from its right neighbour, which has them to spare.
    cmdBusDel = button(this, windowtexts::findAndDeleteNamesCaption(), windowtexts::findAndDeleteNamesTip(),
                       twipsRect(720, 3660, 833, 315));
    cmdDelSel = button(this, windowtexts::deleteSelectedCaption(), windowtexts::deleteSelectedTip(),
                       twipsRect(1538, 3660, 997, 315));
    txtFileBus = place<QLineEdit>(this, twipsRect(60, 3960, 2475, 315));

    txtApp = readOnlyBox(this, twipsRect(2580, 4080, 1095, 285));
    txtKey = readOnlyBox(this, twipsRect(3660, 4080, 1035, 285));
    txtVal = place<QLineEdit>(this, twipsRect(4680, 4080, 1095, 285));
    txtVal->setText(windowtexts::undefined());
    btnGuardar = button(this, windowtexts::saveCaption(), {}, twipsRect(5820, 4080, 915, 315));
    btnGuardar->setEnabled(false);

    txtNewFile = place<QLineEdit>(this, twipsRect(7620, 4200, 1155, 285));
    cmdAddToRes = button(this, windowtexts::addToResultsCaption(), windowtexts::addToResultsTip(),
                         twipsRect(8760, 4200, 555, 315));

    buildSearchFrame();

    Shape1 = place<QFrame>(this, twipsRect(6780, 4080, 795, 1560));
    Shape1->setFrameShape(QFrame::Box);
    cmdOpcion = button(this, windowtexts::optionsCaption(), {}, twipsRect(7680, 4560, 1635, 315));
    cmdOpcion->setFont(msSansSerifFont());
    btnAbout = button(this, windowtexts::aboutCaption(), {}, twipsRect(7680, 4920, 1635, 315));
    btnAbout->setFont(msSansSerifFont());
    btnQuit = button(this, windowtexts::quitCaption(), windowtexts::quitTip(), twipsRect(7680, 5280, 1635, 315));
    lblStatus = label(this, windowtexts::waitingForWork(), twipsRect(60, 5400, 5715, 255));
    // A fixed size keeps each new text from asking the window for a layout
    // pass: long runs set it at every file, and that pass costs far more
    // than the file itself on a large list.
    lblStatus->setFixedSize(lblStatus->size());
    Command1 = button(this, windowtexts::stopCaption(), {}, twipsRect(5820, 5400, 915, 255));

    picQavren = label(this, {}, twipsRect(6820, 4380, 705, 685));
    picQavren->setPixmap(velmoraLogo());
    picQavren->setAlignment(Qt::AlignCenter);
    picQavren->setToolTip(windowtexts::logoTip());

    lblBrellix = label(this, QStringLiteral("B"), twipsRect(6840, 5100, 675, 135));
    lblBrellix->setAlignment(Qt::AlignCenter);
    lblBrellix->setFont(smallFont(6));
    lblBrellix->setAutoFillBackground(true);
    lblBrellix->setStyleSheet(QStringLiteral("background-color: rgb(192,192,192);"));

    // Two lines high at 6 points (308, not 255), still inside Shape1.
    lblDO = label(this, windowtexts::serverCaption(), twipsRect(6840, 5280, 675, 308));
    lblDO->setAlignment(Qt::AlignCenter);
    lblDO->setWordWrap(true);
    lblDO->setFont(smallFont(6));
    lblDO->setStyleSheet(QStringLiteral("background-color: rgb(128,128,128); color: black;"));

    tmrBrellix = new QTimer(this);
    tmrBrellix->setInterval(250);
    tmrBrellix->start();
    const std::pair<QObject*, const char*> names[] = {
        {lblFileName, "lblFileName"},
        {lvwFiles, "lvwFiles"},
        {FileReport, "FileReport"},
        {lblRes, "lblRes"},
        {ResFiles, "ResFiles"},
        {cmdFileBus, "cmdFileBus"},
        {cmdBusDel, "cmdBusDel"},
        {cmdDelSel, "cmdDelSel"},
        {txtFileBus, "txtFileBus"},
        {txtApp, "txtApp"},
        {txtKey, "txtKey"},
        {txtVal, "txtVal"},
        {btnGuardar, "btnGuardar"},
        {txtNewFile, "txtNewFile"},
        {cmdAddToRes, "cmdAddToRes"},
        {Frame1, "Frame1"},
        {Section, "Section"},
        {Key, "Key"},
        {lblABus, "lblABus"},
        {lblARemp, "lblARemp"},
        {searchText, "searchText"},
        {replaceText, "replaceText"},
        {btnSearch, "btnSearch"},
        {btnSerRep, "btnSerRep"},
        {cmbBusOpts, "cmbBusOpts"},
        {cmdOpcion, "cmdOpcion"},
        {btnAbout, "btnAbout"},
        {btnQuit, "btnQuit"},
        {lblStatus, "lblStatus"},
        {Command1, "Command1"},
        {lblBrellix, "lblBrellix"},
        {lblDO, "lblDO"},
        {picQavren, "picQavren"},
        {Shape1, "Shape1"},
        {tmrBrellix, "tmrBrellix"},
    };
    for (const auto& [control, name] : names)
        control->setObjectName(QLatin1String(name));
    for (QPushButton* mark : cmdBookmark)
        mark->setObjectName(QStringLiteral("cmdBookmark"));
    for (QFrame* line : Line)
        line->setObjectName(QStringLiteral("Line"));
}

// The three lists take the room the window gains: the report half of the
// width, the file list and the results a quarter each, and all of the
// height. What sits beside a list moves with it; what sits below the lists
// keeps its distance from the bottom edge.
void frmMain::layOutForGrowth(QSize base)
{
    m_layout = std::make_unique<EdgeLayout>(base);
    constexpr double files = 0.25;
    constexpr double report = 0.5;
    constexpr double results = 0.25;
    const EdgeLayout::Share top;
    const EdgeLayout::Share tall{0, 1};
    const EdgeLayout::Share bottom{1, 0};
    const EdgeLayout::Share fileColumn{0, files};
    const EdgeLayout::Share reportColumn{files, report};
    const EdgeLayout::Share besideReport{files + report, 0};
    const EdgeLayout::Share resultsColumn{files + report, results};
    const EdgeLayout::Share rightEdge{1, 0};

    m_layout->add(lvwFiles, fileColumn, tall);
    m_layout->add(lblFileName, reportColumn, top);
    m_layout->add(FileReport, reportColumn, tall);
    for (QPushButton* mark : cmdBookmark)
        m_layout->add(mark, besideReport, top);
    m_layout->add(lblRes, besideReport, top);
    m_layout->add(ResFiles, resultsColumn, tall);
    m_layout->add(Line[0], besideReport, top);
    m_layout->add(Line[1], besideReport, top);
    m_layout->add(Line[2], rightEdge, top);
    m_layout->add(Line[3], rightEdge, top);

    for (QWidget* w : std::initializer_list<QWidget*>{cmdFileBus, cmdBusDel, cmdDelSel, Frame1, lblStatus, Command1})
        m_layout->add(w, top, bottom);
    m_layout->add(txtFileBus, fileColumn, bottom);
    m_layout->add(txtApp, {files, 0}, bottom);
    m_layout->add(txtKey, {files, 0}, bottom);
    m_layout->add(txtVal, reportColumn, bottom);
    m_layout->add(btnGuardar, besideReport, bottom);
    for (QWidget* w : std::initializer_list<QWidget*>{Shape1, picQavren, lblBrellix, lblDO})
        m_layout->add(w, besideReport, bottom);
    m_layout->add(txtNewFile, resultsColumn, bottom);
    m_layout->add(cmdAddToRes, rightEdge, bottom);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdOpcion, btnAbout, btnQuit})
        m_layout->add(w, resultsColumn, bottom);
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_layout)
        m_layout->apply(event->size());
}

void frmMain::buildSearchFrame()
{
    Frame1 = place<QGroupBox>(this, twipsRect(60, 4320, 6675, 1035));
    Frame1->setTitle(windowtexts::searchFrameTitle());
    Section = place<QComboBox>(Frame1, twipsRect(120, 240, 1455, 315));
    Key = place<QComboBox>(Frame1, twipsRect(120, 600, 1455, 315));
    lblABus = label(Frame1, windowtexts::searchLabel(), twipsRect(1620, 300, 795, 255));
    lblARemp = label(Frame1, windowtexts::replaceLabel(), twipsRect(1620, 660, 795, 255));
    searchText = place<QLineEdit>(Frame1, twipsRect(2400, 240, 2355, 285));
    searchText->setToolTip(windowtexts::searchTextTip());
    replaceText = place<QLineEdit>(Frame1, twipsRect(2400, 600, 2355, 285));
    replaceText->setToolTip(windowtexts::replaceTextTip());
    btnSearch = button(Frame1, windowtexts::searchCaption(), windowtexts::searchTip(),
                       twipsRect(4800, 240, 1755, 315));
    btnSearch->setEnabled(false);
    defaultButton.setDefault(btnSearch);
    btnSerRep = button(Frame1, windowtexts::searchAndCaption(), windowtexts::searchAndTip(),
                       twipsRect(4800, 600, 795, 315));
    btnSerRep->setEnabled(false);
    // 998 wide, not 915: "Cambiar" beside the style's drop-down arrow.
    cmbBusOpts = place<QComboBox>(Frame1, twipsRect(5640, 600, 998, 315));
    cmbBusOpts->addItems(windowtexts::searchAndModes());
}

void frmMain::wireDefaultButtons()
{
    const std::pair<QLineEdit*, QPushButton*> actsOn[] = {
        {txtFileBus, cmdFileBus}, {txtNewFile, cmdAddToRes}, {txtVal, btnGuardar}};
    for (const auto& [edit, target] : actsOn)
        connect(edit, &QLineEdit::textChanged, this, [this, target = target] { defaultButton.setDefault(target); });
    for (QLineEdit* edit : {txtFileBus, txtNewFile, txtVal, searchText, replaceText})
        defaultButton.attach(edit);
}
