#include "platform/folderchanges.h"

#include "platform/osfile.h"

#include <algorithm>
#include <limits>

#ifdef __linux__
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

constexpr quint64 kAlways = std::numeric_limits<quint64>::max();

}  // namespace

#ifdef __linux__

FolderChanges::FolderChanges(const QString& folder)
{
    m_notices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Every way a file's bytes, its permissions or the file at a name change.
    constexpr uint32_t kEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM
        | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
    if (m_notices >= 0 && ::inotify_add_watch(m_notices, detail::osPath(folder).constData(), kEvents | IN_ONLYDIR) < 0) {
        ::close(m_notices);
        m_notices = -1;
    }
    if (m_notices < 0)
        m_allChangedAt = kAlways;
}

FolderChanges::~FolderChanges()
{
    if (m_notices >= 0)
        ::close(m_notices);
}

void FolderChanges::catchUp()
{
    // Numbered before the notices are read: a notice of a change after a
    // read began is taken in by a catch-up numbered at least its moment.
    const quint64 at = ++m_catchUps;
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
        for (ssize_t offset = 0; offset < got;) {
            const auto* notice = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + notice->len);
            if (notice->mask & IN_Q_OVERFLOW)
                forgetNames(at);
            else if (notice->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT))
                m_allChangedAt = kAlways;   // the folder itself is gone: no more notices
            else if (notice->len > 0) {
                m_changedAt.insert(detail::fromOsName(QByteArray(notice->name)), at);
                if (m_changedAt.size() > kNamesKept)
                    forgetNames(at);
            }
        }
    }
}

void FolderChanges::forgetNames(quint64 at)
{
    // Every name was seen at `at` or before.
    m_allChangedAt = std::max(m_allChangedAt, at);
    m_changedAt.clear();
}

bool FolderChanges::mayHaveChanged(const QString& name, quint64 moment)
{
    if (m_allChangedAt != kAlways)
        catchUp();
    if (m_allChangedAt >= moment)
        return true;
    const auto seen = m_changedAt.constFind(name);
    return seen != m_changedAt.cend() && *seen >= moment;
}

#else

FolderChanges::FolderChanges(const QString&) : m_allChangedAt(kAlways) {}

FolderChanges::~FolderChanges() = default;

void FolderChanges::catchUp() {}

bool FolderChanges::mayHaveChanged(const QString&, quint64)
{
    return true;
}

#endif

}  // namespace platform
