#pragma once
// What the panes of the main window share, owned by the window: the status
// line, the file list and the results, the Stop flag, the task runner with
// its one command at a time, the folders and settings the commands take,
// and the window's one default button. Each pane builds and keeps its own
// controls; these are the only ones they all work on.
#include "defaultbutton.h"
#include "runs/runfolder.h"
#include "search/keycolumns.h"
#include "settings/appsettings.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class FileListView;
class QLabel;
class QWidget;
class ResultListView;
class TaskRunner;

class WindowShared {
public:
    // `window`: the parent of every pane's controls, and of their messages.
    WindowShared(QWidget& window, const QString& appFolder);
    WindowShared(const WindowShared&) = delete;
    WindowShared& operator=(const WindowShared&) = delete;

    QWidget& window() const { return m_window; }
    const QString& appFolder() const { return m_appFolder; }
    QString settingsPath() const { return m_appFolder + QStringLiteral("\\velmora.ini"); }
    // The character files: the folder setting glued to "*." and the extension.
    QString characterPattern() const { return sCHRPath + QStringLiteral("*.") + sCHRExt; }
    // Respaldos as the settings said at start-up or at their last save in
    // the options window: a run or a save keeps that many.
    int runsToKeep() const { return appSettings.keepRuns; }
    // What applies as soon as it is read; Respaldos, at the next run or save.
    void apply(const settings::AppSettings& now);

    // Where every long job of the window runs, one at a time, off its thread.
    TaskRunner& tasks() const { return *m_tasks; }
    bool runInProgress() const { return m_command.has_value(); }
    // A control that every command locks while it runs; each pane names its own.
    void lockWhileCommandsRun(QWidget* control) { m_lockable.push_back(control); }
    // Enables or disables a control that commands lock, as its own rule says;
    // while a command runs, that takes effect when it ends.
    void setCommandEnabled(QWidget* control, bool enabled);
    bool shouldStop() const { return bStop || bQuit; }

    // The results replaced by `names`, as a search replaces them, and the
    // status line saying what they are.
    void listInResults(const QStringList& names, const QString& status);

    // Made by the window; every pane shows its work in them.
    QLabel* lblStatus = nullptr;
    FileListView* lvwFiles = nullptr;
    ResultListView* ResFiles = nullptr;

    bool bStop = false;
    bool bQuit = false;
    QString sCHRPath;
    QString sCHRExt;
    QString sDATPath;
    QString sDATExt;
    settings::AppSettings startSettings;   // as start-up read them
    settings::AppSettings appSettings;     // as they apply now
    DefaultButtonRule defaultButton;
    // The keys searched, kept for the window's life: a later search, summary
    // or run on one answers from its column.
    search::KeyColumns keyColumns;
    // The folder of the bulk run under way (keepingrun.h), for quitting to end.
    runs::RunFolder* runFolder = nullptr;

private:
    friend class CommandRun;
    // The controls locked for a command, and put back at its end (commandrun.h).
    bool lockForCommand();
    void unlockAfterCommand();

    struct Command {
        std::vector<std::pair<QWidget*, bool>> locked;   // with their states before
        QPointer<QWidget> focus;                          // where the focus was, in a locked control
        QPointer<QWidget> focusMovedTo;
    };

    QWidget& m_window;
    const QString m_appFolder;
    TaskRunner* m_tasks;   // a child of the window
    std::optional<Command> m_command;
    std::vector<QWidget*> m_lockable;
};
