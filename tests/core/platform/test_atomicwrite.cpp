// What a write leaves on disk when it cannot finish: a full disk, a kill in
// the middle, a file the server changed meanwhile; and the owner, group and
// mode a replaced file keeps.
#include "platform/atomicwrite.h"
#include "platform/faults.h"
#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "platform/quietperiod.h"
#include "platform/readfile.h"
#include "platform/writejournal.h"

#include "fixture.h"
#include "fulldisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <thread>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif

namespace {

// An account and a group the test process is not.
constexpr uint kOtherId = 65534;

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

#ifdef Q_OS_UNIX
struct Owners {
    uint user;
    uint group;
    uint mode;
    quint64 inode;
};

Owners ownersOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return {st.st_uid, st.st_gid, uint(st.st_mode & 07777), quint64(st.st_ino)};
}

// The file as last changed that many seconds ago; its new time.
qint64 backdate(const QString& path, qint64 seconds)
{
    const qint64 when = QDateTime::currentSecsSinceEpoch() - seconds;
    const struct timespec times[2] = {{time_t(when), 0}, {time_t(when), 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    return when;
}

bool giveAway(const QString& path, uint user, uint group, uint mode)
{
    return ::geteuid() == 0 && ::chown(QFile::encodeName(path).constData(), user, group) == 0
        && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}
#endif

}  // namespace

class TestAtomicWrite : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        platform::faults::clear();
        platform::setJournalFolder({});
    }
    void shortWriteLeavesTheOldFile_data();
    void shortWriteLeavesTheOldFile();
    void fullFileSystem();
    void keepsOwnerGroupAndMode_data();
    void keepsOwnerGroupAndMode();
    void inPlaceWhereTheOwnerCannotBeKept();
    void inPlaceWhileTheServerSaves();
    void linkStaysAndItsTargetChanges_data();
    void linkStaysAndItsTargetChanges();
    void fileChangedSinceReadIsRefused();
    void serverSavesDuringTheReplace_data();
    void serverSavesDuringTheReplace();
    void saveThatCannotGoBackIsKept();
    void killedMidWrite_data();
    void killedMidWrite();
    void keepsTheOldFile_data();
    void keepsTheOldFile();
    void keepsAccessListAndAttributes();
    void serverWritesIntoTheFileItHadOpen_data();
    void serverWritesIntoTheFileItHadOpen();
    void serverSavingWithoutPause();
    void longestName_data();
    void longestName();
    void recentFileIsBusy();
    void closedFolderWritesInPlace();
};

void TestAtomicWrite::shortWriteLeavesTheOldFile_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<qint64>("room");
    QTest::newRow("existing file, no room") << true << qint64(0);
    QTest::newRow("existing file, room for a part") << true << qint64(5);
    QTest::newRow("new file, room for a part") << false << qint64(5);
}

void TestAtomicWrite::shortWriteLeavesTheOldFile()
{
    QFETCH(bool, existing);
    QFETCH(qint64, room);
    Fixture fx;
    if (existing)
        fx.write("a.chr", "[INIT]\r\nNivel=1\r\n");
    const QStringList before = entriesOf(fx.path());
    platform::faults::setWriteLimit(room);
    QVERIFY(!platform::writeFileAtomic(fx.path() + "\\a.chr", "[INIT]\r\nNivel=2 and more\r\n"));
    QCOMPARE(platform::lastFailure(), platform::Failure::DiskFull);
    QCOMPARE(entriesOf(fx.path()), before);   // no temporary file left either
    if (existing)
        QCOMPARE(fx.read("a.chr"), QByteArray("[INIT]\r\nNivel=1\r\n"));
}

void TestAtomicWrite::fullFileSystem()
{
    const FullDisk disk;
    if (!disk.mounted())
        QSKIP("this account may not mount a file system");
    const QString file = disk.path() + "/a.chr";
    const QByteArray old(3000, 'o');
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
    }
    disk.fill();
    const QStringList before = entriesOf(disk.path());
    for (const qsizetype size : {qsizetype(10), qsizetype(200000)}) {
        QVERIFY(!platform::writeFileAtomic(file, QByteArray(size, 'n')));
        QCOMPARE(platform::lastFailure(), platform::Failure::DiskFull);
        QCOMPARE(entriesOf(disk.path()), before);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
    }
    disk.empty();
    QVERIFY(platform::writeFileAtomic(file, "new"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("new"));
}

