/*
 * Gives tests a tiny file system and folders that refuse changes, by running system programs.
 * FullDisk mounts a 4 MiB tmpfs over its temporary folder; fill takes the remaining room with one
 * filler file, empty removes that file, and makeReadOnly remounts it read-only. The destructor
 * moves the current folder out, unmounts, and on failure unmounts lazily and fails the running
 * test. ImmutableFolder sets chattr +i and clears it only if setting worked.
 */
#include "fulldisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {
const QString kFiller = QStringLiteral("/filler.bin");

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // False when the program cannot start, runs past 10 seconds, crashes or exits non-zero.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool isInside(const QString& path, const QString& folder)
{
    // The added '/' keeps "/tmp/ab" from counting as inside "/tmp/a".
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}
}  // namespace

FullDisk::FullDisk() : m_currentBefore(QDir::currentPath())
{
    // m_mounted stays false when the folder is invalid or mount fails, such as without root.
    m_mounted = m_dir.isValid() && run(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=4m", "tmpfs", m_dir.path()});
}

FullDisk::~FullDisk()
{
    if (!m_mounted)
        return;
    leaveIfCurrent();
    if (run(QStringLiteral("umount"), {m_dir.path()}))
        return;
    // Detached at least, so that no mount outlives the test program; the
    // test still fails, as it left something open on the file system.
    const bool detached = run(QStringLiteral("umount"), {QStringLiteral("-l"), m_dir.path()});
    const QByteArray why = QStringLiteral("the full file system %1 was still in use when its test ended%2")
                               .arg(m_dir.path(), detached ? QStringLiteral("; detached") : QStringLiteral(" and stays mounted"))
                               .toLocal8Bit();
    qWarning("%s", why.constData());
    QTest::qFail(why.constData(), __FILE__, __LINE__);
}

void FullDisk::leaveIfCurrent() const
{
    // Canonical paths make links and relative forms of one folder compare equal.
    const QString mountPoint = QDir(m_dir.path()).canonicalPath();
    if (!isInside(QDir::current().canonicalPath(), mountPoint))
        return;
    // When the folder current before lies inside the mount too, the temporary folder is used
    // instead.
    const QString back = isInside(QDir(m_currentBefore).canonicalPath(), mountPoint) ? QDir::tempPath() : m_currentBefore;
    if (!QDir::setCurrent(back))
        qWarning("cannot leave the full file system %s for %s", qPrintable(mountPoint), qPrintable(back));
}

void FullDisk::fill() const
{
    QFile filler(m_dir.path() + kFiller);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        qFatal("cannot make the filler file");
    const QByteArray block(64 * 1024, 'F');
    // 64 KiB blocks continue until a short write or a failed flush shows the room is nearly gone.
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
