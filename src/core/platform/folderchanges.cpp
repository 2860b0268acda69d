#include "platform/folderchanges.h"

#include "platform/osfile.h"

#include <algorithm>
#include <climits>
#include <limits>

#ifdef __linux__
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

constexpr quint64 kAlways = std::numeric_limits<quint64>::max();

#ifdef __linux__
// The listening thread takes notices in this long after the first of a
// burst: a run's own deletions make one a file, and one wake-up each would
// compete with the run for the cores. The system's queue holds thousands.
constexpr int kGatherMs = 20;
// Less than this read at once: the queue was empty, no second read needed.
constexpr ssize_t kLongestNotice = ssize_t(sizeof(inotify_event)) + NAME_MAX + 1;
#endif

}  // namespace

#ifdef __linux__

FolderChanges::FolderChanges(const QString& folder, int namesKept, Listening listening)
    : m_namesKept(std::max(1, namesKept))
{
    m_notices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Every way a file's bytes, its permissions or the file at a name change.
    constexpr uint32_t kEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM
        | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
    if (m_notices >= 0 && ::inotify_add_watch(m_notices, detail::osPath(folder).constData(), kEvents | IN_ONLYDIR) < 0) {
        ::close(m_notices);
        m_notices = -1;
    }
    if (m_notices < 0) {
        m_allChangedAt = kAlways;
        return;
    }
    if (listening == Listening::Always && ::pipe2(m_wake, O_CLOEXEC) == 0)
        m_listener = std::thread([this] { listen(); });
}

FolderChanges::~FolderChanges()
{
    if (m_listener.joinable()) {
        const char end = 0;
        while (::write(m_wake[1], &end, 1) < 0 && errno == EINTR) {
        }
        m_listener.join();
    }
    for (const int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
    if (m_notices >= 0)
        ::close(m_notices);
}

void FolderChanges::listen()
{
    pollfd waits[2] = {{m_notices, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    for (;;) {
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            const std::lock_guard lock(m_lock);
            m_allChangedAt = kAlways;   // no longer listened to: nothing can be told
            return;
        }
        if (waits[1].revents)
            return;
        if (::poll(&waits[1], 1, kGatherMs) > 0)
            return;
        const std::lock_guard lock(m_lock);
        catchUp();
        if (m_allChangedAt == kAlways)
            return;
    }
}

void FolderChanges::catchUp()
{
    // Numbered before the notices are read: a notice of a change after a
    // read began is taken in by a catch-up numbered at least its moment.
    const quint64 at = ++m_catchUps;
    if (detail::noticesLost())
        forgetNames(at);   // every notice so far, as an overflow of the system's queue loses them
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(m_notices, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            return;
        if (got <= 0) {
            m_allChangedAt = kAlways;
            return;
        }
        const bool drained = got < ssize_t(sizeof buffer) - kLongestNotice;
        for (ssize_t offset = 0; offset < got;) {
            const auto* notice = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + notice->len);
            if (notice->mask & IN_Q_OVERFLOW)
                forgetNames(at);
            else if (notice->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT))
                m_allChangedAt = kAlways;   // the folder itself is gone: no more notices
            else if (notice->len > 0) {
                m_changedAt.insert(detail::fromOsName(QByteArray(notice->name)), at);
                if (m_changedAt.size() > m_namesKept)
                    forgetNames(at);
            }
        }
        if (drained)
            return;
    }
}

#else

FolderChanges::FolderChanges(const QString&, int namesKept, Listening)
    : m_namesKept(std::max(1, namesKept)), m_allChangedAt(kAlways)
{
}

FolderChanges::~FolderChanges() = default;

void FolderChanges::listen() {}

void FolderChanges::catchUp() {}

#endif

void FolderChanges::forgetNames(quint64 at)
{
    // Every name was seen at `at` or before.
    m_allChangedAt = std::max(m_allChangedAt, at);
    m_changedAt.clear();
}

bool FolderChanges::mayHaveChanged(const QString& name, quint64 moment)
{
    const std::lock_guard lock(m_lock);
    if (m_allChangedAt != kAlways)
        catchUp();
    if (m_allChangedAt >= moment)
        return true;
    const auto seen = m_changedAt.constFind(name);
    return seen != m_changedAt.cend() && *seen >= moment;
}

std::optional<QSet<QString>> FolderChanges::changedSince(quint64 moment)
{
    const std::lock_guard lock(m_lock);
    if (m_allChangedAt != kAlways)
        catchUp();
    if (m_allChangedAt >= moment)
        return std::nullopt;
    QSet<QString> names;
    for (auto seen = m_changedAt.cbegin(); seen != m_changedAt.cend(); ++seen)
        if (*seen >= moment)
            names.insert(seen.key());
    return names;
}

}  // namespace platform
