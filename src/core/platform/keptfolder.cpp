// Folders that keep files before a bulk run changes or deletes them: copies
// whole under their name or not there, and folders that a run holds locked
// and that are emptied by name, never through a link. What the platforms
// share; each has the rest in a file of its own.
#include "platform/keptfolder.h"

#include "platform/fsys.h"
#include "platform/osfile.h"

namespace platform {

using detail::fail;
using detail::setFailure;
using detail::succeed;

const QByteArray KeptFolder::s_lockName = ".velmora-lock";

bool mayRemove(const QString& path)
{
    return detail::mayDelete(detail::osPath(path));
}

KeptFolder::~KeptFolder()
{
    close();
}

bool KeptFolder::intact() const
{
    return m_broken == Failure::None || fail(m_broken);
}

// Emptied while still held: let go first, another copy's start could take
// the half-made folder for one cut off, and mark it.
void KeptFolder::discard()
{
    const Failure failure = lastFailure();
    remove();
    unlock();
    close();
    setFailure(failure);
}

QByteArray KeptFolder::heldName(const QString& name) const
{
    return detail::osName(name, [&](const QByteArray& bytes) { return look(bytes).exists; });
}

}  // namespace platform