void TestAtomicWrite::keepsOwnerGroupAndMode_data()
{
    QTest::addColumn<uint>("user");
    QTest::addColumn<uint>("group");
    QTest::addColumn<uint>("mode");
    QTest::newRow("server's account, group may read") << kOtherId << kOtherId << 0640u;
    QTest::newRow("own account, server's group writes") << 0u << kOtherId << 0660u;
    QTest::newRow("owner alone") << kOtherId << 0u << 0600u;
}

void TestAtomicWrite::keepsOwnerGroupAndMode()
{
#ifdef Q_OS_UNIX
    QFETCH(uint, user);
    QFETCH(uint, group);
    QFETCH(uint, mode);
    Fixture fx;
    fx.write("a.chr", "old");
    if (!giveAway(fx.file("a.chr"), user, group, mode))
        QSKIP("only an administrator may give a file to another account");
    QVERIFY(platform::writeFileAtomic(fx.path() + "\\a.chr", "new"));
    const Owners after = ownersOf(fx.file("a.chr"));
    QCOMPARE(after.user, user);
    QCOMPARE(after.group, group);
    QCOMPARE(after.mode, mode);
    QCOMPARE(fx.read("a.chr"), QByteArray("new"));
#else
    QSKIP("owners and modes are kept by the platform's replace here");
#endif
}

void TestAtomicWrite::inPlaceWhereTheOwnerCannotBeKept()
{
#ifdef Q_OS_UNIX
    Fixture fx;
    QDir(fx.path()).mkdir("journal");
    fx.write("chars/a.chr", "old content");
    if (!giveAway(fx.file("chars/a.chr"), kOtherId, kOtherId, 0660))
        QSKIP("only an administrator may give a file to another account");
    const Owners before = ownersOf(fx.file("chars/a.chr"));
    platform::setJournalFolder(fx.file("journal"));
    platform::faults::setOwnerChangeRefused(true);
    QVERIFY(platform::writeFileAtomic(fx.path() + "\\chars\\a.chr", "new"));
    platform::setJournalFolder({});
    const Owners after = ownersOf(fx.file("chars/a.chr"));
    QCOMPARE(after.inode, before.inode);
    QCOMPARE(after.user, kOtherId);
    QCOMPARE(after.mode, 0660u);
    QCOMPARE(fx.read("chars/a.chr"), QByteArray("new"));
    QCOMPARE(entriesOf(fx.file("journal")), QStringList());
    QCOMPARE(entriesOf(fx.file("chars")), QStringList{"a.chr"});
#else
    QSKIP("owners and modes are kept by the platform's replace here");
#endif
}

// The server puts a new file at the path while the old one is written
// into: its save stands, and the write is told to be made again.
void TestAtomicWrite::inPlaceWhileTheServerSaves()
{
#ifdef Q_OS_UNIX
    Fixture fx;
    fx.write("a.chr", "old content");
    if (!giveAway(fx.file("a.chr"), kOtherId, kOtherId, 0660))
        QSKIP("only an administrator may give a file to another account");
    platform::setJournalFolder(fx.path());
    platform::faults::setOwnerChangeRefused(true);
    platform::faults::setBeforeReplace([&](const QString&) {
        fx.write("a.new", "the server's save");
        std::rename(QFile::encodeName(fx.file("a.new")).constData(), QFile::encodeName(fx.file("a.chr")).constData());
    });
    QVERIFY(!platform::writeFileAtomic(fx.path() + "\\a.chr", "new"));
    platform::setJournalFolder({});
    QCOMPARE(platform::lastFailure(), platform::Failure::Changed);
    QCOMPARE(fx.read("a.chr"), QByteArray("the server's save"));
    QCOMPARE(entriesOf(fx.path()), QStringList{"a.chr"});   // no copy left behind
#else
    QSKIP("nothing is written in place here");
#endif
}

void TestAtomicWrite::linkStaysAndItsTargetChanges_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("written");
    QTest::newRow("to a file of the same folder") << "chars/b.chr" << true;
    QTest::newRow("to a file of another folder") << "real/a.chr" << false;
    QTest::newRow("through the same folder by another way") << "chars/../chars/b.chr" << true;
}

