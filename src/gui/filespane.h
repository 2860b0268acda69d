#pragma once
// The file-name commands of the main window: find by name ("Buscar"),
// find and delete ("y Eliminar"), delete the selected files ("Eliminar
// Sel") and add a name to the results by hand. It works on the window's
// controls, and is the sink of the runs it starts.
#include <QObject>

class frmMain;

class FilesPane : public QObject {
    Q_OBJECT
public:
    // Wires the commands' buttons; a child of the window.
    explicit FilesPane(frmMain& window);

    void cmdFileBus_Click();
    void cmdBusDel_Click();
    void cmdDelSel_Click();
    void cmdAddToRes_Click();

private:
    frmMain& m_window;
};
