#pragma once
// The way to a key's distribution: a right click on the key list of the
// search frame, or on a key row of the report, offers "Distribución" of
// that key; the window opens it (frmDistribution).
class QPoint;
class QString;
class QWidget;

// The menu of one key, at `at` in `control`'s coordinates; true when its
// one entry was chosen.
bool distributionChosen(QWidget* control, const QPoint& at, const QString& key);