// A link is written through only to a file beside it: as an administrator a
// write through a link could otherwise change any file of the machine.
void TestAtomicWrite::linkStaysAndItsTargetChanges()
{
    QFETCH(QString, target);
    QFETCH(bool, written);
    Fixture fx;
    fx.write("real/a.chr", "old");
    fx.write("chars/b.chr", "old");
    if (!QFile::link(fx.file(target), fx.file("chars/a.chr")))
        QSKIP("no links on this file system");
    QCOMPARE(platform::writeFileAtomic(fx.path() + "\\chars\\a.chr", "new"), written);
    if (!written)
        QCOMPARE(platform::lastFailure(), platform::Failure::Outside);
    QVERIFY(QFileInfo(fx.file("chars/a.chr")).isSymLink());
    QCOMPARE(fx.read(target), written ? QByteArray("new") : QByteArray("old"));
    QCOMPARE(entriesOf(fx.file("real")), QStringList{"a.chr"});
    QCOMPARE(entriesOf(fx.file("chars")), (QStringList{"a.chr", "b.chr"}));
}

void TestAtomicWrite::fileChangedSinceReadIsRefused()
{
    Fixture fx;
    fx.write("a.chr", "[INIT]\r\nNivel=1\r\n");
    const QString path = fx.path() + "\\a.chr";
    QByteArray content;
    platform::FileStamp read;
    QVERIFY(platform::readFile(path, content, &read));
    QCOMPARE(read, platform::stamp(path));
    // The server saves the character: a new file put in its place.
    fx.write("a.new", "[INIT]\r\nNivel=7\r\n");
    QVERIFY(QFile::remove(fx.file("a.chr")) && QFile::rename(fx.file("a.new"), fx.file("a.chr")));
    QVERIFY(!platform::writeFileAtomic(path, "[INIT]\r\nNivel=2\r\n", &read));
    QCOMPARE(platform::lastFailure(), platform::Failure::Changed);
    QCOMPARE(fx.read("a.chr"), QByteArray("[INIT]\r\nNivel=7\r\n"));
    QCOMPARE(entriesOf(fx.path()), QStringList{"a.chr"});
}

void TestAtomicWrite::serverSavesDuringTheReplace_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("exchange");      // the file system swaps two files in one step
    QTest::addColumn<bool>("savedBefore");   // a save lands right before the replace
    QTest::addColumn<bool>("savedInside");   // one lands right after the first swap
    QTest::addColumn<bool>("written");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QByteArray>("setAside");   // an older save that had to make way: kept beside
    QTest::newRow("no save") << true << true << false << false << true << QByteArray("ours") << QByteArray();
    QTest::newRow("save before") << true << true << true << false << false << QByteArray("first save") << QByteArray();
    QTest::newRow("save inside") << true << true << false << true << true << QByteArray("second save") << QByteArray();
    QTest::newRow("saves before and inside") << true << true << true << true << false << QByteArray("second save")
                                             << QByteArray("first save");
    QTest::newRow("new file, made before") << false << true << true << false << false << QByteArray("first save") << QByteArray();
    QTest::newRow("no exchange, no save") << true << false << false << false << true << QByteArray("ours") << QByteArray();
    QTest::newRow("no exchange, save before") << true << false << true << false << false << QByteArray("first save") << QByteArray();
    QTest::newRow("no exchange, new file made before") << false << false << true << false << false
                                                        << QByteArray("first save") << QByteArray();
}

// Whatever the server saved last is at the path afterwards, and a write
// that did not land is told to be made again.
void TestAtomicWrite::serverSavesDuringTheReplace()
{
    QFETCH(bool, existing);
    QFETCH(bool, exchange);
    QFETCH(bool, savedBefore);
    QFETCH(bool, savedInside);
    QFETCH(bool, written);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, setAside);
#ifndef Q_OS_UNIX
    if (savedInside)
        QSKIP("the platform's replace is one step here, with no swap to fall into");
