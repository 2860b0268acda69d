/*
 * Finds the folder and name a write to a path lands on. The path's folder is opened first; only
 * when the name there is a symbolic link is the path resolved, and then only a target whose real
 * folder is the folder's own real path is accepted.
 */
#include "platform/fsys.h"
#include "platform/writeplace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform::detail {

bool locate(const QString& path, Place& place)
{
    const QByteArray os = detail::osPath(path);
    place.keptName = fileName(os);
    place.name = place.keptName;
    place.folderPath = folderOf(os);
    place.folder.fd = ::open(place.folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (place.folder.fd < 0)
        return fail(failureOf(errno));
    struct stat st;
    // A name that cannot be looked at, a missing file among them, or one that is no link, is
    // written under the name given.
    if (::fstatat(place.folder.fd, place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
        return true;
    const QByteArray target = detail::realPath(os);
    if (target.isEmpty())
        return fail(failureOf(errno));
    if (folderOf(target) != detail::realPath(place.folderPath))
        return fail(Failure::Outside);
    place.name = fileName(target);
    return true;
}

}  // namespace platform::detail
