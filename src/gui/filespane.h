#pragma once
// The file-name commands of the main window: find by name ("Buscar"),
// find and delete ("y Eliminar"), delete the selected files ("Eliminar
// Sel") under the file list, and adding a name to the results by hand
// under the results. It is the sink of the runs it starts.
#include "runs/rundescription.h"

#include <QObject>

class EdgeLayout;
class QLineEdit;
class QPushButton;
class WindowShared;

class FilesPane : public QObject {
    Q_OBJECT
public:
    // Builds the commands' controls in the window; a child of the window.
    FilesPane(WindowShared& shared, EdgeLayout& layout);

    void cmdFileBus_Click();
    void cmdBusDel_Click();
    void cmdDelSel_Click();
    void cmdAddToRes_Click();

private:
    void buildHandEntry();
    runs::RunDescription nameFind(runs::RunDescription::Mode mode) const;

    WindowShared& m_shared;
    QPushButton* cmdFileBus;
    QPushButton* cmdBusDel;
    QPushButton* cmdDelSel;
    QLineEdit* txtFileBus;
    QLineEdit* txtNewFile;
    QPushButton* cmdAddToRes;
};
