#pragma once
// The program's own corner of the main window, under the results: the
// options window ("Opciones") and the about box ("Acerca de"), and the
// logo's box with its banner.
#include <QObject>

class EdgeLayout;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class WindowShared;

class ProgramPane : public QObject {
    Q_OBJECT
public:
    // Builds the controls in the window; a child of the window.
    ProgramPane(WindowShared& shared, EdgeLayout& layout);

    void cmdOpcion_Click();
    void btnAbout_Click();
    void tmrBrellix_Timer();

private:
    void buildOptionsAndAbout();
    void buildLogoBox();
    // After the options window saved velmora.ini: the program's own
    // settings (Reposo, Respaldos, the description files) apply from now;
    // those that only a start can apply are named to the operator.
    void settingsSaved();

    WindowShared& m_shared;
    QFrame* Shape1;
    QPushButton* cmdOpcion;
    QPushButton* btnAbout;
    QLabel* picQavren;
    QLabel* lblBrellix;
    QLabel* lblDO;
    QTimer* tmrBrellix;
};
