// What a start does with the side files a cut-off write or deletion left:
// only what the name proves is new bytes goes; old bytes and claimed files
// go back or aside, never away.
#include "platform/osfile.h"
#include "platform/leftfiles.h"
#include "platform/putback.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

using detail::Descriptor;
using detail::PutBack;
using detail::SideRole;

namespace {

// A save or old bytes that cannot go back to the path.
void keepAside(int folder, const QByteArray& name, const QByteArray& of, LeftFiles& left)
{
    const QByteArray aside = detail::setAside(folder, name, of.isEmpty() ? name.mid(1) : of);
    if (!aside.isEmpty())
        left.setAside.append(detail::fromOsName(aside));
}

// A claimed file (or link) back at its path, or aside where a newer holds it.
void giveBackClaim(int folder, const QByteArray& name, const QByteArray& of, LeftFiles& left)
{
    const PutBack back = detail::putBack(folder, name, of);
    if (back.result == PutBack::Result::Back)
        left.putBack.append(detail::fromOsName(of));
    else if (!back.aside.isEmpty())
        left.setAside.append(detail::fromOsName(back.aside));
}

// Old bytes: a second name (the run folder's) keeps them, or they go aside.
void keepOld(int folder, const QByteArray& name, const QByteArray& of, const struct stat& st, LeftFiles& left)
{
    if (st.st_nlink > 1 && ::unlinkat(folder, name.constData(), 0) == 0)
        ++left.removed;
    else
        keepAside(folder, name, of, left);
}

}  // namespace

LeftFiles tidyLeftFiles(const QString& folderPath)
{
    LeftFiles left;
    const Descriptor folder{::open(detail::osPath(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    DIR* dir = folder.fd < 0 ? nullptr : ::fdopendir(::dup(folder.fd));
    if (!dir)
        return left;
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir))
        if (QByteArray name(entry->d_name); detail::isTemporaryName(name))
            names.append(name);
    ::closedir(dir);
    for (const QByteArray& name : names) {
        const detail::SideName side = *detail::readSideName(name);
        // A claimed link (a character file that was one): nothing to lock,
        // and it goes back as it was.
        struct stat link;
        if (side.role == SideRole::Claim && ::fstatat(folder.fd, name.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(link.st_mode)) {
            giveBackClaim(folder.fd, name, side.of, left);
            continue;
        }
        // Only a regular file that no live writer holds, still at its name.
        const Descriptor file{::openat(folder.fd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
        struct stat st;
        if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)
            || ::flock(file.fd, LOCK_EX | LOCK_NB) != 0 || !detail::stillNamed(folder.fd, name, file.fd))
            continue;
        switch (side.role) {
        case SideRole::New:
            if (::unlinkat(folder.fd, name.constData(), 0) == 0)
                ++left.removed;
            break;
        case SideRole::Exchange:
            if (quint64(st.st_ino) != side.inode)
                keepOld(folder.fd, name, side.of, st, left);
            else if (::unlinkat(folder.fd, name.constData(), 0) == 0)   // never given the path
                ++left.removed;
            break;
        case SideRole::Claim:
            giveBackClaim(folder.fd, name, side.of, left);
            break;
        case SideRole::Unknown:
            keepAside(folder.fd, name, side.of, left);
            break;
        }
    }
    if (left.removed || !left.putBack.isEmpty() || !left.setAside.isEmpty())
        detail::syncFolder(folder.fd);
    return left;
}

}  // namespace platform
