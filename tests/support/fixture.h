#pragma once
// Small fixture folders and helpers shared by the tests.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <initializer_list>

class QWidget;

// The program velmora_test_saver, a game server saving character files
// (serversaver.h).
QString serverSaverProgram();

// Lines joined with CR LF, each ending with CR LF.
QByteArray crlf(std::initializer_list<QByteArray> lines);

// A settings file with the four folder settings (\charfile\ and \dat\, chr
// and dat), descriptions for AT1 and SK1, the ten-section list and a key
// group per section led by "[TODO]".
QByteArray standardSettings();

// A text as today's editors save it: a byte-order mark, then the text in
// UTF-8 or in UTF-16LE.
QByteArray utf8Marked(const QString& text);
QByteArray utf16leMarked(const QString& text);

class FileListView;
class QComboBox;
class QTreeWidget;
class ResultListView;

// The texts of a list's rows or entries, in order.
QStringList rows(const QTreeWidget* list);
QStringList rows(const FileListView* list);
QStringList entries(const ResultListView* list);
QStringList entries(const QComboBox* box);
// Adds a row of the file list to its selection, as a ctrl-click does.
void selectRow(FileListView* list, int row);

// A temporary application folder, removed whole when the fixture goes. A
// window's start-up makes its program folder the current one: the folder
// current before is current again then, so no later test runs inside a
// removed folder.
class Fixture {
public:
    Fixture();
    ~Fixture();
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }
    // Files of a fixture are old saves: their time is an hour back, past
    // any quiet period. A test that wants a file the server saved just now
    // says so.
    enum class Saved { HourAgo, JustNow };
    void write(const QString& relative, const QByteArray& content, Saved saved = Saved::HourAgo) const;
    QByteArray read(const QString& relative) const;
    bool exists(const QString& relative) const;
    // No write permission for anyone: read-only, also for an administrator.
    bool makeReadOnly(const QString& relative) const;
    // A settings file and a character folder with the given files (name, content).
    void standard(std::initializer_list<std::pair<QString, QByteArray>> characters = {}) const;

private:
    QTemporaryDir m_dir;
    QString m_currentBefore;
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

// Sets every file-system fault back to none when it goes, also when a check
// fails halfway through a test.
class FaultsCleared {
public:
    FaultsCleared() = default;
    ~FaultsCleared();
    FaultsCleared(const FaultsCleared&) = delete;
    FaultsCleared& operator=(const FaultsCleared&) = delete;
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
