/*
 * Gives the key list and the report a custom context menu offering a key's distribution. Each
 * handler works out the section and key from what was clicked, and offer shows the menu. open is
 * called only when the entry is chosen, and each call opens a separate window.
 */
#include "distributionmenus.h"

#include "frmDistribution.h"
#include "frmMain.h"
#include "reportview.h"
#include "windowtexts.h"

#include <QComboBox>
#include <QMenu>

DistributionMenus::DistributionMenus(frmMain& window) : QObject(&window), m_window(window)
{
    // CustomContextMenu makes a right click emit customContextMenuRequested with the point in the
    // widget's coordinates.
    window.Key->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(window.Key, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { keyListMenu(at); });
    window.FileReport->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(window.FileReport, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { reportMenu(at); });
}

void DistributionMenus::open(const QString& section, const QString& key)
{
    auto* shown = new frmDistribution(m_window, section, key);
    shown->show();
    // Raising and activating bring the new window to the front over the main window.
    shown->raise();
    shown->activateWindow();
}

// One key is needed: not the entry that stands for all of them.
void DistributionMenus::keyListMenu(const QPoint& at)
{
    const QString key = m_window.Key->currentText();
    // An empty list also gives no menu.
    if (key.isEmpty() || key == windowtexts::allKeys())
        return;
    offer(m_window.Key, at, m_window.Section->currentText(), key);
}

// A key line under a section header; the table's position is its viewport's.
void DistributionMenus::reportMenu(const QPoint& at)
{
    const ReportView* table = m_window.FileReport;
    // indexAt gives row -1 when the click falls below the last row.
    const int row = table->indexAt(at).row();
    const ReportModel& rows = table->rows();
    // Comment rows hold no key.
    if (row < 0 || rows.isComment(row))
        return;
    const int header = rows.headerAbove(row);
    // A row with no header above it has no section, so there is nothing to open.
    if (header < 0)
        return;
    // The point arrived in viewport coordinates, so the menu is mapped from the viewport. The key
    // is trimmed of the row's spacing.
    offer(m_window.FileReport->viewport(), at, rows.sectionName(header), rows.text(row).trimmed());
}

void DistributionMenus::offer(QWidget* control, const QPoint& at, const QString& section, const QString& key)
{
    QMenu menu(control);
    const QAction* distribution = menu.addAction(windowtexts::distributionAction(key));
    if (menu.exec(control->mapToGlobal(at)) == distribution)
        open(section, key);
}
