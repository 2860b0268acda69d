#pragma once
// Whether a file of one folder may have changed since a moment, told by the
// system's change notices (inotify on Linux) instead of a look at the file.
// Where there are no notices, or some were lost, every file may have changed
// and the caller looks. Notices miss a change made through a hard link in
// another folder or through a mapping of the file, as no server saves.
#include <QHash>
#include <QSet>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

class FolderChanges {
public:
    // The most names remembered by default: every name changed in the
    // folder is one, a server's temporary names too. Past it they are let
    // go as lost notices are, which costs a look at each file read before,
    // no more.
    static constexpr int kNamesKept = 1024;

    // Who takes the notices in: the one who asks, at each question, or a
    // thread of the watcher's own as soon as they come, for a watch held
    // long between questions (the system's queue of notices is short, and
    // a full one loses them).
    enum class Listening { OnAsking, Always };

    // Notices start here: a change after the constructor returns is seen.
    explicit FolderChanges(const QString& folder, int namesKept = kNamesKept, Listening listening = Listening::OnAsking);
    ~FolderChanges();
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    // A moment to take before a file is read; from any thread.
    quint64 now() const { return m_catchUps.load(); }
    // The file `name` of the folder, as listMatching gives it, may have
    // changed since `moment`.
    bool mayHaveChanged(const QString& name, quint64 moment);
    // The names that may have changed since `moment`; nothing where every
    // file may have.
    std::optional<QSet<QString>> changedSince(quint64 moment);

private:
    // Under the lock: takes in the notices the system holds for us.
    void catchUp();
    // Every file may have changed by the catch-up `at`: the names said no
    // more than that, and go.
    void forgetNames(quint64 at);
    void listen();

    const int m_namesKept;
    int m_notices = -1;
    int m_wake[2] = {-1, -1};   // ends the listening thread
    std::mutex m_lock;
    std::atomic<quint64> m_catchUps{1};
    QHash<QString, quint64> m_changedAt;   // by name, the catch-up that saw its last change
    quint64 m_allChangedAt = 0;            // a catch-up that lost notices, or the end of them
    std::thread m_listener;                // last: started once all above is ready
};

}  // namespace platform
