#pragma once
// The way to a key's distribution: a right click on the key list of the
// search frame, or on a key row of the report, offers "Distribución" of
// that key, in a window of its own (frmDistribution).
#include <QObject>

class frmMain;
class QPoint;
class QString;
class QWidget;

class DistributionMenus : public QObject {
public:
    // Adds the menus to the window's controls; a child of the window.
    explicit DistributionMenus(frmMain& window);

    // Opens the distribution of the key in the section.
    void open(const QString& section, const QString& key);

private:
    void keyListMenu(const QPoint& at);
    void reportMenu(const QPoint& at);
    // The menu of one entry, at `at` in `control`'s coordinates.
    void offer(QWidget* control, const QPoint& at, const QString& section, const QString& key);

    frmMain& m_window;
};
