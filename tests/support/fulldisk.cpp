#include "fulldisk.h"

#include <QFile>
#include <QProcess>

namespace {
const QString kFiller = QStringLiteral("/filler.bin");

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
}  // namespace

FullDisk::FullDisk()
{
    m_mounted = m_dir.isValid() && run(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=4m", "tmpfs", m_dir.path()});
}

FullDisk::~FullDisk()
{
    if (m_mounted)
        run(QStringLiteral("umount"), {m_dir.path()});
}

void FullDisk::fill() const
{
    QFile filler(m_dir.path() + kFiller);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        qFatal("cannot make the filler file");
    const QByteArray block(64 * 1024, 'F');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // The last block may have gone in part: the rest of the room, byte by byte.
    filler.unsetError();
    while (filler.write("F", 1) == 1 && filler.flush()) {
    }
}

void FullDisk::empty() const
{
    QFile::remove(m_dir.path() + kFiller);
}

bool FullDisk::makeReadOnly() const
{
    return m_mounted && run(QStringLiteral("mount"), {"-o", "remount,ro", m_dir.path()});
}

ImmutableFolder::ImmutableFolder(const QString& path) : m_path(path), m_set(run(QStringLiteral("chattr"), {"+i", path})) {}

ImmutableFolder::~ImmutableFolder()
{
    if (m_set)
        run(QStringLiteral("chattr"), {"-i", m_path});
}
