#include "platform/account.h"

#include "platform/osfile.h"

#include <QFileInfo>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace account {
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

Control controlOf(const QString& path)
{
    Control control;
    QByteArray os = fsys::detail::osPath(QFileInfo(path).absoluteFilePath());
    // A trailing separator would make lstat follow a link.
    while (os.size() > 1 && os.endsWith('/'))
        os.chop(1);
    struct stat st;
    if (::lstat(os.constData(), &st) != 0)
        return control;
    addFacts(control, st);
    if (S_ISLNK(st.st_mode) && ::stat(os.constData(), &st) == 0)
        addFacts(control, st);
    // Every folder above it, as written and as it really is.
    for (const QByteArray& start : {os, fsys::detail::realPath(os)}) {
        for (QByteArray above = fsys::detail::folderOf(start); !start.isEmpty(); above = fsys::detail::folderOf(above)) {
            if (::lstat(above.constData(), &st) == 0)
                addAbove(control, st);
            if (above == "/" || above == ".")
                break;
        }
    }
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

}  // namespace account