#endif
    Fixture fx;
    if (existing)
        fx.write("a.chr", "read");
    const QString path = fx.path() + "\\a.chr";
    const platform::FileStamp read = platform::stamp(path);
    const auto save = [&](const QByteArray& content) {
        fx.write("a.new", content);
        std::rename(QFile::encodeName(fx.file("a.new")).constData(), QFile::encodeName(fx.file("a.chr")).constData());
    };
    platform::faults::setExchangeMissing(!exchange);
    if (savedBefore)
        platform::faults::setBeforeReplace([&](const QString&) { save("first save"); });
    if (savedInside)
        platform::faults::setAfterExchange([&](const QString&) { save("second save"); });
    QCOMPARE(platform::writeFileAtomic(path, "ours", &read), written);
    if (!written)
        QCOMPARE(platform::lastFailure(), platform::Failure::Changed);
    QCOMPARE(fx.read("a.chr"), after);
    const QStringList aside = QDir(fx.path()).entryList({"a.chr.guardado-*"}, QDir::Files);
    QCOMPARE(aside.size(), setAside.isNull() ? 0 : 1);
    if (!setAside.isNull())
        QCOMPARE(fx.read(aside.front()), setAside);
    QCOMPARE(entriesOf(fx.path()), QStringList{"a.chr"} + aside);
}

// A save found after the swap that cannot be put back (the file system
// refuses the second swap) is never deleted: it stays under the temporary
// name, and the write says it failed.
void TestAtomicWrite::saveThatCannotGoBackIsKept()
{
#ifndef Q_OS_LINUX
    QSKIP("the swap is Linux's");
#endif
    Fixture fx;
    fx.write("a.chr", "read");
    const QString path = fx.path() + "\\a.chr";
    const platform::FileStamp read = platform::stamp(path);
    platform::faults::setBeforeReplace([&](const QString&) {
        fx.write("a.new", "server's save");
        std::rename(QFile::encodeName(fx.file("a.new")).constData(), QFile::encodeName(fx.file("a.chr")).constData());
    });
    platform::faults::setAfterExchange([](const QString&) { platform::faults::setExchangeMissing(true); });
    QVERIFY(!platform::writeFileAtomic(path, "ours", &read));
    QVERIFY(platform::lastFailure() != platform::Failure::None && platform::lastFailure() != platform::Failure::Changed);
    platform::faults::clear();
    const QStringList entries = entriesOf(fx.path());
    QCOMPARE(entries.size(), 2);
    QList<QByteArray> held;
    for (const QString& name : entries)
        held.append(fx.read(name));
    std::sort(held.begin(), held.end());
    QCOMPARE(held, (QList<QByteArray>{"ours", "server's save"}));
}

void TestAtomicWrite::killedMidWrite_data()
{
    QTest::addColumn<bool>("inTheFile");
    QTest::newRow("killed while keeping the old bytes") << false;
    QTest::newRow("killed while writing the file") << true;
}

void TestAtomicWrite::killedMidWrite()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, inTheFile);
    Fixture fx;
    fx.standard();
    const QByteArray old = QByteArray("[INIT]\r\n") + QByteArray(300000, 'o');
    fx.write("charfile/a.chr", old);
    if (!giveAway(fx.file("charfile/a.chr"), kOtherId, kOtherId, 0640))
        QSKIP("only an administrator may give a file to another account");
    const QString target = QFileInfo(fx.file("charfile/a.chr")).canonicalFilePath();
    const qint64 newSize = 200000;
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(target).constData(), &st) == 0);
    // The record holds the file's path and identity, then the old bytes and the new.
    const QByteArray identity = QByteArray::number(quint64(st.st_dev)) + ' ' + QByteArray::number(quint64(st.st_ino))
        + ' ' + QByteArray::number(old.size()) + ' ' + QByteArray::number(newSize) + '\n';
    const qint64 record = qint64(qstrlen("VELMORA-KEEP 2\n")) + QFile::encodeName(target).size() + 1 + identity.size()
        + old.size() + newSize;
    const qint64 cut = inTheFile ? record + newSize / 2 : record / 2;

    QProcess probe;
    probe.start(WRITE_PROBE, {fx.path(), target, QString::number(newSize), QString::number(cut)});
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitCode(), 137);
    const QByteArray left = fx.read("charfile/a.chr");
    QCOMPARE(left == old, !inTheFile);   // cut off inside the file: torn until put back

    // What the next start does: the window's start-up calls this.
    const platform::Recovery recovery =
        platform::recoverInterruptedWrites(fx.path(), {fx.path() + "\\charfile\\"}, {fx.path() + "\\velmora.ini"});
    QCOMPARE(fx.read("charfile/a.chr"), old);
    QCOMPARE(ownersOf(fx.file("charfile/a.chr")).user, kOtherId);
    QCOMPARE(recovery.restored.size(), inTheFile ? 1 : 0);
    if (inTheFile)
        QVERIFY(recovery.restored.front().contains("a.chr"));
    QVERIFY(recovery.leftAside.isEmpty());
    QVERIFY(recovery.ignored.isEmpty());
    QCOMPARE(entriesOf(fx.path()), QStringList{"velmora.ini"});   // no copy left behind
