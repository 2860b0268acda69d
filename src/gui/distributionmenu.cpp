/*
 * Shows a one-entry menu at the clicked point, mapped to screen coordinates, and tells whether
 * that entry was picked.
 */
#include "distributionmenu.h"

#include "windowtexts.h"

#include <QMenu>

bool distributionChosen(QWidget* control, const QPoint& at, const QString& key)
{
    QMenu menu(control);
    const QAction* distribution = menu.addAction(windowtexts::distributionAction(key));
    return menu.exec(control->mapToGlobal(at)) == distribution;
}
