/*
 * Puts a file back at its path on POSIX. putBack either renames it there without replacing
 * anything or, given the inode this writer put at the path, swaps the two names in one step and
 * deletes what came out only if it is that inode. Whatever cannot go back is renamed aside by
 * setAside under a timestamped name instead of being deleted. Where exchangeNames reports ENOSYS,
 * the `ours` path sets the file aside as Refused.
 */
#include "platform/putback.h"

#include "platform/osfile.h"

#include <QDateTime>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

namespace {

// More saves set aside in one second than this is something else going on.
constexpr int kMostOfASecond = 1000;

// Zero when the name cannot be looked up; a link is not followed, so it is the link's own inode.
quint64 inodeAt(int folder, const QByteArray& name)
{
    struct stat st;
    return ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? quint64(st.st_ino) : 0;
}

PutBack setAsideResult(int folder, const QByteArray& from, const QByteArray& name, PutBack::Result how)
{
    PutBack done;
    done.aside = setAside(folder, from, name);
    // An empty name means the rename failed and the file stays at `from`.
    done.result = done.aside.isEmpty() ? PutBack::Result::Refused : how;
    return done;
}

}  // namespace

int exchangeNames(int folder, const QByteArray& a, const QByteArray& b)
{
#ifdef __linux__
    if (!exchangeMissing())
        return ::renameat2(folder, a.constData(), folder, b.constData(), RENAME_EXCHANGE);
#else
    (void)folder, (void)a, (void)b;
#endif
    errno = ENOSYS;
    return -1;
}

QByteArray setAside(int folder, const QByteArray& from, const QByteArray& of)
{
    const QByteArray stem = of + ".guardado-"
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss")).toLatin1();
    // The first try takes the bare stem, later ones "-2", "-3" and so on; any failure but EEXIST
    // ends the search.
    for (int n = 1; n <= kMostOfASecond; ++n) {
        const QByteArray aside = n == 1 ? stem : stem + '-' + QByteArray::number(n);
        if (renameNoReplace(folder, from, folder, aside) == 0)
            return aside;
        if (errno != EEXIST)
            break;
    }
    return {};
}

PutBack putBack(int folder, const QByteArray& from, const QByteArray& name, const quint64* ours)
{
    if (!ours) {
        if (renameNoReplace(folder, from, folder, name) == 0)
            return {PutBack::Result::Back, {}};
        return errno == EEXIST ? setAsideResult(folder, from, name, PutBack::Result::SetAside) : PutBack{};
    }
    if (exchangeNames(folder, from, name) != 0) {
        // The path went meanwhile: nothing is replaced by putting it there.
        if (errno == ENOENT && renameNoReplace(folder, from, folder, name) == 0)
            return {PutBack::Result::Back, {}};
        return setAsideResult(folder, from, name, PutBack::Result::Refused);
    }
    // After the exchange, `from` holds what was at the path; it is deleted only when it is this
    // writer's own file.
    if (inodeAt(folder, from) == *ours) {
        ::unlinkat(folder, from.constData(), 0);
        return {PutBack::Result::Back, {}};
    }
    // A save newer still had taken the path: it goes back there, and the
    // older file aside.
    const bool newerBack = exchangeNames(folder, from, name) == 0;
    return setAsideResult(folder, from, name, newerBack ? PutBack::Result::SetAside : PutBack::Result::Refused);
}

}  // namespace platform::detail