#else
    QSKIP("nothing is written in place here");
#endif
}

void TestAtomicWrite::keepsTheOldFile_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<bool>("exchange");
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("replaced") << false << true << false;
    QTest::newRow("replaced without an exchange") << false << false << false;
    QTest::newRow("written in place") << true << true << false;
    QTest::newRow("replaced through a link") << false << true << true;
    QTest::newRow("in place through a link") << true << true << true;
}

// The folder given keeps the very bytes the write replaced, under the
// path's own name, with the owner, group, mode and time they had: a restore
// puts back exactly what was there. A link keeps the bytes it led to.
void TestAtomicWrite::keepsTheOldFile()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, inPlace);
    QFETCH(bool, exchange);
    QFETCH(bool, throughLink);
    Fixture fx;
    QDir(fx.path()).mkdir("kept");
    fx.write("chars/b.chr", "old bytes");
    if (!giveAway(fx.file("chars/b.chr"), kOtherId, kOtherId, 0640))
        QSKIP("only an administrator may give a file to another account");
    const QString name = throughLink ? "a.chr" : "b.chr";
    if (throughLink)
        QVERIFY(QFile::link(fx.file("chars/b.chr"), fx.file("chars/a.chr")));
    const qint64 modified = backdate(fx.file("chars/b.chr"), 3600);
    const QString path = fx.path() + "\\chars\\" + name;
    const platform::FileStamp read = platform::stamp(path);
    platform::setJournalFolder(fx.path());
    platform::faults::setOwnerChangeRefused(inPlace);
    platform::faults::setExchangeMissing(!exchange);
    QVERIFY(platform::writeFileAtomic(path, "new bytes", &read, fx.path() + "\\kept"));
    platform::setJournalFolder({});
    QCOMPARE(fx.read("chars/b.chr"), QByteArray("new bytes"));
    QCOMPARE(entriesOf(fx.file("kept")), QStringList{name});
    QCOMPARE(fx.read("kept/" + name), QByteArray("old bytes"));
    const Owners kept = ownersOf(fx.file("kept/" + name));
    QCOMPARE(kept.user, kOtherId);
    QCOMPARE(kept.group, kOtherId);
    QCOMPARE(kept.mode, 0640u);
    QCOMPARE(QFileInfo(fx.file("kept/" + name)).lastModified().toSecsSinceEpoch(), modified);
    QCOMPARE(entriesOf(fx.file("chars")), throughLink ? (QStringList{"a.chr", "b.chr"}) : QStringList{"b.chr"});
    QCOMPARE(entriesOf(fx.path()).filter(".velmora-keep"), QStringList());
#else
    QSKIP("kept by a copy of the platform's own here");
#endif
}

