// The program's own settings as the window uses them: read at start-up, and
// again each time the options window saves them.
#include "frmMain.h"

#include "messagebox.h"
#include "windowtexts.h"
#include "platform/quietperiod.h"

#include <QComboBox>

// What applies as soon as it is read; Respaldos, at the next run or save.
void frmMain::applySettings(const settings::AppSettings& settings)
{
    m_settings = settings;
    sDATPath = settings.datPath;
    sDATExt = settings.datExt;
    platform::setQuietPeriod(settings.quietMs);
    keyColumns.setBudget(settings.keyColumnsBytes);
}

void frmMain::settingsSaved()
{
    const settings::AppSettings now = settings::loadAppSettings(m_appFolder).settings;
    applySettings(now);
    // The character folder and its files, the account acted as and the
    // section list are the window's from its start to its end.
    QStringList atNextStart;
    if (now.chrPath != m_startSettings.chrPath)
        atNextStart.append(QStringLiteral("CHRPath"));
    if (now.chrExt != m_startSettings.chrExt)
        atNextStart.append(QStringLiteral("CHRExt"));
    if (now.account != m_startSettings.account)
        atNextStart.append(QStringLiteral("Cuenta"));
    if (now.sections != m_startSettings.sections)
        atNextStart.append(windowtexts::sectionListSetting());
    if (!atNextStart.isEmpty())
        MsgBox(this, windowtexts::settingsAtNextStart(atNextStart));
}
