// The options window, the about box and the banner, as the main window opens
// and drives them.
#include "frmMain.h"

#include "banner.h"
#include "frmAbout.h"
#include "frmOptions.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

void frmMain::wireOptionsAndAbout()
{
    connect(cmdOpcion, &QPushButton::clicked, this, [this] { cmdOpcion_Click(); });
    connect(btnAbout, &QPushButton::clicked, this, [this] { btnAbout_Click(); });
    connect(tmrBrellix, &QTimer::timeout, this, [this] { tmrBrellix_Timer(); });
}

// Each opening reads the settings file anew, so a fresh window each time.
// Not while a run goes: its settings are the run's (the run folders kept).
void frmMain::cmdOpcion_Click()
{
    const CommandRun command(*this);
    if (!command.started())
        return;
    frmOptions options(settingsPath(), this);
    if (options.Form_Load() && options.exec() == QDialog::Accepted)
        settingsSaved();
}

void frmMain::btnAbout_Click()
{
    frmAbout about(this);
    about.Form_Load();
    about.setServerFolder(m_appFolder, QCoreApplication::applicationDirPath());
    about.exec();
}

void frmMain::tmrBrellix_Timer()
{
    lblBrellix->setText(nextBannerCaption(lblBrellix->text()));
}