// The server's account may write a file through an access list alone; the
// new file must have that list, and the file's other attributes, or the
// server's next save fails.
void TestAtomicWrite::keepsAccessListAndAttributes()
{
#ifdef Q_OS_LINUX
    Fixture fx;
    fx.write("a.chr", "old");
    const QByteArray file = QFile::encodeName(fx.file("a.chr"));
    ::chmod(file.constData(), 0640);
    // user::rw- user:65534:rw- group::r-- mask::rw- other::---
    const auto entry = [](quint16 tag, quint16 perm, quint32 id) {
        QByteArray bytes(8, '\0');
        qToLittleEndian(tag, bytes.data());
        qToLittleEndian(perm, bytes.data() + 2);
        qToLittleEndian(id, bytes.data() + 4);
        return bytes;
    };
    QByteArray acl(4, '\0');
    qToLittleEndian(quint32(2), acl.data());
    acl += entry(0x01, 6, 0xffffffff) + entry(0x02, 6, kOtherId) + entry(0x04, 4, 0xffffffff)
        + entry(0x10, 6, 0xffffffff) + entry(0x20, 0, 0xffffffff);
    if (::setxattr(file.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0
        || ::setxattr(file.constData(), "user.velmora-test", "kept", 4, 0) != 0)
        QSKIP("no access lists or user attributes on this file system");
    const quint64 inode = ownersOf(fx.file("a.chr")).inode;
    QVERIFY(platform::writeFileAtomic(fx.path() + "\\a.chr", "new"));
    QCOMPARE(fx.read("a.chr"), QByteArray("new"));
    QVERIFY(ownersOf(fx.file("a.chr")).inode != inode);   // replaced, not written in place
    QByteArray value(256, '\0');
    const ssize_t aclSize = ::getxattr(file.constData(), "system.posix_acl_access", value.data(), size_t(value.size()));
    QCOMPARE(value.left(aclSize), acl);
    const ssize_t userSize = ::getxattr(file.constData(), "user.velmora-test", value.data(), size_t(value.size()));
    QCOMPARE(value.left(userSize), QByteArray("kept"));
    QCOMPARE(ownersOf(fx.file("a.chr")).mode, 0660u);   // the group bits show the list's mask, as before
#else
    QSKIP("access lists are kept by the platform's replace here");
#endif
}

void TestAtomicWrite::serverWritesIntoTheFileItHadOpen_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("replaced") << false;
    QTest::newRow("written in place") << true;
}

// A server that saves in place had the file open before the write and goes
// on writing into it: its bytes are not lost in a file taken out of the
// path, and the write is told to be made again.
void TestAtomicWrite::serverWritesIntoTheFileItHadOpen()
{
#ifdef Q_OS_LINUX
    QFETCH(bool, inPlace);
    Fixture fx;
    fx.write("a.chr", "[INIT]\r\nGLD=1\r\n");
    if (inPlace && !giveAway(fx.file("a.chr"), kOtherId, kOtherId, 0660))
        QSKIP("only an administrator may give a file to another account");
    const QString path = fx.path() + "\\a.chr";
    const platform::FileStamp read = platform::stamp(path);
    QFile server(fx.file("a.chr"));
    QVERIFY(server.open(QIODevice::ReadWrite));
    const auto save = [&](const QString&) {
        server.resize(0);
        server.seek(0);
        server.write("[INIT]\r\nGLD=1\r\nSAVE=2\r\n");
        server.flush();
    };
    platform::setJournalFolder(fx.path());
    platform::faults::setOwnerChangeRefused(inPlace);
    if (inPlace)
        platform::faults::setBeforeReplace(save);
    else
        platform::faults::setAfterExchange(save);
    QVERIFY(!platform::writeFileAtomic(path, "[INIT]\r\nGLD=5\r\n", &read));
    platform::setJournalFolder({});
    QCOMPARE(platform::lastFailure(), platform::Failure::Changed);
    QCOMPARE(fx.read("a.chr"), QByteArray("[INIT]\r\nGLD=1\r\nSAVE=2\r\n"));
    QCOMPARE(entriesOf(fx.path()), QStringList{"a.chr"});
#else
    QSKIP("the swap is Linux's");
#endif
}

// A server renames new saves into place as fast as it can while the file is
// written many times: every write ends, and the server's last save is never
// lost: it is at the path, or a write made from it replaced it, or it was set
// aside under a name of its own.
void TestAtomicWrite::serverSavingWithoutPause()
{
    Fixture fx;
    fx.write("a.chr", "save 0");
    std::atomic<bool> stop = false;
    std::atomic<int> saves = 0;
    std::thread server([&] {
        const QByteArray next = QFile::encodeName(fx.file("a.next"));
        const QByteArray target = QFile::encodeName(fx.file("a.chr"));
        for (int n = 1; !stop; ++n) {
            QFile file(fx.file("a.next"));
            if (!file.open(QIODevice::WriteOnly))
                return;
            file.write("save " + QByteArray::number(n));
            file.close();
            if (std::rename(next.constData(), target.constData()) == 0)
                saves = n;
        }
    });
    const QString path = fx.path() + "\\a.chr";
    int lastWrittenOn = -1;   // the save a successful write replaced
    for (int i = 0; i < 300; ++i) {
        QByteArray content;
        platform::FileStamp read;
        if (!platform::readFile(path, content, &read) || !content.startsWith("save "))
            continue;
        if (platform::writeFileAtomic(path, "ours on " + content, &read))
            lastWrittenOn = content.mid(5).toInt();
    }
    stop = true;
    server.join();
    const QByteArray last = "save " + QByteArray::number(saves);
    const QByteArray atPath = fx.read("a.chr");
    QStringList folder = entriesOf(fx.path());
    QByteArrayList aside;
    for (const QString& name : folder.filter(".guardado-"))
        aside.append(fx.read(name));
    QVERIFY2(atPath == last || atPath == "ours on " + last || aside.contains(last),
             qPrintable("at the path: " + atPath + ", last save: " + last));
    if (atPath.startsWith("ours on "))
        QCOMPARE(atPath.mid(8).mid(5).toInt(), lastWrittenOn);
    folder.removeAll("a.chr");
    folder.removeAll("a.next");
    QCOMPARE(folder.filter(".velmora-"), QStringList());
}

