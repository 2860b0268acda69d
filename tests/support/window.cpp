/*
 * Test helpers that drive the window from outside and watch what it shows. commandEnds pumps the
 * event loop until the window's command is over, and the list helpers read views and combo boxes
 * into string lists for comparison. The catcher classes replace a global hook (message box,
 * question, folder chooser, termination) with a recorder while they live, and put the saved hook
 * back when destroyed, so nested catchers must end in reverse order. The HeldAt classes install
 * fault hooks that park a worker thread on a mutex and condition variable shared through a
 * shared_ptr, so a hook copy still has its state while a worker waits in it.
 */
#include "window.h"

#include "frmMain.h"
#include "messagebox.h"
#include "namelists.h"
#include "reportview.h"
#include "serverfolder.h"
#include "platform/faults.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// Events are handled as they come, as the window's own loop does, with no
// pause between: a test sees what the window would.
bool commandEnds(const frmMain& w)
{
    // WaitForMoreEvents blocks until some event arrives; this repeating 50 ms timer supplies one,
    // so the loop re-checks runInProgress and the 60000 ms limit even while the command is silent.
    QTimer wake;   // for a command that posts nothing for a while
    wake.start(50);
    QElapsedTimer waited;
    waited.start();
    while (w.shared().runInProgress() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Reads the state once more after the loop, so a command that ends just as the minute runs out
    // still counts as ended.
    return !w.shared().runInProgress();
}

// Greedy subsequence match: each search starts just past the previous hit, so a repeated text
// needs a later copy in `order`. For seen {b, a} and order {a, b}, b is found at 1, next becomes
// 2, a is not found from 2, so the result is false. An empty `seen` gives true.
bool inOrder(const QStringList& seen, const QStringList& order)
{
    qsizetype next = 0;
    for (const QString& text : seen) {
        const qsizetype at = order.indexOf(text, next);
        if (at < 0)
            return false;
        next = at + 1;
    }
    return true;
}

// `lock` guards both flags; release() notifies `changed` so a held worker re-checks `released`.
struct HeldAtFile::State {
    std::mutex lock;
    std::condition_variable changed;
    bool reached = false;
    bool released = false;
};

HeldAtFile::HeldAtFile() : m_state(std::make_shared<State>()) {}

HeldAtFile::~HeldAtFile()
{
    // Releases first so a worker still parked in the hook can go on, then clears the fault hooks
    // so later jobs no longer meet them.
    release();
    platform::faults::clear();
}

std::function<void(const QString&)> HeldAtFile::holder(const QString& name) const
{
    return [state = m_state, name](const QString& path) {
        // Only the last path segment counts, after backslashes become slashes, so "C:\d\a.ini" and
        // "/d/a.ini" both match "a.ini".
        if (QString(path).replace('\\', '/').section('/', -1) != name)
            return;
        std::unique_lock<std::mutex> hold(state->lock);
        state->reached = true;
        // Never for ever: a test that fails to release ends in its own time.
        // A job asked to end goes on, as its runner waits for it.
        QElapsedTimer held;
        held.start();
        // Polls every millisecond rather than waiting without a limit, because an interruption
        // request does not notify `changed`; the wait also frees the lock so reached() and
        // release() can take it.
        while (!state->released && held.elapsed() < 60000 && !QThread::currentThread()->isInterruptionRequested())
            state->changed.wait_for(hold, std::chrono::milliseconds(1));
    };
}

HeldAtReplace::HeldAtReplace(const QString& name)
{
    platform::faults::setBeforeReplace(holder(name));
}

HeldAtRead::HeldAtRead(const QString& name)
{
    // `first` sits in a shared atomic so every copy of this hook sees the same flag; exchange
    // gives true only on the first matching read.
    platform::faults::setReadFailure([hold = holder(name), name, first = std::make_shared<std::atomic<bool>>(true)](
                                         const QString& path) {
        if (QString(path).replace('\\', '/').section('/', -1) != name)
            return false;
        // True reports the read as failed; later reads are held by the hook and then reported as
        // made (false).
        if (first->exchange(false))
            return true;
        hold(path);
        return false;
    });
}

bool HeldAtFile::reached() const
{
    const std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->reached;
}

void HeldAtFile::release()
{
    {
        const std::lock_guard<std::mutex> hold(m_state->lock);
        m_state->released = true;
    }
    m_state->changed.notify_all();
}

QStringList rows(const ReportView* table)
{
    QStringList out;
    for (int i = 0; i < table->count(); ++i)
        out.append(cell(table, i, 0));
    return out;
}

QString cell(const ReportView* table, int row, int column)
{
    return table->model()->index(row, column).data().toString();
}

QModelIndex reportRow(const ReportView* table, const QString& text)
{
    const QModelIndexList found =
        table->model()->match(table->row(0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return found.value(0);
}

QStringList rows(const FileListView* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->name(i));
    return out;
}

QStringList entries(const ResultListView* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->name(i));
    return out;
}

void selectRow(FileListView* list, int row)
{
    list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
}

QStringList entries(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(box->itemText(i));
    return out;
}

AtYields::AtYields(std::function<QString()> read, std::function<void(const QString&)> onNew)
{
    // `m_timer` is the connection's context object, so the slot is disconnected when the timer is
    // destroyed with this object.
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, read = std::move(read), onNew = std::move(onNew)] {
        const QString text = read();
        // Only back-to-back repeats are dropped: readings A, A, B, A record A, B, A.
        if (!seen.isEmpty() && seen.last() == text)
            return;
        seen.append(text);
        if (onNew)
            onNew(text);
    });
    m_timer.start(0);
}

