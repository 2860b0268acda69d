#pragma once
// The main window. Its controls and module-level state are public: the
// handlers of every subsystem folder work on them, and tests drive them.
#include "defaultbutton.h"
#include "reportpane.h"
#include "runs/runfolder.h"
#include "search/keycolumns.h"
#include "settings/appsettings.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class EdgeLayout;
class FileListView;
class ResultListView;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTimer;
class ReportView;
class TaskRunner;

class frmMain : public QWidget {
public:
    // appFolder: the folder of the program file (tests pass a fixture folder).
    explicit frmMain(const QString& appFolder = QString(), QWidget* parent = nullptr);
    ~frmMain() override;

    // --- app/: start-up and shutdown
    // Start-up; false when it failed and its message has been shown, after
    // which the program ends.
    bool Form_Load();
    // Said in the status line once start-up is done: the account the
    // window acts as, when started as root.
    // What start-up says in the status line, and whole in its tooltip.
    void setStartNotice(const QString& notice, const QString& whole)
    {
        m_startNotice = notice;
        m_startNoticeWhole = whole;
    }
    void Section_Click();
    void Section_Change();
    // The keys velmora.ini lists for a section, the all-keys entry first;
    // `ok` false where the list could not be read whole.
    QStringList keyList(const QString& section, bool* ok = nullptr) const;
    void btnQuit_Click();
    void Command1_Click();
    QString appFolder() const { return m_appFolder; }
    QString settingsPath() const { return m_appFolder + QStringLiteral("\\velmora.ini"); }
    // Respaldos as the settings said at start-up or at their last save in
    // the options window: a run or a save keeps that many.
    int runsToKeep() const { return m_settings.keepRuns; }
    // The character files: the folder setting glued to "*." and the extension.
    QString characterPattern() const { return sCHRPath + QStringLiteral("*.") + sCHRExt; }
    // F5 in the file list: the character folder listed again, selected
    // names kept selected where they are still there. Refused while a
    // command runs, whose rows these are.
    void lvwFiles_Reread();

    // How the program ends at once (quit button, closing the window).
    // Tests replace it; loops also see bQuit and stop.
    static std::function<void(int)>& terminateHook();

    // One command that writes, deletes or walks the file list at a time.
    // While one lives, a second is refused, and the controls that define a
    // run and every other such command are disabled; Stop and Quit stay
    // usable. When it ends they are enabled as their own rules now say.
    class CommandRun {
    public:
        explicit CommandRun(frmMain& window);
        ~CommandRun();
        CommandRun(const CommandRun&) = delete;
        CommandRun& operator=(const CommandRun&) = delete;
        bool started() const { return m_started; }
        // A locked control's own rule changed its state: kept for the end.
        // False for a control it does not lock.
        bool keep(QWidget* control, bool enabled);

    private:
        frmMain& m_window;
        bool m_started;
        std::vector<std::pair<QWidget*, bool>> m_locked;   // with their states before
        QPointer<QWidget> m_focus;                          // where the focus was, in a locked control
        QPointer<QWidget> m_focusMovedTo;
    };
    bool runInProgress() const { return m_command != nullptr; }
    // Where every long job of the window runs, one at a time, off its thread.
    TaskRunner& tasks() { return *m_tasks; }
    // Enables or disables a command that runs lock, as its own rule says;
    // while a command runs, that takes effect when it ends.
    void setCommandEnabled(QWidget* control, bool enabled);

    // The folder that keeps what a bulk run changes or deletes, made with
    // the number of runs to keep as the settings say now, and in runFolder
    // for as long as this lives: quitting meanwhile ends it as stopped.
    class KeepingRun {
    public:
        KeepingRun(frmMain& window, runs::RunFolder::Run run);
        ~KeepingRun();
        KeepingRun(const KeepingRun&) = delete;
        KeepingRun& operator=(const KeepingRun&) = delete;
        runs::RunFolder& folder() { return *m_folder; }

    private:
        frmMain& m_window;
        std::unique_ptr<runs::RunFolder> m_folder;
    };
    runs::RunFolder* runFolder = nullptr;
    bool shouldStop() const { return bStop || bQuit; }

    // --- the report, the value editor and the bookmarks (reportpane.h)
    ReportPane* report = nullptr;   // owned as a child object
    // A file opened in the report as a click on a result opens it.
    void openInReport(const QString& name) { report->open(name); }
    // The results replaced by `names`, as a search replaces them, and the
    // status line saying what they are.
    void listInResults(const QStringList& names, const QString& status);

    // --- "Deshacer la última corrida" (runundo.h), owned as a child object
    class RunUndo* runUndo = nullptr;

    // --- settings/ and about/: options window, about box, banner
    void wireOptionsAndAbout();
    void cmdOpcion_Click();
    // After the options window saved velmora.ini: the program's own
    // settings (Reposo, Respaldos, the description files) apply from now;
    // those that only a start can apply are named to the operator.
    void settingsSaved();
    void btnAbout_Click();
    void tmrBrellix_Timer();

    // Module-level state
    bool bStop = false;
    bool bQuit = false;
    QString sCHRPath;
    QString sCHRExt;
    QString sDATPath;
    QString sDATExt;
    DefaultButtonRule defaultButton;
    // The keys searched, kept for the window's life: a later search, summary
    // or run on one answers from its column.
    search::KeyColumns keyColumns;

    // Controls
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

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void buildSearchFrame();
    void layOutForGrowth(QSize base);
    void wireDefaultButtons();
    void listCharacterFiles();
    void tellMissingCharacterFolder(const QString& setting);
    void wireFileList();
    bool recoverInterruptedWrites();
    void applySettings(const settings::AppSettings& settings);

    QString m_appFolder;
    QString m_startNotice;
    QString m_startNoticeWhole;
    settings::AppSettings m_startSettings;   // as start-up read them
    settings::AppSettings m_settings;        // as they apply now
    CommandRun* m_command = nullptr;
    TaskRunner* m_tasks = nullptr;   // a child of the window
    std::unique_ptr<EdgeLayout> m_layout;
    class SearchPane* m_searchPane = nullptr;   // children of the window
    class FilesPane* m_filesPane = nullptr;
};
