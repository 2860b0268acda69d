/*
 * Builds the options and about buttons and the logo box in the main window, hands them to the
 * layout along the bottom edge, and connects the two clicks and the banner timer. An options click
 * opens its dialog only when a CommandRun can start. After the dialog is accepted, settings loaded
 * anew from the app folder are applied at once. Any setting that differs from those the window
 * started with is named in a message.
 */
#include "programpane.h"

#include "banner.h"
#include "commandrun.h"
#include "controls.h"
#include "edgelayout.h"
#include "fonts.h"
#include "frmAbout.h"
#include "frmOptions.h"
#include "logo.h"
#include "messagebox.h"
#include "twips.h"
#include "windowcolumns.h"
#include "windowshared.h"
#include "windowtexts.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

ProgramPane::ProgramPane(WindowShared& shared, EdgeLayout& layout) : QObject(&shared.window()), m_shared(shared)
{
    buildOptionsAndAbout();
    buildLogoBox();
    using namespace windowcolumns;
    for (QWidget* w : std::initializer_list<QWidget*>{Shape1, picQavren, lblBrellix, lblDO})
        layout.add(w, besideReport, bottom);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdOpcion, btnAbout})
        layout.add(w, resultsColumn, bottom);
    shared.lockWhileCommandsRun(cmdOpcion);
    connect(cmdOpcion, &QPushButton::clicked, this, [this] { cmdOpcion_Click(); });
    connect(btnAbout, &QPushButton::clicked, this, [this] { btnAbout_Click(); });
    connect(tmrBrellix, &QTimer::timeout, this, [this] { tmrBrellix_Timer(); });
}

void ProgramPane::buildOptionsAndAbout()
{
    QWidget* const window = &m_shared.window();
    // Positions are in twips. Shape1's box runs from 4080 to 5640, so it encloses the logo, the
    // banner and lblDO, whose bottom is 5280 + 308 = 5588.
    Shape1 = place<QFrame>(window, twipsRect(6780, 4080, 795, 1560));
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    cmdOpcion = button(window, windowtexts::optionsCaption(), {}, twipsRect(7680, 4560, 1635, 315));
    cmdOpcion->setObjectName(QStringLiteral("cmdOpcion"));
    cmdOpcion->setFont(msSansSerifFont());
    // About sits 360 twips below Options, which leaves a 45-twip gap under the 315-twip button.
    btnAbout = button(window, windowtexts::aboutCaption(), {}, twipsRect(7680, 4920, 1635, 315));
    btnAbout->setObjectName(QStringLiteral("btnAbout"));
    btnAbout->setFont(msSansSerifFont());
}

void ProgramPane::buildLogoBox()
{
    QWidget* const window = &m_shared.window();
    picQavren = label(window, {}, twipsRect(6820, 4380, 705, 685));
    picQavren->setObjectName(QStringLiteral("picQavren"));
    picQavren->setPixmap(velmoraLogo());
    picQavren->setAlignment(Qt::AlignCenter);
    picQavren->setToolTip(windowtexts::logoTip());

    lblBrellix = label(window, QStringLiteral("B"), twipsRect(6840, 5100, 675, 135));
    lblBrellix->setObjectName(QStringLiteral("lblBrellix"));
    lblBrellix->setAlignment(Qt::AlignCenter);
    lblBrellix->setFont(smallFont(6));
    lblBrellix->setAutoFillBackground(true);
    lblBrellix->setStyleSheet(QStringLiteral("background-color: rgb(192,192,192);"));

    // Two lines high at 6 points (308, not 255), still inside Shape1.
    lblDO = label(window, windowtexts::serverCaption(), twipsRect(6840, 5280, 675, 308));
    lblDO->setObjectName(QStringLiteral("lblDO"));
    lblDO->setAlignment(Qt::AlignCenter);
    lblDO->setWordWrap(true);
    lblDO->setFont(smallFont(6));
    lblDO->setStyleSheet(QStringLiteral("background-color: rgb(128,128,128); color: black;"));

    tmrBrellix = new QTimer(window);
    tmrBrellix->setObjectName(QStringLiteral("tmrBrellix"));
    // Every 250 ms the timeout moves the banner on to its next caption.
    tmrBrellix->setInterval(250);
    tmrBrellix->start();
}

// Each opening reads the settings file anew, so a fresh window each time.
// Not while a run goes: its settings are the run's (the run folders kept).
void ProgramPane::cmdOpcion_Click()
{
    // A const guard held to the end of the method. When it reports not started, no dialog opens.
    const CommandRun command(m_shared);
    if (!command.started())
        return;
    frmOptions options(m_shared.settingsPath(), &m_shared.window());
    // The window acts only when Form_Load succeeded and the dialog was accepted. A cancelled
    // dialog changes nothing.
    if (options.Form_Load() && options.exec() == QDialog::Accepted)
        settingsSaved();
}

void ProgramPane::settingsSaved()
{
    // The settings are loaded again from the app folder rather than taken from the dialog, so what
    // applies is what the saved file now holds.
    const settings::AppSettings now = settings::loadAppSettings(m_shared.appFolder()).settings;
    m_shared.apply(now);
    // The character folder and its files, the account acted as and the
    // section list are the window's from its start to its end.
    const settings::AppSettings& start = m_shared.startSettings;
    // Each setting that differs from the start adds its name in this order. Changing only the
    // account and the extension lists CHRExt, then Cuenta.
    QStringList atNextStart;
    if (now.chrPath != start.chrPath)
        atNextStart.append(QStringLiteral("CHRPath"));
    if (now.chrExt != start.chrExt)
        atNextStart.append(QStringLiteral("CHRExt"));
    if (now.account != start.account)
        atNextStart.append(QStringLiteral("Cuenta"));
    if (now.sections != start.sections)
        atNextStart.append(windowtexts::sectionListSetting());
    // When nothing that needs a start has changed, no message is shown.
    if (!atNextStart.isEmpty())
        MsgBox(&m_shared.window(), windowtexts::settingsAtNextStart(atNextStart));
}

void ProgramPane::btnAbout_Click()
{
    frmAbout about(&m_shared.window());
    about.Form_Load();
    // The about box is loaded first, then given the settings folder and the program's own folder.
    about.setServerFolder(m_shared.appFolder(), QCoreApplication::applicationDirPath());
    about.exec();
}

void ProgramPane::tmrBrellix_Timer()
{
    // Each tick derives the next caption from the one now shown, so the label's text is the
    // banner's only state.
    lblBrellix->setText(nextBannerCaption(lblBrellix->text()));
}