MessageCatcher::MessageCatcher() : m_saved(msgBoxHook())
{
    msgBoxHook() = [this](const QString& text) {
        messages.append(text);
        if (onMessage)
            onMessage(text);
    };
}

MessageCatcher::~MessageCatcher()
{
    msgBoxHook() = m_saved;
}

QuestionCatcher::QuestionCatcher(bool answer) : answer(answer), m_saved(askHook())
{
    askHook() = [this](const QString& text) {
        questions.append(text);
        // Reads the member at each question, not the constructor argument, so a test can change
        // `answer` between questions.
        return this->answer;
    };
}

QuestionCatcher::~QuestionCatcher()
{
    askHook() = m_saved;
}

ChooserAnswers::ChooserAnswers(const QStringList& answers, const QMap<QString, QString>& folders)
    : m_oldConfig(qgetenv("XDG_CONFIG_HOME")), m_answers(answers), m_folders(folders)
{
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    folderChooserHook() = [this](const QString& startAt) {
        startedAt.append(startAt);
        // Each call consumes one name; with the list used up, or a name missing from `folders` (an
        // empty name, say), the answer is an empty string. Answers {"a", ""} with folders {a: /x}
        // give /x, then empty, then empty.
        return m_answers.isEmpty() ? QString() : m_folders.value(m_answers.takeFirst());
    };
}

ChooserAnswers::~ChooserAnswers()
{
    folderChooserHook() = nullptr;
    // A null saved value is taken to mean the variable was not set, so it is removed rather than
    // set to an empty string.
    if (m_oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
}

TerminateCatcher::TerminateCatcher() : m_saved(frmMain::terminateHook())
{
    // Records each exit code; the program is not terminated while this is installed.
    frmMain::terminateHook() = [this](int code) { codes.append(code); };
}

TerminateCatcher::~TerminateCatcher()
{
    frmMain::terminateHook() = m_saved;
}

bool whileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& inside)
{
    bool appeared = false;
    QTimer timer;   // dies with this call when no modal loop ran it
    timer.setSingleShot(true);
    // The single-shot timeout fires only once an event loop runs; a modal window shown by open()
    // runs its own loop, which delivers it while the window is up. If nothing modal shows,
    // `appeared` stays false.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            appeared = true;
            inside(modal);
            // Closes only a window that `inside` left open and modal.
            if (QApplication::activeModalWidget() == modal)
                modal->close();
        }
    });
    timer.start(0);
    open();
    return appeared;
}
