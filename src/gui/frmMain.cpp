#include "frmMain.h"

#include "commandrun.h"
#include "controls.h"
#include "edgelayout.h"
#include "filespane.h"
#include "fonts.h"
#include "frmDistribution.h"
#include "lastcolumnfill.h"
#include "logo.h"
#include "namelists.h"
#include "programpane.h"
#include "reportpane.h"
#include "runundo.h"
#include "searchpane.h"
#include "startup.h"
#include "taskrunner.h"
#include "twips.h"
#include "windowcolumns.h"
#include "windowshared.h"
#include "windowtexts.h"
#include "platform/listing.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>

#include <cstdio>
#include <cstdlib>
#include <vector>

frmMain::frmMain(const QString& appFolder, QWidget* parent) : QWidget(parent)
{
    m_shared = std::make_unique<WindowShared>(
        *this, appFolder.isEmpty() ? QCoreApplication::applicationDirPath() : appFolder);
    setWindowTitle(windowtexts::mainTitleFor(QDir::toNativeSeparators(m_shared->appFolder())));
    setWindowIcon(QIcon(velmoraLogo()));
    setFont(tahomaFont());
    // Today's size is the smallest; the window may grow and be maximised.
    const QSize base(twips(9420), twips(5700));
    setMinimumSize(base);
    resize(base);
    m_layout = std::make_unique<EdgeLayout>(base);
    buildControls();
    layOut();
    m_reportPane = new ReportPane(*m_shared, *m_layout);
    m_filesPane = new FilesPane(*m_shared, *m_layout);
    m_searchPane = new SearchPane(*m_shared, *m_layout);
    m_programPane = new ProgramPane(*m_shared, *m_layout);
    m_runUndo = new RunUndo(*m_shared);
    wirePanes();
    keepTabOrder();
}

// A job still under way ends while the controls its command holds are
// there. The panes and the windows opened from this one work on what the
// window shares, and end before it does, the last made first: a
// distribution's run gives its command back while the controls are there.
frmMain::~frmMain()
{
    m_shared->tasks().abandon();
    const QObjectList& children = QObject::children();
    const std::vector<QPointer<QObject>> parts(children.rbegin(), children.rend());
    for (const QPointer<QObject>& part : parts)
        delete part.data();
}

