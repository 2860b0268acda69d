#pragma once
// "Deshacer la última corrida": the newest run kept in respaldo put back
// through the same restore as velmora-cli restaurar, with its rules (a file
// changed since the run is named and left), once the operator has said yes
// to a question that names the run, its time and what it did. Ctrl+Z in the
// main window, and the right-click menu of the results list. The restore
// runs on a worker, holding the window's command until it is over.
#include <QObject>
#include <QStringList>

class QAction;
class WindowShared;

class RunUndo : public QObject {
    Q_OBJECT
public:
    // Wires the action into the window; a child of the window.
    explicit RunUndo(WindowShared& shared);

    void undoLastRun();
    QAction* action() const { return m_action; }

signals:
    // What the report shows is read again once it is back.
    void filesPutBack(const QStringList& names);

private:
    struct Undoing;
    void undone(const Undoing& undo);

    WindowShared& m_shared;
    QAction* m_action;
};
