#pragma once
// Helpers for the tests that build a window.
#include "fixture.h"
#include "windowcontrols.h"
#include "windowshared.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

class QWidget;

class FileListView;
class frmMain;
class QComboBox;
class QModelIndex;
class ReportView;
class ResultListView;

// The texts of a list's rows or entries, in order (the report: column 0).
QStringList rows(const ReportView* table);
QStringList rows(const FileListView* list);
QStringList entries(const ResultListView* list);
QStringList entries(const QComboBox* box);
// What the report table shows in a cell; empty beyond its rows.
QString cell(const ReportView* table, int row, int column);
// The report's first row whose column 0 shows `text`; invalid for none.
QModelIndex reportRow(const ReportView* table, const QString& text);
// Adds a row of the file list to its selection, as a ctrl-click does.
void selectRow(FileListView* list, int row);

// Waits, handling the window's events, until the window's command (a run,
// a save, a restore, the file list read again) is over; false when it has
// not ended within a minute.
[[nodiscard]] bool commandEnds(const frmMain& w);

// True when every text of `seen` is in `order`, in that order, none twice.
bool inOrder(const QStringList& seen, const QStringList& order);

// Holds the worker of a job at the file `name` until release(), the job is
// asked to end (Stop, Quit: its thread's interruption) or the hold ends;
// the faults are cleared when it ends.
class HeldAtFile {
public:
    ~HeldAtFile();
    HeldAtFile(const HeldAtFile&) = delete;
    HeldAtFile& operator=(const HeldAtFile&) = delete;
    // The worker has come to the file and waits.
    bool reached() const;
    void release();

protected:
    HeldAtFile();
    // The hook that holds the calling worker at a path naming the file.
    std::function<void(const QString&)> holder(const QString& name) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// Right before the worker replaces or deletes the file
// (platform::faults::setBeforeReplace).
class HeldAtReplace : public HeldAtFile {
public:
    explicit HeldAtReplace(const QString& name);
};

// As the file is read by the job's own thread (platform::faults::setReadFailure):
// its first read fails, as a file the server holds open does, so that a run
// reads it again at its row on its own thread rather than on a worker reading
// ahead; that read is held, then made.
class HeldAtRead : public HeldAtFile {
public:
    explicit HeldAtRead(const QString& name);
};

// Every new text a control shows at a run's yields (a zero timer may fire
// more than once at one yield, so repeats are left out); each new text is
// also handed to `onNew`.
class AtYields {
public:
    explicit AtYields(std::function<QString()> read, std::function<void(const QString&)> onNew = {});
    QStringList seen;

private:
    QTimer m_timer;
};

// Takes every message box for as long as it lives; `onMessage`, when set,
// sees each one as it shows, while the window is as the message found it.
class MessageCatcher {
public:
    MessageCatcher();
    ~MessageCatcher();
    QStringList messages;
    std::function<void(const QString&)> onMessage;

private:
    std::function<void(const QString&)> m_saved;
};

// Answers every question (Ask) for as long as it lives, with `answer`,
// and keeps the questions asked.
class QuestionCatcher {
public:
    explicit QuestionCatcher(bool answer);
    ~QuestionCatcher();
    QStringList questions;
    bool answer;

private:
    std::function<bool(const QString&)> m_saved;
};

// The user's configuration folder in a temporary folder for as long as it
// lives, and the folder chooser answered from a list of names, each the
// folder `folders` gives it (an empty name: none chosen); every question's
// starting folder is kept.
class ChooserAnswers {
public:
    ChooserAnswers(const QStringList& answers, const QMap<QString, QString>& folders);
    ~ChooserAnswers();
    QStringList startedAt;

private:
    QTemporaryDir m_config;
    QByteArray m_oldConfig;
    QStringList m_answers;
    QMap<QString, QString> m_folders;
};

// Takes the program's termination for as long as it lives.
class TerminateCatcher {
public:
    TerminateCatcher();
    ~TerminateCatcher();
    QList<int> codes;

private:
    std::function<void(int)> m_saved;
};

// Runs `open`, which is to show a modal window, and gives that window to
// `inside` while its modal loop runs; closes it afterwards if still open.
// False when no modal window appeared.
bool whileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& inside);