// What the panes share: the file list, the results, the status line, Stop and Quit.
void frmMain::buildControls()
{
    WindowShared& s = *m_shared;
    s.lvwFiles = place<FileListView>(this, twipsRect(60, 120, 2475, 3495));
    s.lvwFiles->setObjectName(QStringLiteral("lvwFiles"));
    s.lvwFiles->setColumnWidth(0, twips(4057));
    new LastColumnFill(s.lvwFiles, s.lvwFiles->header());
    auto* reread = new QAction(s.lvwFiles);
    reread->setShortcut(QKeySequence(Qt::Key_F5));
    reread->setShortcutContext(Qt::WidgetShortcut);
    s.lvwFiles->addAction(reread);
    connect(reread, &QAction::triggered, this, [this] { lvwFiles_Reread(); });

    lblRes = label(this, windowtexts::resultsCaption(), twipsRect(7620, 180, 1695, 195));
    lblRes->setObjectName(QStringLiteral("lblRes"));
    s.ResFiles = place<ResultListView>(this, twipsRect(7620, 420, 1695, 3765));
    s.ResFiles->setObjectName(QStringLiteral("ResFiles"));
    s.ResFiles->setToolTip(windowtexts::resultsTip());
    // Decoration at the top corners of the results list: two corners that
    // mirror each other, strokes of one length as far from either edge.
    const QRect lineRects[4] = {twipsRect(7560, 360, 180, 15), twipsRect(7560, 360, 15, 180),
                                twipsRect(9195, 360, 180, 15), twipsRect(9360, 360, 15, 180)};
    for (int i = 0; i < 4; ++i) {
        Line[i] = place<QFrame>(this, lineRects[i]);
        Line[i]->setObjectName(QStringLiteral("Line"));
        Line[i]->setFrameShape(QFrame::Box);
    }

    btnQuit = button(this, windowtexts::quitCaption(), windowtexts::quitTip(), twipsRect(7680, 5280, 1635, 315));
    btnQuit->setObjectName(QStringLiteral("btnQuit"));
    s.lblStatus = label(this, windowtexts::waitingForWork(), twipsRect(60, 5400, 5715, 255));
    s.lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // A fixed size keeps each new text from asking the window for a layout
    // pass: long runs set it at every file, and that pass costs far more
    // than the file itself on a large list.
    s.lblStatus->setFixedSize(s.lblStatus->size());
    Command1 = button(this, windowtexts::stopCaption(), {}, twipsRect(5820, 5400, 915, 255));
    Command1->setObjectName(QStringLiteral("Command1"));
    connect(btnQuit, &QPushButton::clicked, this, [this] { btnQuit_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void frmMain::layOut()
{
    using namespace windowcolumns;
    const WindowShared& s = *m_shared;
    m_layout->add(s.lvwFiles, fileColumn, tall);
    m_layout->add(lblRes, besideReport, top);
    m_layout->add(s.ResFiles, resultsColumn, tall);
    m_layout->add(Line[0], besideReport, top);
    m_layout->add(Line[1], besideReport, top);
    m_layout->add(Line[2], rightEdge, top);
    m_layout->add(Line[3], rightEdge, top);
    m_layout->add(s.lblStatus, top, bottom);
    m_layout->add(Command1, top, bottom);
    m_layout->add(btnQuit, resultsColumn, bottom);
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_layout)
        m_layout->apply(event->size());
}

// The panes talk through the window: a key's distribution asked for in the
// search frame or the report, a file of it opened in the report, and the
// report read again after an undo.
void frmMain::wirePanes()
{
    connect(m_searchPane, &SearchPane::distributionAsked, this, &frmMain::openDistribution);
    connect(m_reportPane, &ReportPane::distributionAsked, this, &frmMain::openDistribution);
    connect(m_runUndo, &RunUndo::filesPutBack, m_reportPane, &ReportPane::showAgainIfAmong);
}

// Tab goes through the controls in the window's own order, across the
// panes that build them apart.
void frmMain::keepTabOrder()
{
    static const char* const order[] = {
        "lvwFiles",   "FileReport", "cmdBookmark", "ResFiles",    "cmdFileBus", "cmdBusDel", "cmdDelSel",
        "txtFileBus", "txtApp",     "txtKey",      "txtVal",      "btnGuardar", "txtNewFile", "cmdAddToRes",
        "Section",    "Key",        "searchText",  "replaceText", "btnSearch",  "btnSerRep", "cmbBusOpts",
        "cmdOpcion",  "btnAbout",   "btnQuit",     "Command1"};
    QWidget* previous = nullptr;
    for (const char* name : order) {
        for (QWidget* control : findChildren<QWidget*>(QLatin1String(name))) {
            if (previous)
                setTabOrder(previous, control);
            previous = control;
        }
    }
}

bool frmMain::Form_Load()
{
    show();
    QLabel* const status = m_shared->lblStatus;
    status->setText(windowtexts::initializing());
    repaint();
    const StartUp started = startUp(*m_shared);
    if (!started.ok)
        return false;
    m_searchPane->start(started.sections);
    status->setText(m_startNotice.isEmpty() ? windowtexts::initialized() : windowtexts::initializedWith(m_startNotice));
    // The line is narrow: the whole notice, with its reasons, is its tooltip.
    status->setToolTip(m_startNoticeWhole);
    return true;
}

// A large folder takes a while to list: it is listed on a worker.
void frmMain::lvwFiles_Reread()
{
    WindowShared& s = *m_shared;
    auto command = std::make_shared<CommandRun>(s);
    if (!command->started())
        return;
    auto names = std::make_shared<QStringList>();
    s.tasks().start([names, pattern = s.characterPattern()] { *names = platform::listMatching(pattern); },
                    [&s, command, names] {
                        s.lvwFiles->replaceNames(std::move(*names));
                        s.lblStatus->setText(windowtexts::filesListedCount(s.lvwFiles->count()));
                    });
}

void frmMain::openDistribution(const QString& section, const QString& key)
{
    auto* shown = new frmDistribution(*m_shared, m_searchPane->sections(), section, key);
    connect(shown, &frmDistribution::openAsked, m_reportPane, &ReportPane::open);
    shown->show();
    shown->raise();
    shown->activateWindow();
}

std::function<void(int)>& frmMain::terminateHook()
{
    static std::function<void(int)> hook = [](int code) {
        std::fflush(nullptr);
        std::_Exit(code);
    };
    return hook;
}

// The program ends at once; a run's folder is told so first, for run.txt
// to say how its run ended. A job on a worker ends after the file it is on,
// its run folder ended as stopped.
void frmMain::btnQuit_Click()
{
    WindowShared& s = *m_shared;
    s.bQuit = true;
    s.tasks().abandon();
    if (s.runFolder)
        s.runFolder->end(runs::RunFolder::End::Stopped);
    terminateHook()(0);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    WindowShared& s = *m_shared;
    s.bQuit = true;
    event->accept();
    s.tasks().abandon();
    if (s.runFolder)
        s.runFolder->end(runs::RunFolder::End::Stopped);
    terminateHook()(0);
}

// A run ends after the file it is on; a save waiting out the server's ends, nothing saved.
void frmMain::Command1_Click()
{
    m_shared->bStop = true;
    m_shared->tasks().stop();
}
