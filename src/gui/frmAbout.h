#pragma once
// The about box: name, version, description and facts about the running
// copy; below them, the server folder in use and the way to change the one
// a start without a folder opens.
#include <QDialog>
#include <QString>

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
    // The folder the window works in, and the program's own.
    void setServerFolder(const QString& folder, const QString& programFolder);
    void cmdFolder_Click();

    QLabel* picQavren;
    QLabel* lvlName;
    QLabel* lblVer;
    QLabel* lblDesc;
    QFrame* shpLabCont;
    QLabel* lblAdv;
    QGroupBox* frmInfo;
    QLabel* lblInfo;
    QPushButton* Command1;
    QGroupBox* frmFolder;
    QLabel* lblFolder;
    QPushButton* cmdFolder;

private:
    QString m_folder;
    QString m_programFolder;
};
