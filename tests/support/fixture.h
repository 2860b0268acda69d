#pragma once
// Small fixture folders and helpers shared by the tests; no window here
// (window.h has the window tests' helpers).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <initializer_list>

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

// Sets every file-system fault back to none when it goes, also when a check
// fails halfway through a test.
class FaultsCleared {
public:
    FaultsCleared() = default;
    ~FaultsCleared();
    FaultsCleared(const FaultsCleared&) = delete;
    FaultsCleared& operator=(const FaultsCleared&) = delete;
};
