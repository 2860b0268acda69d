#pragma once
// The main window. It composes its panes (the search frame, the file-name
// commands, the report, the program's corner), each of which builds and
// keeps its own controls, and owns only what they share (windowshared.h):
// the status line, the file list, the results and Stop. It starts up, and
// ends the program.
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class EdgeLayout;
class FilesPane;
class ProgramPane;
class QFrame;
class QLabel;
class QPushButton;
class ReportPane;
class RunUndo;
class SearchPane;
class WindowShared;

class frmMain : public QWidget {
public:
    // appFolder: the folder of the program file (tests pass a fixture folder).
    explicit frmMain(const QString& appFolder = QString(), QWidget* parent = nullptr);
    ~frmMain() override;

    // Start-up; false when it failed and its message has been shown, after
    // which the program ends.
    bool Form_Load();
    // What start-up says in the status line, and whole in its tooltip: the
    // account the window acts as, when started as root.
    void setStartNotice(const QString& notice, const QString& whole)
    {
        m_startNotice = notice;
        m_startNoticeWhole = whole;
    }
    // What the panes share: the state a command holds the window in.
    WindowShared& shared() { return *m_shared; }
    const WindowShared& shared() const { return *m_shared; }

    // How the program ends at once (quit button, closing the window).
    // Tests replace it; loops also see the quit flag and stop.
    static std::function<void(int)>& terminateHook();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void layOut();
    void wirePanes();
    void keepTabOrder();
    // F5 in the file list: the character folder listed again, selected
    // names kept selected where they are still there. Refused while a
    // command runs, whose rows these are.
    void lvwFiles_Reread();
    void btnQuit_Click();
    void Command1_Click();
    void openDistribution(const QString& section, const QString& key);

    QString m_startNotice;
    QString m_startNoticeWhole;
    std::unique_ptr<WindowShared> m_shared;
    std::unique_ptr<EdgeLayout> m_layout;
    QLabel* lblRes;
    std::array<QFrame*, 4> Line;
    QPushButton* btnQuit;
    QPushButton* Command1;
    // Children of the window
    ReportPane* m_reportPane;
    FilesPane* m_filesPane;
    SearchPane* m_searchPane;
    ProgramPane* m_programPane;
    RunUndo* m_runUndo;
};
