#include "platform/instance.h"

#include "platform/fsys.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <memory>

namespace platform {

namespace {

// Each running copy holds one numbered lock of its folder. A copy was
// preceded when any of them is held, whichever copy took it: the first
// copy may have ended while a later one still runs.
constexpr int kSlots = 32;

struct Registration {
    std::unique_ptr<QLockFile> lock;
    bool previous = false;
};

Registration& registration()
{
    static Registration r;
    return r;
}

QString lockPrefix(const QString& appFolder)
{
    const QFileInfo info(platform::nativePath(appFolder));
    const QString canonical = info.canonicalFilePath();
    const QString folder = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QDir(QDir::tempPath()).filePath(QStringLiteral("velmora-") + QLatin1String(hash) + QLatin1Char('-'));
}

}  // namespace

void claimInstance(const QString& appFolder)
{
    Registration& r = registration();
    r.lock.reset();
    r.previous = false;
    const QString prefix = lockPrefix(appFolder);
    for (int slot = 0; slot < kSlots; ++slot) {
        auto lock = std::make_unique<QLockFile>(prefix + QString::number(slot) + QStringLiteral(".lock"));
        // Held for the whole run: only a dead holder makes a lock stale.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            if (!r.lock)
                r.lock = std::move(lock);
        } else if (lock->error() == QLockFile::LockFailedError) {
            r.previous = true;
        }
    }
}

bool PrevInstance()
{
    return registration().previous;
}

}  // namespace platform
