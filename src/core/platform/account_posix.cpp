#include "platform/account.h"

#include "platform/osfile.h"

#include <QDir>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform::account {
namespace {

// getpwnam_r and getpwuid_r need a buffer the system may size.
std::vector<char> entryBuffer()
{
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    return std::vector<char>(size_t(size > 0 ? size : 16384));
}

Account accountOf(const struct passwd& entry)
{
    return {QString::fromLocal8Bit(entry.pw_name), quint32(entry.pw_uid), quint32(entry.pw_gid)};
}

void addFacts(Control& control, const struct stat& st)
{
    control.exists = true;
    if (!control.owners.contains(quint32(st.st_uid)))
        control.owners.append(quint32(st.st_uid));
    // A link's own bits say nothing: only what it leads to counts.
    if (!S_ISLNK(st.st_mode) && (st.st_mode & (S_IWGRP | S_IWOTH)))
        control.othersMayWrite = true;
}

// A folder above the path: whoever may change what it holds may swap the
// path for another. A sticky folder lets no one move another's entries.
void addAbove(Control& control, const struct stat& st)
{
    if (!control.owners.contains(quint32(st.st_uid)))
        control.owners.append(quint32(st.st_uid));
    if (S_ISDIR(st.st_mode) && !(st.st_mode & S_ISVTX) && (st.st_mode & (S_IWGRP | S_IWOTH)))
        control.othersMayWrite = true;
}

}  // namespace

bool startedAsAdministrator()
{
    return ::geteuid() == 0;
}

bool isAdministrator(quint32 uid)
{
    return uid == 0;
}

namespace {

// Every entry a walk of the absolute path meets, as the system would walk
// it: each folder on the way (addAbove) and the last entry (addFacts); at a
// link, the walk goes on along what it leads to, whose own folders count
// too. A missing entry ends the walk: the folders above it still count, and
// a folder others may make entries in, even a sticky one, is open to them.
void walk(Control& control, const QByteArray& path, int links)
{
    // More links than this on one path is something else going on: no one
    // may be said to hold it alone.
    constexpr int kMostLinks = 16;
    if (links > kMostLinks) {
        control.othersMayWrite = true;
        return;
    }
    const QList<QByteArray> parts = path.split('/');
    QByteArray at;
    struct stat above {};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].isEmpty())
            continue;
        at += '/' + parts[i];
        struct stat st;
        if (::lstat(at.constData(), &st) != 0) {
            // Not there yet: whoever may make entries in the folder above,
            // sticky or not, may make it, and make it a link.
            if (S_ISDIR(above.st_mode) && (above.st_mode & (S_IWGRP | S_IWOTH)))
                control.othersMayWrite = true;
            return;
        }
        above = st;
        bool last = true;
        for (qsizetype j = i + 1; j < parts.size() && last; ++j)
            last = parts[j].isEmpty();
        if (last)
            addFacts(control, st);
        else
            addAbove(control, st);
        if (S_ISLNK(st.st_mode)) {
            QByteArray target(4096, '\0');
            const ssize_t size = ::readlink(at.constData(), target.data(), size_t(target.size()));
            if (size <= 0)
                return;
            target.truncate(size);
            if (!target.startsWith('/'))
                target = platform::detail::folderOf(at) + '/' + target;
            const QList<QByteArray> rest = parts.mid(i + 1);
            walk(control, rest.isEmpty() ? target : target + '/' + rest.join('/'), links + 1);
            return;
        }
    }
}

}  // namespace

Control controlOf(const QString& path)
{
    Control control;
    // Never tidied as text: "link/.." is where the system goes through the link.
    QByteArray os = platform::detail::osPath(path);
    if (!os.startsWith('/'))
        os = platform::detail::osPath(QDir::currentPath()) + '/' + os;
    walk(control, os, 0);
    return control;
}

std::optional<Account> accountNamed(const QString& name)
{
    std::vector<char> buffer = entryBuffer();
    struct passwd entry;
    struct passwd* found = nullptr;
    const QByteArray os = name.toLocal8Bit();
    if (name.isEmpty() || ::getpwnam_r(os.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return accountOf(entry);
}

std::optional<Account> accountWithId(quint32 uid)
{
    std::vector<char> buffer = entryBuffer();
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return accountOf(entry);
}

bool actAs(const Account& account)
{
    const QByteArray name = account.name.toLocal8Bit();
    const uid_t uid = uid_t(account.uid);
    const gid_t gid = gid_t(account.gid);
    if (::initgroups(name.constData(), gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
        return false;
    if (::getuid() != uid || ::geteuid() != uid || ::getgid() != gid || ::getegid() != gid)
        return false;
    // For good: no way back to the administrator's rights.
    return uid == 0 || (::setuid(0) != 0 && ::seteuid(0) != 0);
}

}  // namespace platform::account
