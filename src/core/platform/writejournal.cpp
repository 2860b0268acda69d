// The records that let a write into a file itself be undone after a kill,
// and what start-up does with them. A record is trusted only as far as it
// could not have been planted: it must be this account's own, closed to
// others, name a file in a folder start-up was given, and find that very
// file (its identity) holding what a cut-off write of Velmora's leaves.
#include "platform/fsys.h"
#include "platform/osfile.h"
#include "platform/writejournal.h"

#include <QDateTime>
#include <QMutex>

#ifndef _WIN32
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

using detail::fail;
using detail::failureOf;

namespace {
QMutex journalLock;
QString journalFolder;
}  // namespace

void setJournalFolder(const QString& folder)
{
    const QMutexLocker lock(&journalLock);
    journalFolder = folder;
}

#ifdef _WIN32

Recovery recoverInterruptedWrites(const QString&, const QStringList&, const QStringList&)
{
    return {};   // the replace keeps owners and settings here: nothing is written in place
}

#else

namespace {

constexpr char kRecordMark[] = "VELMORA-KEEP 2\n";
constexpr char kRecordPrefix[] = ".velmora-keep-";
constexpr char kUnfinished[] = ".part";
constexpr char kAsidePrefix[] = "velmora-anterior-";

using detail::Descriptor;
using detail::fileName;
using detail::folderOf;
using detail::readAll;
using detail::realPath;
using detail::writeAll;

// What a write of `written` over `old` leaves when it is cut off anywhere:
// a prefix of the new bytes over the old ones, the file cut to its new size
// or not yet, and blocks the system had not filled when the power went.
bool tornWrite(const QByteArray& file, const QByteArray& old, const QByteArray& written)
{
    const qsizetype shortest = std::min(old.size(), written.size());
    const qsizetype longest = std::max(old.size(), written.size());
    if (file.size() < shortest || file.size() > longest)
        return false;
    for (qsizetype i = 0; i < file.size(); ++i) {
        const char c = file[i];
        if (!((i < written.size() && c == written[i]) || (i < old.size() && c == old[i]) || c == 0))
            return false;
    }
    return true;
}

// A record is this account's own and closed to others, or it is not read.
bool ownRecord(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && !(st.st_mode & (S_IWGRP | S_IWOTH));
}

struct Record {
    QByteArray target;
    dev_t device = 0;
    ino_t inode = 0;
    QByteArray old;
    QByteArray written;
};

bool parse(const QByteArray& bytes, Record& record)
{
    if (!bytes.startsWith(kRecordMark))
        return false;
    const qsizetype pathStart = qsizetype(sizeof(kRecordMark)) - 1;
    const qsizetype pathEnd = bytes.indexOf('\n', pathStart);
    const qsizetype numbersEnd = pathEnd < 0 ? -1 : bytes.indexOf('\n', pathEnd + 1);
    if (numbersEnd < 0)
        return false;
    record.target = bytes.mid(pathStart, pathEnd - pathStart);
    const QList<QByteArray> numbers = bytes.mid(pathEnd + 1, numbersEnd - pathEnd - 1).split(' ');
    if (numbers.size() != 4)
        return false;
    bool ok[4] = {};
    record.device = dev_t(numbers[0].toULongLong(&ok[0]));
    record.inode = ino_t(numbers[1].toULongLong(&ok[1]));
    const qsizetype oldSize = qsizetype(numbers[2].toLongLong(&ok[2]));
    const qsizetype writtenSize = qsizetype(numbers[3].toLongLong(&ok[3]));
    const qsizetype body = numbersEnd + 1;
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || oldSize < 0 || writtenSize < 0
        || bytes.size() - body != oldSize + writtenSize || !record.target.startsWith('/'))
        return false;
    record.old = bytes.mid(body, oldSize);
    record.written = bytes.mid(body + oldSize);
    return true;
}

// A file directly in one of the folders, or one of the files: the only
// places a record may send start-up to.
bool allowedTarget(const QByteArray& target, const QStringList& folders, const QStringList& files)
{
    for (const QString& folder : folders)
        if (const QByteArray real = realPath(detail::osPath(folder)); !real.isEmpty() && folderOf(target) == real)
            return true;
    for (const QString& file : files)
        if (const QByteArray real = realPath(detail::osPath(file)); !real.isEmpty() && target == real)
            return true;
    return false;
}

