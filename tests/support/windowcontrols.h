#pragma once
// The main window's controls as the operator and the accessibility tree see
// them: found by their object names, never through the window's members;
// and its panes, whose public slots are the handlers the controls call.
#include "filespane.h"
#include "programpane.h"
#include "reportpane.h"
#include "runundo.h"
#include "searchpane.h"

#include <array>

class FileListView;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;
class ReportView;
class ResultListView;

struct WindowControls {
    QLabel* lblFileName;
    FileListView* lvwFiles;
    ReportView* FileReport;
    std::array<QPushButton*, 10> cmdBookmark;
    QLabel* lblRes;
    ResultListView* ResFiles;
    QPushButton* cmdFileBus;
    QPushButton* cmdBusDel;
    QPushButton* cmdDelSel;
    QLineEdit* txtFileBus;
    QLineEdit* txtApp;
    QLineEdit* txtKey;
    QLineEdit* txtVal;
    QPushButton* btnGuardar;
    QLineEdit* txtNewFile;
    QPushButton* cmdAddToRes;
    QGroupBox* Frame1;
    QComboBox* Section;
    QComboBox* Key;
    QLabel* lblABus;
    QLabel* lblARemp;
    QLineEdit* searchText;
    QLineEdit* replaceText;
    QPushButton* btnSearch;
    QPushButton* btnSerRep;
    QComboBox* cmbBusOpts;
    QPushButton* cmdOpcion;
    QPushButton* btnAbout;
    QPushButton* btnQuit;
    QLabel* lblStatus;
    QPushButton* Command1;
    QLabel* lblBrellix;
    QLabel* lblDO;
    QLabel* picQavren;
    QFrame* Shape1;
    std::array<QFrame*, 4> Line;
    QTimer* tmrBrellix;
};

// Every control of `window` by its name; a control that is not there, or not
// of its type, ends the program with its name (a test cannot go on without it).
WindowControls controls(const QWidget& window);

// The window's panes, found as its children; a pane that is not there ends
// the program.
SearchPane& searchPane(const QWidget& window);
FilesPane& filesPane(const QWidget& window);
ReportPane& reportPane(const QWidget& window);
ProgramPane& programPane(const QWidget& window);
RunUndo& runUndo(const QWidget& window);