void TestAtomicWrite::longestName_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("replaced") << false;
    QTest::newRow("written in place") << true;
}

// A name as long as the folder can hold still leaves room for the write's
// own temporary file.
void TestAtomicWrite::longestName()
{
    QFETCH(bool, inPlace);
    Fixture fx;
    const QString name = QString(251, 'n') + ".chr";
    fx.write(name, "old");
    if (!QFileInfo::exists(fx.file(name)))
        QSKIP("names this long are not held here");
    if (inPlace && !giveAway(fx.file(name), kOtherId, kOtherId, 0660))
        QSKIP("only an administrator may give a file to another account");
    QDir(fx.path()).mkdir("kept");
    platform::setJournalFolder(fx.path());
    platform::faults::setOwnerChangeRefused(inPlace);
    const platform::FileStamp read = platform::stamp(fx.path() + "\\" + name);
    QVERIFY(platform::writeFileAtomic(fx.path() + "\\" + name, "new", &read, fx.path() + "\\kept"));
    platform::setJournalFolder({});
    QCOMPARE(fx.read(name), QByteArray("new"));
    QCOMPARE(fx.read("kept/" + name), QByteArray("old"));
}

// A file changed a moment ago may be in the middle of a save in pieces: it
// is not written until it has been quiet for the whole period.
void TestAtomicWrite::recentFileIsBusy()
{
    Fixture fx;
    fx.write("a.chr", "old", Fixture::Saved::JustNow);
    const QString path = fx.path() + "\\a.chr";
    platform::setQuietPeriod(60000);
    const platform::FileStamp recent = platform::stamp(path);
    const bool busy = !platform::writeFileAtomic(path, "new", &recent) && platform::lastFailure() == platform::Failure::Busy;
    backdate(fx.file("a.chr"), 120);
    const platform::FileStamp quiet = platform::stamp(path);
    const bool written = platform::writeFileAtomic(path, "new", &quiet);
    platform::setQuietPeriod(0);
    QVERIFY(busy);
    QVERIFY(written);
    QCOMPARE(fx.read("a.chr"), QByteArray("new"));
}

// A folder that may not be written (immutable) holding a file that may: the
// new bytes go into the file.
void TestAtomicWrite::closedFolderWritesInPlace()
{
#ifdef Q_OS_LINUX
    Fixture fx;
    fx.write("chars/a.chr", "old");
    const quint64 inode = ownersOf(fx.file("chars/a.chr")).inode;
    if (QProcess::execute("chattr", {"+i", fx.file("chars")}) != 0)
        QSKIP("no immutable folders here");
    platform::setJournalFolder(fx.path());
    const bool written = platform::writeFileAtomic(fx.path() + "\\chars\\a.chr", "new");
    platform::setJournalFolder({});
    QProcess::execute("chattr", {"-i", fx.file("chars")});
    QVERIFY(written);
    QCOMPARE(fx.read("chars/a.chr"), QByteArray("new"));
    QCOMPARE(ownersOf(fx.file("chars/a.chr")).inode, inode);
    QCOMPARE(entriesOf(fx.path()).filter(".velmora-keep"), QStringList());
#else
    QSKIP("the platform's replace needs the folder here");
#endif
}

QTEST_GUILESS_MAIN(TestAtomicWrite)
#include "test_atomicwrite.moc"