// The old bytes beside the records, under a name that says what they are.
QByteArray setAside(int journal, const Record& record)
{
    const QByteArray stem = kAsidePrefix + fileName(record.target) + '-'
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss")).toLatin1();
    for (int n = 1; n < 100; ++n) {
        const QByteArray name = n == 1 ? stem : stem + '-' + QByteArray::number(n);
        Descriptor file{::openat(journal, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
        if (file.fd < 0 && errno == EEXIST)
            continue;
        if (file.fd < 0 || !writeAll(file.fd, record.old.constData(), record.old.size()) || ::fsync(file.fd) != 0) {
            if (file.fd >= 0)
                ::unlinkat(journal, name.constData(), 0);
            return {};
        }
        return name;
    }
    return {};
}

enum class Outcome { Restored, Untouched, LeftAside, Ignored, InUse };

Outcome recoverOne(int journal, const QByteArray& name, const QStringList& folders, const QStringList& files,
                   Record& record)
{
    const Descriptor file{::openat(journal, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    struct stat st;
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !ownRecord(st))
        return Outcome::Ignored;
    // A writer holds its record locked for as long as it writes, and removes
    // it before it lets go: one locked after that is no longer a record.
    if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0 || !detail::stillNamed(journal, name, file.fd))
        return Outcome::InUse;
    if (name.endsWith(kUnfinished)) {   // cut off before the target was touched
        ::unlinkat(journal, name.constData(), 0);
        return Outcome::Untouched;
    }
    QByteArray bytes;
    if (!readAll(file.fd, bytes) || !parse(bytes, record) || !allowedTarget(record.target, folders, files))
        return Outcome::Ignored;
    const Descriptor folder{::open(folderOf(record.target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    const Descriptor target{
        folder.fd < 0 ? -1 : ::openat(folder.fd, fileName(record.target).constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    struct stat now;
    QByteArray current;
    const bool same = target.fd >= 0 && ::fstat(target.fd, &now) == 0 && S_ISREG(now.st_mode)
        && now.st_dev == record.device && now.st_ino == record.inode && readAll(target.fd, current);
    Outcome outcome = Outcome::LeftAside;
    if (same && current == record.old) {
        outcome = Outcome::Untouched;
    } else if (same && tornWrite(current, record.old, record.written)) {
        if (::pwrite(target.fd, record.old.constData(), size_t(record.old.size()), 0) != record.old.size()
            || ::ftruncate(target.fd, off_t(record.old.size())) != 0 || ::fsync(target.fd) != 0)
            return Outcome::InUse;   // left for the next start
        outcome = Outcome::Restored;
    }
    if (outcome == Outcome::LeftAside) {
        const QByteArray aside = setAside(journal, record);
        if (aside.isEmpty())
            return Outcome::InUse;
        record.target = aside;   // where the old bytes went
    }
    ::unlinkat(journal, name.constData(), 0);
    ::fsync(journal);
    return outcome;
}

}  // namespace

namespace detail {

QByteArray journalFor(const QByteArray& target)
{
    const QMutexLocker lock(&journalLock);
    return journalFolder.isEmpty() ? folderOf(target) : osPath(journalFolder);
}

bool WriteRecord::open(const QByteArray& target, const struct stat& st, const QByteArray& old,
                       const QByteArray& written)
{
    const QByteArray folderPath = journalFor(target);
    m_folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        return fail(Failure::NoJournal);
    QByteArray unfinished;
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        unfinished = kRecordPrefix + randomHex() + kUnfinished;
        m_fd = ::openat(m_folder, unfinished.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0 || ::flock(m_fd, LOCK_EX) != 0)
        return fail(Failure::NoJournal);
    m_name = unfinished.chopped(qsizetype(sizeof(kUnfinished)) - 1);
    const QByteArray head = kRecordMark + target + '\n' + QByteArray::number(quint64(st.st_dev)) + ' '
        + QByteArray::number(quint64(st.st_ino)) + ' ' + QByteArray::number(old.size()) + ' '
        + QByteArray::number(written.size()) + '\n';
    const bool ok = writeAll(m_fd, head.constData(), head.size()) && writeAll(m_fd, old.constData(), old.size())
        && writeAll(m_fd, written.constData(), written.size()) && ::fsync(m_fd) == 0
        && ::renameat(m_folder, unfinished.constData(), m_folder, m_name.constData()) == 0 && syncFolder(m_folder);
    if (!ok) {
        ::unlinkat(m_folder, unfinished.constData(), 0);
        m_name.clear();
        return fail(Failure::NoJournal);
    }
    return true;
}

bool WriteRecord::drop()
{
    if (m_name.isEmpty())
        return true;
    const bool gone = ::unlinkat(m_folder, m_name.constData(), 0) == 0;
    m_name.clear();
    return gone && syncFolder(m_folder);
}

WriteRecord::~WriteRecord()
{
    if (m_fd >= 0)
        ::close(m_fd);   // the lock goes with it: a record left is the next start's
    if (m_folder >= 0)
        ::close(m_folder);
}

}  // namespace detail

Recovery recoverInterruptedWrites(const QString& journal, const QStringList& folders, const QStringList& files)
{
    Recovery recovery;
    const QByteArray path = detail::osPath(journal);
    const Descriptor folder{::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    DIR* dir = folder.fd < 0 ? nullptr : ::fdopendir(::dup(folder.fd));
    if (!dir)
        return recovery;
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir))
        if (QByteArray name(entry->d_name); name.startsWith(kRecordPrefix))
            names.append(name);
    ::closedir(dir);
    for (const QByteArray& name : names) {
        Record record;
        switch (recoverOne(folder.fd, name, folders, files, record)) {
        case Outcome::Restored:
            recovery.restored.append(detail::fromOsName(record.target));
            break;
        case Outcome::LeftAside:
            recovery.leftAside.append(detail::fromOsName(record.target));
            break;
        case Outcome::Ignored:
            recovery.ignored.append(detail::fromOsName(name));
            break;
        case Outcome::Untouched:
        case Outcome::InUse:
            break;
        }
    }
    return recovery;
}

#endif

}  // namespace platform
