#pragma once
// The about box: name, version, description and facts about the running copy.
#include <QDialog>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

class frmAbout : public QDialog {
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // Sets the version line and the run-time facts, before every showing.
    void Form_Load();
    void Command1_Click();

    QLabel* picQavren;
    QLabel* lvlName;
    QLabel* lblVer;
    QLabel* lblDesc;
    QFrame* shpLabCont;
    QLabel* lblAdv;
    QGroupBox* frmInfo;
    QLabel* lblInfo;
    QPushButton* Command1;
};
