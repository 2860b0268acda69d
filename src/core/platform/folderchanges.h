#pragma once
// Whether a file of one folder may have changed since a moment, told by the
// system's change notices (inotify on Linux) instead of a look at the file.
// Where there are no notices, or some were lost, every file may have changed
// and the caller looks. Notices miss a change made through a hard link in
// another folder or through a mapping of the file, as no server saves.
#include <QHash>
#include <QString>

#include <atomic>

namespace platform {

class FolderChanges {
public:
    // The most names remembered: every name changed in the folder is one,
    // a server's temporary names too. Past it they are let go as lost
    // notices are, which costs a look at each file read before, no more.
    static constexpr int kNamesKept = 1024;

    // Notices start here: a change after the constructor returns is seen.
    explicit FolderChanges(const QString& folder);
    ~FolderChanges();
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    // A moment to take before a file is read; from any thread.
    quint64 now() const { return m_catchUps.load(); }
    // From one thread only: the file `name` of the folder, as listMatching
    // gives it, may have changed since `moment`.
    bool mayHaveChanged(const QString& name, quint64 moment);

private:
    // Takes in the notices the system holds for us.
    void catchUp();
    // Every file may have changed by the catch-up `at`: the names said no
    // more than that, and go.
    void forgetNames(quint64 at);

    int m_notices = -1;
    std::atomic<quint64> m_catchUps{1};
    QHash<QString, quint64> m_changedAt;   // by name, the catch-up that saw its last change
    quint64 m_allChangedAt = 0;            // a catch-up that lost notices, or the end of them
};

}  // namespace platform
