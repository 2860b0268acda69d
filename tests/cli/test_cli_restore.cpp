// velmora-cli's commands that write: escribir, restaurar, and the start-up
// repairs before them, run as a process on fixture folders whose run
// folders are made by the core's own run code.
#include "fixture.h"
#include "programrun.h"

#include "platform/filestamp.h"
#include "platform/fsys.h"
#include "profile/profilevalues.h"
#include "runs/runfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Standard error as text: the checks look for Spanish words in it.
struct CliRun {
    // Stays -1 only in a default-made CliRun; runCli always fills it from the process it ran.
    int exit = -1;
    // Standard output kept as raw bytes, because the plain and --json listings are both read from
    // it through lines().
    QByteArray out;
    QString err;
    // Splits standard output on LF and drops empty pieces, so a trailing newline adds no empty
    // entry: "a.chr\treescrito\n" gives the one item "a.chr\treescrito", and no output at all
    // gives an empty list.
    QStringList lines() const { return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// Runs the velmora-cli binary as a child process with the fixture's folder always passed through
// --carpeta, then the test's own arguments; only standard error is decoded to text.
CliRun runCli(const Fixture& f, const QStringList& arguments)
{
    // The folder first: an argument list may end the options with "--".
    const ProgramRun run =
        runProgram(QStringLiteral(VELMORA_CLI), QStringList{QStringLiteral("--carpeta"), f.path()} + arguments);
    // Fields in CliRun's order: the exit code, standard output untouched, and standard error
    // decoded from UTF-8.
    return {run.exit, run.out, QString::fromUtf8(run.err)};
}

// A small character file with CRLF lines (built through crlf) in which only the GLD value varies,
// so any two calls can be compared byte for byte; character("500") holds the line "GLD=500".
QByteArray character(const QByteArray& gold)
{
    return crlf({"[INIT]", "Desc=Guerrero", "", "[STATS]", "ELV=10", "GLD=" + gold, "EXP=1000"});
}

// The standard folder without a quiet period: files a run has just written
// are put back at once.
void standardFolder(const Fixture& f, std::initializer_list<std::pair<QString, QByteArray>> characters)
{
    // Builds the usual fixture with the given character files, then overwrites velmora.ini in the
    // next step.
    f.standard(characters);
    // Inserts Reposo=0 as the first key of the section; this needs the header to be followed by
    // CRLF exactly, or the replace finds nothing and the setting is left out.
    f.write(QStringLiteral("velmora.ini"),
            standardSettings().replace("[VELMORA_INIT]\r\n", "[VELMORA_INIT]\r\nReposo=0\r\n"));
}

// The path in the backslash form the core's functions are given here; ownersOf and giveOwners pass
// it through platform::nativePath before any system call.
QString charPath(const Fixture& f, const QString& name)
{
    return f.path() + QStringLiteral("\\charfile\\") + name;
}

// What a restore must keep of a file besides its bytes; the defaulted == compares all four fields,
// so comparing two Owners also compares modification times to the nanosecond.
struct Owners {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    qint64 modifiedNs;
    bool operator==(const Owners&) const = default;
};

// lstat describes a link itself rather than its target; when the call fails the result is a
// value-initialised Owners with every field zero.
Owners ownersOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(platform::nativePath(path)).constData(), &st) != 0)
        return {};
    // The 07777 mask keeps the permission bits with setuid, setgid and sticky and drops the
    // file-type bits; the time is packed as seconds times 1e9 plus nanoseconds, so 5 s and 7 ns
    // gives 5000000007.
    return {st.st_uid, st.st_gid, mode_t(st.st_mode & 07777),
            qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

// Sets owner and group, then the mode, so the mode given is the one left in place. Handing a file
// to another account needs privileges, and any failure aborts the whole test program through
// qFatal rather than failing one test.
void giveOwners(const QString& path, uid_t uid, gid_t gid, mode_t mode)
{
    const QByteArray os = QFile::encodeName(platform::nativePath(path));
    if (::chown(os.constData(), uid, gid) != 0 || ::chmod(os.constData(), mode) != 0)
        qFatal("cannot give owners to %s", os.constData());
}

// A change run of the window's kind on `name`: its GLD set to `gold`.
QString changeRun(const Fixture& f, const QString& name, const QByteArray& gold)
{
    // A run recorded under the window's command name and its arguments, with 20 passed as the last
    // argument as shown.
    runs::RunFolder run(f.path(), {QStringLiteral("Buscar y Cambiar"), QStringLiteral("STATS"), QStringLiteral("GLD"),
                                   QStringLiteral(">0"), QString::fromLatin1(gold)},
                        20);
    const QString path = charPath(f, name);
    // With no folder to keep copies in, the chain below stops at once and the test aborts.
    const std::optional<QString> keepIn = run.keepingFolder();
    // The stamp is taken before the write, and that same stamp goes to both the tested write and
    // run.changed, so the record ties the kept copy to the file as it was when tested.
    const platform::FileStamp tested = platform::stamp(path);
    QByteArray written;
    profile::WriteFailure why = profile::WriteFailure::None;
    // The chain short-circuits at the first failure. `written` is passed to run.changed only after
    // a Written result; it receives the bytes the write produced, and so records what the change
    // wrote.
    if (!keepIn
        || profile::ReplaceTestedVar(path, tested, nullptr, QStringLiteral("STATS"), QStringLiteral("GLD"),
                                     QString::fromLatin1(gold), *keepIn, &why, &written)
               != profile::TestedWrite::Written
        || !run.changed(name, tested, written))
        qFatal("change run failed");
    // Ends the run as finished, then returns only the last part of the run's folder path: the run
    // name that restaurar takes.
    run.end(runs::RunFolder::End::Finished);
    return QFileInfo(platform::nativePath(run.folder())).fileName();
}

// The deletion goes through run.remove with the stamp taken just before, so the run keeps the
// file's copy and line itself; any result other than Removed aborts the test.
QString deletionRun(const Fixture& f, const QString& name)
{
    runs::RunFolder run(f.path(), {QStringLiteral("Eliminar Sel")}, 20);
    const QString path = charPath(f, name);
    const platform::FileStamp tested = platform::stamp(path);
    if (run.remove(path, name, &tested) != runs::RunFolder::Removal::Removed)
        qFatal("deletion run failed");
    run.end(runs::RunFolder::End::Finished);
    return QFileInfo(platform::nativePath(run.folder())).fileName();
}

// The run folders of respaldo/, oldest first by name.
QStringList runsOf(const Fixture& f)
{
    // QDir::Name sorts the names, so last() is the newest run; if respaldo does not exist the list
    // is empty.
    return QDir(f.file(QStringLiteral("respaldo"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Written as a server saves: a new file renamed over the old one.
void serverSave(const Fixture& f, const QString& relative, const QByteArray& bytes)
{
    // The new bytes go to a sibling ".saving" file first. QFile::rename will not replace an
    // existing file, so when the rename fails the old file is removed and the rename is tried
    // again; either way the name ends up on a new file.
    f.write(relative + QStringLiteral(".saving"), bytes);
    QVERIFY(QFile::rename(f.file(relative + QStringLiteral(".saving")), f.file(relative))
            || (QFile::remove(f.file(relative)) && QFile::rename(f.file(relative + QStringLiteral(".saving")), f.file(relative))));
}

// A run.txt as an old Velmora or another account might have left it.
QByteArray handRecord(const QByteArray& lines)
{
    // The header and closing lines of a run.txt around the caller's lines, which must each end in
    // CRLF as handLine's do; the record always ends "Resultado: terminada".
    return "Velmora: respaldo de una corrida\r\nComando: Eliminar Sel\r\nInicio: 2026-01-01 12:00:00 UTC\r\n"
           "Archivo\tAcci\xc3\xb3n\tTama\xc3\xb1o original\tModificado\r\n"
        + lines + "Fin: 2026-01-01 12:00:01 UTC\r\nResultado: terminada\r\n";
}

// One tab-separated record line: the name, the action, and the size and time (formatted by
// RunFolder::timeOf) of the kept copy at `kept`. The name written can differ from where the copy
// lies, as with "../x".
QByteArray handLine(const Fixture& f, const QString& kept, const QByteArray& name, const QByteArray& action)
{
    const platform::FileStamp st = platform::stamp(f.file(kept));
    return name + '\t' + action + '\t' + QByteArray::number(st.size) + '\t' + runs::RunFolder::timeOf(st).toUtf8() + "\r\n";
}


// Respaldos set in velmora.ini.
void keepRuns(const Fixture& f, int keep)
{
    // Reads the current velmora.ini so Reposo=0 stays, and adds Respaldos right after the header;
    // keepRuns(f, 2) adds the line "Respaldos=2".
    f.write(QStringLiteral("velmora.ini"),
            f.read(QStringLiteral("velmora.ini"))
                .replace("[VELMORA_INIT]\r\n", "[VELMORA_INIT]\r\nRespaldos=" + QByteArray::number(keep) + "\r\n"));
}

// A character file under its name's very bytes, which no QString path may
// give; the folder holding such names is removed by the test itself.
std::filesystem::path rawPath(const Fixture& f, const QByteArray& folder, const QByteArray& name)
{
    // The folder is encoded to bytes and the name is appended without any decoding. A
    // std::filesystem::path built from a std::string keeps those bytes as they are on POSIX.
    return std::filesystem::path((QFile::encodeName(f.file(QString::fromUtf8(folder))) + '/' + name).toStdString());
}

void writeRaw(const Fixture& f, const QByteArray& name, const QByteArray& bytes)
{
    // The temporary stream writes and closes at the end of the statement; if the file cannot be
    // opened, nothing is written and no error is reported.
    std::ofstream(rawPath(f, "charfile", name), std::ios::binary) << bytes.toStdString();
}

QByteArray readRaw(const Fixture& f, const QByteArray& folder, const QByteArray& name)
{
    std::ifstream in(rawPath(f, folder, name), std::ios::binary);
    if (!in)
        return "<none>";
    // Reads the whole file in binary mode, so CR LF and any byte values come back unchanged.
    return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
}

// Removes the whole fixture folder, names with any bytes included, when the test's scope ends. The
// error_code overload keeps the destructor from throwing. Declared after the Fixture, it is
// destroyed first.
struct RawNamesRemoved {
    const Fixture& f;
    ~RawNamesRemoved()
    {
        std::error_code ec;
        std::filesystem::remove_all(QFile::encodeName(f.path()).toStdString(), ec);
    }
};

// Uses stat, so it follows a link to its target; a missing file gives -1, which no real time
// equals.
qint64 modifiedNs(const Fixture& f, const QString& relative)
{
    struct stat st {};
    if (::stat(QFile::encodeName(f.file(relative)).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// The gold >100 of every character file set to 7, or deleted, by the
// command line itself; the run's folder.
QString commandRun(const Fixture& f, bool deletes)
{
    // "eliminar" deletes every file whose GLD is above 100, and "cambiar" sets those GLD values to
    // 7; a file with GLD 5 is left out of the run.
    const QStringList arguments = deletes ? QStringList{QStringLiteral("eliminar"), "STATS", "GLD", ">100"}
                                          : QStringList{QStringLiteral("cambiar"), "STATS", "GLD", ">100", "7"};
    // A failed command aborts the test program, printing the command's standard error.
    const CliRun run = runCli(f, arguments);
    if (run.exit != 0)
        qFatal("the run failed: %s", qPrintable(run.err));
    // Takes the run this command made to be the one whose name sorts last in respaldo.
    return runsOf(f).last();
}

// The second-to-last piece after splitting on LF, because run.txt ends in CRLF and the last piece
// is empty; trimmed() drops the CR. "...Resultado: terminada\r\n" gives "Resultado: terminada",
// and a record with fewer than two pieces gives an empty array.
QByteArray resultOf(const Fixture& f, const QString& run)
{
    const QList<QByteArray> lines = f.read("respaldo/" + run + "/run.txt").split('\n');
    return lines.size() > 1 ? lines[lines.size() - 2].trimmed() : QByteArray();
}
}  // namespace

// Each private slot is one test run by QtTest; a slot ending in _data supplies the rows for the
// slot of the same name without it.
class TestCliRestore : public QObject {
    Q_OBJECT
private slots:
    void putsBackChangedAndDeletedFiles();
    void putsBackTheCommandLinesOwnRuns();
    void leavesAFileSavedSinceUnlessForced();
    void leavesARecreatedFileUnlessForced();
    void trialTouchesNothing();
    void tellsWhatItPutBack_data();
    void tellsWhatItPutBack();
    void oldLinesCannotTell();
    void neverPutsBackAPartialCopy_data();
    void neverPutsBackAPartialCopy();
    void actsOnNoPlantedEntry_data();
    void actsOnNoPlantedEntry();
    void refusesWhatIsNoRun_data();
    void refusesWhatIsNoRun();
    void repairsAtStart();
    void writesOneValue();
    void putsBackSingleEdits();
    void refusesWhatCannotBeWritten_data();
    void refusesWhatCannotBeWritten();
    void writeFailureLooksUnwritten();
    void putsBackAnyName_data();
    void putsBackAnyName();
    void aForgedNameShadowsNoFile();
    void removesNoRunItCouldUndo();
    void keepsWhatItReplacesWithKeepZero();
    void setsTheTimeOfBytesAlreadyBack();
    void unnotedFileDeletedSinceIsForcedOnly();
    void ownRunEndsAsTheRestore_data();
    void ownRunEndsAsTheRestore();
};

// One change and one deletion made through the core's own run code, each put back by restaurar,
// with owners, mode and time checked.
void TestCliRestore::putsBackChangedAndDeletedFiles()
{
    Fixture f;
    const QByteArray aBefore = character("500");
    const QByteArray bBefore = character("12000000");
    standardFolder(f, {{QStringLiteral("a.chr"), aBefore}, {QStringLiteral("b.chr"), bBefore}});
    giveOwners(charPath(f, "a.chr"), 1234, 5678, 0640);
    giveOwners(charPath(f, "b.chr"), 2345, 6789, 0604);
    // Captured after giveOwners, so they include the modification time the later comparisons check
    // too.
    const Owners aOwners = ownersOf(charPath(f, "a.chr"));
    const Owners bOwners = ownersOf(charPath(f, "b.chr"));
    const QString changed = changeRun(f, QStringLiteral("a.chr"), "999");
    const QString deleted = deletionRun(f, QStringLiteral("b.chr"));
    QVERIFY(f.read("charfile/a.chr") != aBefore);
    QVERIFY(!f.exists("charfile/b.chr"));

    // Plain output: one "name TAB action" line for each file put back.
    const CliRun put = runCli(f, {QStringLiteral("restaurar"), changed});
    QCOMPARE(put.exit, 0);
    QCOMPARE(put.lines(), QStringList{"a.chr\treescrito"});
    QCOMPARE(f.read("charfile/a.chr"), aBefore);
    QCOMPARE(ownersOf(charPath(f, "a.chr")), aOwners);

    // With --json each line is one object with the keys archivo, accion and forzado.
    const CliRun back = runCli(f, {QStringLiteral("restaurar"), deleted, QStringLiteral("--json")});
    QCOMPARE(back.exit, 0);
    QCOMPARE(back.lines().size(), 1);
    const QJsonObject line = QJsonDocument::fromJson(back.lines().front().toUtf8()).object();
    QCOMPARE(line.value("archivo").toString(), "b.chr");
    QCOMPARE(line.value("accion").toString(), "recreado");
    QCOMPARE(line.value("forzado"), QJsonValue(false));
    QCOMPARE(f.read("charfile/b.chr"), bBefore);
    QCOMPARE(ownersOf(charPath(f, "b.chr")), bOwners);

    // The bytes the restore replaced are a run of their own.
    const QStringList runs = runsOf(f);
    // Three runs: the change, the deletion, and the first restore's run, which holds the changed
    // bytes it replaced; recreating b.chr replaced nothing and adds no run.
    QCOMPARE(runs.size(), 3);
    const QString record = QString::fromUtf8(f.read("respaldo/" + runs.last() + "/run.txt"));
    QVERIFY(record.contains("Comando: restaurar\r\n"));
    QCOMPARE(f.read("respaldo/" + runs.last() + "/a.chr"), character("999"));
    // The restore names its own run on standard error.
    QVERIFY(put.err.contains(runs.last()));
}

// The runs velmora-cli makes itself, put back by it byte for byte, with
// their owners.
void TestCliRestore::putsBackTheCommandLinesOwnRuns()
{
    // viejo.chr has GLD 1, so cambiar leaves it alone; it is then deleted by name.
    Fixture f;
    const QList<std::pair<QString, QByteArray>> before = {
        {QStringLiteral("a.chr"), character("500")},
        {QStringLiteral("b.chr"), character("12000000")},
        {QStringLiteral("c.chr"), character("13000000")},
        {QStringLiteral("viejo.chr"), character("1")}};
    standardFolder(f, {});
    for (const auto& [name, bytes] : before) {
        f.write("charfile/" + name, bytes);
        giveOwners(charPath(f, name), 1234, 5678, 0640);
    }
    // Only files whose GLD is above 10000000 change: b.chr and c.chr drop to 10000000, and a.chr
    // at 500 stays.
    QCOMPARE(runCli(f, {QStringLiteral("cambiar"), QStringLiteral("STATS"), QStringLiteral("GLD"),
                        QStringLiteral(">10000000"), QStringLiteral("10000000")}).exit, 0);
    QCOMPARE(f.read("charfile/b.chr"), character("10000000"));
    QCOMPARE(runCli(f, {QStringLiteral("eliminar-nombre"), QStringLiteral("viejo")}).exit, 0);
    QVERIFY(!f.exists("charfile/viejo.chr"));

    // Two runs: the one cambiar made and the one eliminar-nombre made.
    const QStringList runs = runsOf(f);
    QCOMPARE(runs.size(), 2);
    // Each run is put back in name order; the two runs touch different files, so the order makes
    // no difference to the result.
    for (const QString& run : runs) {
        const CliRun put = runCli(f, {QStringLiteral("restaurar"), run});
        QVERIFY2(put.exit == 0, qPrintable(put.err));
    }
    for (const auto& [name, bytes] : before) {
        QCOMPARE(f.read("charfile/" + name), bytes);
        // Only the owner is checked here; the mode and time are checked in other tests.
        QCOMPARE(ownersOf(charPath(f, name)).uid, uid_t(1234));
    }
}

void TestCliRestore::leavesAFileSavedSinceUnlessForced()
{
    Fixture f;
    const QByteArray before = character("500");
    standardFolder(f, {{QStringLiteral("a.chr"), before}});
    giveOwners(charPath(f, "a.chr"), 1234, 5678, 0640);
    const QString run = changeRun(f, QStringLiteral("a.chr"), "999");
    const QByteArray saved = character("31337");
    // The server's save lands after the run, so the file no longer holds what the run wrote.
    serverSave(f, "charfile/a.chr", saved);
    // serverSave makes a new file owned by the test process, so the owners are given again.
    giveOwners(charPath(f, "a.chr"), 1234, 5678, 0640);

    const CliRun left = runCli(f, {QStringLiteral("restaurar"), run});
    // Exit 2 and no output lines mean nothing was put back; standard error names the file and
    // points to --forzar.
    QCOMPARE(left.exit, 2);
    QVERIFY(left.lines().isEmpty());
    QVERIFY2(left.err.contains(QString::fromUtf8("«a.chr» no se puso")) && left.err.contains("--forzar"),
             qPrintable(left.err));
    QCOMPARE(f.read("charfile/a.chr"), saved);
    // A refused restore adds no run of its own.
    QCOMPARE(runsOf(f).size(), 1);

    const CliRun forced = runCli(f, {QStringLiteral("restaurar"), run, QStringLiteral("--forzar")});
    QCOMPARE(forced.exit, 0);
    QCOMPARE(forced.lines(), QStringList{"a.chr\treescrito"});
    QCOMPARE(f.read("charfile/a.chr"), before);
    QCOMPARE(ownersOf(charPath(f, "a.chr")).uid, uid_t(1234));
    // The server's save is kept, and the restore can itself be put back.
    const QString restoreRun = runsOf(f).last();
    // The forced restore kept the server's save in its own run before it overwrote the file.
    QCOMPARE(f.read("respaldo/" + restoreRun + "/a.chr"), saved);
    // Named as the system names folders, so it can be pasted into a shell.
    QVERIFY2(forced.err.contains(QDir::toNativeSeparators(f.file("respaldo/" + restoreRun))),
             qPrintable(forced.err));
    // Putting back the restore's own run returns the server's save.
    const CliRun undone = runCli(f, {QStringLiteral("restaurar"), restoreRun});
    QCOMPARE(undone.exit, 0);
    QCOMPARE(f.read("charfile/a.chr"), saved);
}

// A file made again under the deleted name is left alone unless the restore is forced.
void TestCliRestore::leavesARecreatedFileUnlessForced()
{
    Fixture f;
    const QByteArray before = character("500");
    standardFolder(f, {{QStringLiteral("b.chr"), before}});
    const QString run = deletionRun(f, QStringLiteral("b.chr"));
    const QByteArray made = character("1");
    f.write("charfile/b.chr", made);

    const CliRun left = runCli(f, {QStringLiteral("restaurar"), run});
    QCOMPARE(left.exit, 2);
    QVERIFY2(left.err.contains(QString::fromUtf8("«b.chr» no se puso")), qPrintable(left.err));
    QCOMPARE(f.read("charfile/b.chr"), made);

    const CliRun forced = runCli(f, {QStringLiteral("restaurar"), run, QStringLiteral("--forzar"), QStringLiteral("--json")});
    QCOMPARE(forced.exit, 0);
    QVERIFY(forced.out.contains("\"forzado\":true"));
    QCOMPARE(f.read("charfile/b.chr"), before);
    // The newest run holds the file the forced recreate replaced.
    QCOMPARE(f.read("respaldo/" + runsOf(f).last() + "/b.chr"), made);
}

// A summary closes every restore, a trial and one that only makes files
// again too.
void TestCliRestore::tellsWhatItPutBack_data()
{
    // Columns: which run to make, extra restaurar options, and the summary expected on standard
    // error after "velmora-cli: ".
    QTest::addColumn<QString>("run");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("summary");
    // In the change rows a.chr (500) and b.chr (600) are above 100 and are changed, while c.chr
    // (5) is not, so the run holds 2 files.
    QTest::newRow("a trial") << "change" << QStringList{"--prueba"}
                             << QString::fromUtf8("prueba: volverían 2 de 2 archivos (2 se reescribirían); no se tocó nada.");
    QTest::newRow("files made again") << "deletion" << QStringList{}
                                      << "volvieron 2 de 2 archivos (2 recreados).";
    // b.chr is saved over after the run, so without force only a.chr goes back: 1 of 2.
    QTest::newRow("one left") << "saved since" << QStringList{}
                              << QString::fromUtf8("volvieron 1 de 2 archivos (1 reescrito, 1 no se puso).");
    QTest::newRow("one left, a trial") << "saved since" << QStringList{"--prueba"}
                                       << QString::fromUtf8("prueba: volverían 1 de 2 archivos (1 se reescribiría, 1 no se "
                                                            "pondría); no se tocó nada.");
}

void TestCliRestore::tellsWhatItPutBack()
{
    QFETCH(QString, run);
    QFETCH(QStringList, options);
    QFETCH(QString, summary);
    Fixture f;
    standardFolder(f, {{QStringLiteral("a.chr"), character("500")}, {QStringLiteral("b.chr"), character("600")},
                       {QStringLiteral("c.chr"), character("5")}});
    // Only the "deletion" row deletes; the other rows change the gold values.
    const QString name = commandRun(f, run == "deletion");
    if (run == "saved since")
        serverSave(f, "charfile/b.chr", character("31337"));
    const CliRun put = runCli(f, QStringList{QStringLiteral("restaurar"), name} + options);
    // The summary must be a whole line: the program's prefix, the text, then LF.
    QVERIFY2(put.err.contains("velmora-cli: " + summary + "\n"), qPrintable(put.err));
}

void TestCliRestore::trialTouchesNothing()
{
    Fixture f;
    standardFolder(f, {{QStringLiteral("a.chr"), character("500")}, {QStringLiteral("b.chr"), character("7")}});
    const QString changed = changeRun(f, QStringLiteral("a.chr"), "999");
    const QString deleted = deletionRun(f, QStringLiteral("b.chr"));
    serverSave(f, "charfile/a.chr", character("4"));
    // Hidden files are listed too, so any temporary file the trial left in the run folder would
    // show up.
    const QStringList entriesBefore = QDir(f.file("respaldo/" + changed)).entryList(QDir::AllEntries | QDir::Hidden);

    // --forzar with --prueba still only reports: a.chr was saved since, yet the trial says it
    // would be rewritten and writes nothing.
    const CliRun trial = runCli(f, {QStringLiteral("restaurar"), changed, QStringLiteral("--prueba"), QStringLiteral("--forzar")});
    QCOMPARE(trial.exit, 0);
    QCOMPARE(trial.lines(), QStringList{QString::fromUtf8("a.chr\tse reescribiría")});
    const CliRun again = runCli(f, {QStringLiteral("restaurar"), deleted, QStringLiteral("--prueba")});
    QCOMPARE(again.exit, 0);
    QCOMPARE(again.lines(), QStringList{QString::fromUtf8("b.chr\tse recrearía")});
    QCOMPARE(f.read("charfile/a.chr"), character("4"));
    QVERIFY(!f.exists("charfile/b.chr"));
    // Still only the two runs the test made; a trial adds no run.
    QCOMPARE(runsOf(f).size(), 2);
    QCOMPARE(QDir(f.file("respaldo/" + changed)).entryList(QDir::AllEntries | QDir::Hidden), entriesBefore);
}

// A line written before run.txt told what a change wrote cannot tell a
// file saved since: forced only.
void TestCliRestore::oldLinesCannotTell()
{
    // A hand-made run whose line says the file was changed but not what the change wrote.
    Fixture f;
    standardFolder(f, {{QStringLiteral("a.chr"), character("999")}});
    // The file now holds 999 and the kept copy holds 500.
    f.write("respaldo/20260101-120000/a.chr", character("500"));
    f.write("respaldo/20260101-120000/run.txt",
            handRecord(handLine(f, "respaldo/20260101-120000/a.chr", "a.chr", "cambiado")));
    const CliRun left = runCli(f, {QStringLiteral("restaurar"), QStringLiteral("20260101-120000")});
    QCOMPARE(left.exit, 2);
    // Without the written bytes the restore cannot tell the run's change from a later save, so it
    // refuses unless forced.
    QVERIFY2(left.err.contains(QString::fromUtf8("no dice qué escribió")), qPrintable(left.err));
    QCOMPARE(f.read("charfile/a.chr"), character("999"));
    const CliRun forced = runCli(f, {QStringLiteral("restaurar"), QStringLiteral("20260101-120000"), QStringLiteral("--forzar")});
    QCOMPARE(forced.exit, 0);
    QCOMPARE(f.read("charfile/a.chr"), character("500"));
}

void TestCliRestore::neverPutsBackAPartialCopy_data()
{
    // Columns: whether the run deleted the file or changed it, and whether the kept copy is hidden
    // under a temporary name or cut short.
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("temporary");
    QTest::newRow("changed, cut short") << false << false;
    QTest::newRow("deleted, cut short") << true << false;
    QTest::newRow("changed, under a temporary name") << false << true;
    QTest::newRow("deleted, under a temporary name") << true << true;
}

void TestCliRestore::neverPutsBackAPartialCopy()
{
    QFETCH(bool, deleted);
    QFETCH(bool, temporary);
    Fixture f;
    standardFolder(f, {{QStringLiteral("a.chr"), character("500")}});
    const QString run = deleted ? deletionRun(f, QStringLiteral("a.chr")) : changeRun(f, QStringLiteral("a.chr"), "999");
    const QString kept = f.file("respaldo/" + run + "/a.chr");
    if (temporary) {
        // Moved to a dot name of the shape temporary files take, so the run folder has no a.chr at
        // all.
        QVERIFY(QFile::rename(kept, f.file("respaldo/" + run + "/.a.chr.velmora-1f2e3d")));
    } else {
        QFile copy(kept);
        // Cut to half its size, so the copy no longer holds what the run kept.
        QVERIFY(copy.resize(copy.size() / 2));
    }
    // Only the changed rows have bytes to compare; the deleted rows never read `now`.
    const QByteArray now = deleted ? QByteArray() : f.read("charfile/a.chr");
    // Even with --forzar a damaged copy is not put back.
    const CliRun put = runCli(f, {QStringLiteral("restaurar"), run, QStringLiteral("--forzar")});
    QCOMPARE(put.exit, 2);
    QVERIFY2(put.err.contains(QString::fromUtf8("«a.chr» no se puso")), qPrintable(put.err));
    QVERIFY(put.lines().isEmpty());
    // A deleted file stays absent, and a changed file keeps the bytes it held before the restore.
    QCOMPARE(f.exists("charfile/a.chr"), !deleted);
    if (!deleted)
        QCOMPARE(f.read("charfile/a.chr"), now);
}

void TestCliRestore::actsOnNoPlantedEntry_data()
{
    // Each row plants one entry that restaurar must refuse to act on.
    QTest::addColumn<QString>("planted");
    QTest::newRow("the run folder a link") << "folder link";
    QTest::newRow("a kept file a link outside") << "file link";
    QTest::newRow("run.txt of another account") << "record owner";
    QTest::newRow("a run folder of another account") << "folder owner";
    QTest::newRow("a run folder others may add to") << "folder open";
    QTest::newRow("a line naming ../x") << "parent name";
}

void TestCliRestore::actsOnNoPlantedEntry()
{
    QFETCH(QString, planted);
    Fixture f;
    // A folder outside the fixture holding one file, "secret", that the planted links point at; it
    // must end with the same single file and the same bytes.
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    standardFolder(f, {});
    const QString run = QStringLiteral("20260101-120000");
    const QString folder = "respaldo/" + run;
    const QByteArray secret = "outside's bytes\r\n";
    QFile::remove(outside.filePath("secret"));
    {
        QFile file(outside.filePath("secret"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(secret) == secret.size());
    }
    if (planted == "folder link") {
        // A whole run, kept elsewhere, reached by a link in respaldo.
        f.write("elsewhere/a.chr", character("1"));
        f.write("elsewhere/run.txt", handRecord(handLine(f, "elsewhere/a.chr", "a.chr", "eliminado")));
        QVERIFY(QDir().mkpath(f.file("respaldo")));
        // On Unix QFile::link makes a symbolic link, so the run name in respaldo leads to a folder
        // elsewhere.
        QVERIFY(QFile::link(f.file("elsewhere"), f.file(folder)));
    } else if (planted == "file link") {
        QVERIFY(QDir().mkpath(f.file(folder)));
        // The kept copy is a link to the outside file; the line's size and time are taken through
        // the link.
        QVERIFY(QFile::link(outside.filePath("secret"), f.file(folder + "/a.chr")));
        f.write(folder + "/run.txt", handRecord(handLine(f, folder + "/a.chr", "a.chr", "eliminado")));
    } else if (planted == "record owner") {
        f.write(folder + "/a.chr", character("1"));
        f.write(folder + "/run.txt", handRecord(handLine(f, folder + "/a.chr", "a.chr", "eliminado")));
        // The record belongs to another account, uid 4321.
        giveOwners(f.file(folder + "/run.txt"), 4321, 4321, 0644);
    } else if (planted == "folder owner" || planted == "folder open") {
        // Our run.txt (a hard link, or left there), copies planted beside it.
        f.write(folder + "/a.chr", character("1"));
        f.write(folder + "/run.txt", handRecord(handLine(f, folder + "/a.chr", "a.chr", "eliminado")));
        if (planted == "folder owner")
            giveOwners(f.file(folder), 4321, 4321, 0755);
        else
            QVERIFY(QFile::setPermissions(f.file(folder), QFile::Permissions(0x7777)));
    } else {
        f.write("respaldo/x", character("1"));
        // The line names "../x", which from charfile would reach the fixture's own folder; the
        // copy lies at respaldo/x.
        f.write(folder + "/run.txt", handRecord(handLine(f, "respaldo/x", "../x", "eliminado")));
    }
    // Hidden entries are included, so a temporary file left in charfile would also count as a
    // change.
    const QStringList charactersBefore = QDir(f.file("charfile")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const CliRun put = runCli(f, {QStringLiteral("restaurar"), run, QStringLiteral("--forzar")});
    QCOMPARE(put.exit, 2);
    QVERIFY(put.lines().isEmpty());
    QVERIFY(!put.err.isEmpty());
    // Nothing in charfile was added, removed or renamed.
    QCOMPARE(QDir(f.file("charfile")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), charactersBefore);
    // The "../x" line made no file above charfile.
    QVERIFY(!f.exists("x"));
    QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"secret"});
    QFile secretFile(outside.filePath("secret"));
    QVERIFY(secretFile.open(QIODevice::ReadOnly));
    QCOMPARE(secretFile.readAll(), secret);
}

void TestCliRestore::refusesWhatIsNoRun_data()
{
    // Columns: the name given to restaurar, and what is made at respaldo's run name first (nothing
    // when empty).
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("made");
    // An existing folder, but not one in respaldo.
    QTest::newRow("no run's name") << "charfile" << "";
    // Refused even though the folder it names exists.
    QTest::newRow("a path") << "../respaldo/20260101-120000" << "folder";
    QTest::newRow("no such run") << "20260101-130000" << "";
    QTest::newRow("a folder without run.txt") << "20260101-120000" << "folder";
    QTest::newRow("a file with a run's name") << "20260101-120000" << "file";
    // A run.txt that is a folder, not a file.
    QTest::newRow("run.txt a folder") << "20260101-120000" << "record folder";
}

void TestCliRestore::refusesWhatIsNoRun()
{
    QFETCH(QString, name);
    QFETCH(QString, made);
    Fixture f;
    standardFolder(f, {});
    if (made == "folder")
        QVERIFY(QDir().mkpath(f.file("respaldo/20260101-120000")));
    else if (made == "file")
        f.write("respaldo/20260101-120000", "not a folder");
    else if (made == "record folder")
        QVERIFY(QDir().mkpath(f.file("respaldo/20260101-120000/run.txt")));
    const CliRun put = runCli(f, {QStringLiteral("restaurar"), name});
    QCOMPARE(put.exit, 2);
    QVERIFY(put.lines().isEmpty());
    QVERIFY2(put.err.contains(QString::fromUtf8("no es una corrida que se pueda restaurar")), qPrintable(put.err));
}

// As the window's start: a run cut off is marked and named, a temporary
// file left by a kill goes, before the command reads anything.
void TestCliRestore::repairsAtStart()
{
    Fixture f;
    standardFolder(f, {{QStringLiteral("a.chr"), character("500")}});
    // The record has a header but no closing lines, as a run that was cut off leaves it.
    f.write("respaldo/20261213-120000/run.txt",
            "Velmora: respaldo de una corrida\r\nComando: Buscar y Cambiar\r\nInicio: 2026-12-13 12:00:00 UTC\r\n"
            "Archivo\tAcci\xc3\xb3n\tTama\xc3\xb1o original\tModificado\r\n");
    f.write("respaldo/20261213-120000/a.chr", character("1"));
    // A temporary name of the kind a killed write leaves in charfile.
    f.write("charfile/.a.chr.velmora-0123abcd", "half a write");
    // listar writes nothing itself, yet the repairs run before it reads the folder.
    const CliRun listed = runCli(f, {QStringLiteral("listar")});
    QCOMPARE(listed.exit, 0);
    // Only a.chr is listed; the temporary file is gone by the time the listing runs.
    QCOMPARE(listed.lines(), QStringList{"a.chr"});
    QVERIFY2(listed.err.contains(QString::fromUtf8("Velmora se cerró en medio de estas corridas"))
                 && listed.err.contains(QDir::toNativeSeparators(f.file("respaldo/20261213-120000"))),
             qPrintable(listed.err));
    // The cut-off run is closed with "Resultado: interrumpida".
    QVERIFY(f.read("respaldo/20261213-120000/run.txt").endsWith("Resultado: interrumpida\r\n"));
    // The temporary file in charfile has been removed.
    QVERIFY(!f.exists("charfile/.a.chr.velmora-0123abcd"));
    // Once repaired, nothing more is said.
    QVERIFY(runCli(f, {QStringLiteral("listar")}).err.isEmpty());
}

void TestCliRestore::writesOneValue()
{
    Fixture f;
    standardFolder(f, {{QStringLiteral("a.chr"), character("500")}});
    giveOwners(charPath(f, "a.chr"), 1234, 5678, 0640);
    // The value holds a non-ASCII letter in UTF-8 on the command line.
    const CliRun wrote = runCli(f, {QStringLiteral("escribir"), QStringLiteral("a.chr"), QStringLiteral("STATS"),
                                    QStringLiteral("GLD"), QString::fromUtf8("7 Peñas")});
    QCOMPARE(wrote.exit, 0);
    QCOMPARE(wrote.lines(), QStringList{"a.chr\t6"});
    // The file holds the value in a single-byte form, not as the UTF-8 bytes given.
    QCOMPARE(f.read("charfile/a.chr"), character("7 Pe\xF1\x61s"));
    const Owners owners = ownersOf(charPath(f, "a.chr"));
    QCOMPARE(owners.uid, uid_t(1234));
    QCOMPARE(owners.gid, gid_t(5678));
    QCOMPARE(owners.mode, mode_t(0640));
    // Its old bytes are kept, with their owners, in the day's folder of
    // single edits, which the message names for restaurar.
    const QStringList runs = runsOf(f);
    QCOMPARE(runs.size(), 1);
    // A single edit goes into a folder named with eight digits and "-ediciones", not into a run of
    // its own.
    QVERIFY2(QRegularExpression("^\\d{8}-ediciones$").match(runs.front()).hasMatch(), qPrintable(runs.front()));
    QCOMPARE(f.read("respaldo/" + runs.front() + "/a.chr"), character("500"));
    QCOMPARE(ownersOf(f.file("respaldo/" + runs.front() + "/a.chr")).uid, uid_t(1234));
    // The message names the folder in a ready-made restaurar command.
    QVERIFY2(wrote.err.contains("velmora-cli restaurar " + runs.front() + ")"), qPrintable(wrote.err));
}

// Single edits, each kept, go back with restaurar: root's edits of another
// account's file leave it that account's, and a second edit of the day
// lands in the same folder.
void TestCliRestore::putsBackSingleEdits()
{
    Fixture f;
    standardFolder(f, {{QStringLiteral("a.chr"), character("500")}, {QStringLiteral("b.chr"), character("600")}});
    giveOwners(charPath(f, "a.chr"), 1234, 5678, 0640);
    const Owners before = ownersOf(charPath(f, "a.chr"));
    // a.chr is written twice (7, then 9) and b.chr once.
    for (const auto& [name, gold] : {std::pair{"a.chr", "7"}, {"b.chr", "8"}, {"a.chr", "9"}}) {
        const CliRun wrote = runCli(f, {QStringLiteral("escribir"), name, QStringLiteral("STATS"), QStringLiteral("GLD"), gold});
        QVERIFY2(wrote.exit == 0, qPrintable(wrote.err));
    }
    QCOMPARE(f.read("charfile/a.chr"), character("9"));
    const QStringList runs = runsOf(f);
    // All three edits land in one day folder.
    QCOMPARE(runs.size(), 1);
    // Two files, a.chr with a line for each of its edits.
    const CliRun listed = runCli(f, {QStringLiteral("respaldos"), QStringLiteral("--json")});
    QCOMPARE(listed.lines().size(), 1);
    const QJsonObject day = QJsonDocument::fromJson(listed.lines().front().toUtf8()).object();
    // Two files, although a.chr has two lines in the record.
    QCOMPARE(day.value("archivos").toInt(), 2);
    QCOMPARE(day.value("comando").toString(), "ediciones sueltas");
    QCOMPARE(day.value("resultado").toString(), "terminada");

    const CliRun put = runCli(f, {QStringLiteral("restaurar"), runs.front()});
    QVERIFY2(put.exit == 0, qPrintable(put.err));
    // a.chr returns to 500, its bytes before the first edit, not the 7 its second edit replaced.
    QCOMPARE(put.lines(), (QStringList{"a.chr\treescrito", "b.chr\treescrito"}));
    QCOMPARE(f.read("charfile/a.chr"), character("500"));
    QCOMPARE(f.read("charfile/b.chr"), character("600"));
    const Owners after = ownersOf(charPath(f, "a.chr"));
    QCOMPARE(after.uid, before.uid);
    QCOMPARE(after.gid, before.gid);
    QCOMPARE(after.mode, before.mode);
    // The modification time comes back too, not only owner and mode.
    QCOMPARE(after.modifiedNs, before.modifiedNs);
}

void TestCliRestore::refusesWhatCannotBeWritten_data()
{
    // Columns: the arguments after "escribir --", and a piece the error on standard error must
    // hold.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("missing key") << QStringList{"a.chr", "STATS", "NADA", "1"} << QString::fromUtf8("no tiene la clave «NADA»");
    // A missing section is reported through the key it should hold.
    QTest::newRow("missing section") << QStringList{"a.chr", "NADA", "GLD", "1"} << QString::fromUtf8("no tiene la clave «GLD»");
    QTest::newRow("missing file") << QStringList{"z.chr", "STATS", "GLD", "1"} << QString::fromUtf8("no hay un archivo «z.chr»");
    QTest::newRow("a path") << QStringList{"../a.chr", "STATS", "GLD", "1"} << "no es un nombre de archivo";
    QTest::newRow("a backslash") << QStringList{"charfile\\a.chr", "STATS", "GLD", "1"} << "no es un nombre de archivo";
    QTest::newRow("dot dot") << QStringList{"..", "STATS", "GLD", "1"} << "no es un nombre de archivo";
    // Refused: a line break in the value would write an extra line, here "EXP=0".
    QTest::newRow("a line feed") << QStringList{"a.chr", "STATS", "GLD", "1\nEXP=0"} << QString::fromUtf8("el valor tiene un salto de línea");
    QTest::newRow("a carriage return") << QStringList{"a.chr", "STATS", "GLD", "1\r"} << QString::fromUtf8("el valor tiene un salto de línea");
    // A character outside Windows-1252 is named with its code point.
    QTest::newRow("no Windows-1252") << QStringList{"a.chr", "STATS", "GLD", QString::fromUtf8("1 ☃")} << QString::fromUtf8("el valor tiene «☃» (U+2603)");
    QTest::newRow("outside the BMP") << QStringList{"a.chr", "STATS", "GLD", QString::fromUtf8("😀")} << "(U+1F600)";
    // A key is checked for characters outside Windows-1252 too.
    QTest::newRow("a key without it") << QStringList{"a.chr", "STATS", QString::fromUtf8("GLĐ"), "1"} << QString::fromUtf8("la clave tiene «Đ»");
}

void TestCliRestore::refusesWhatCannotBeWritten()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    Fixture f;
    standardFolder(f, {{QStringLiteral("a.chr"), character("500")}});
    const Owners before = ownersOf(charPath(f, "a.chr"));
    // "--" ends the options, so names like "../a.chr" reach the command as arguments; runCli puts
    // --carpeta before all of them.
    const CliRun wrote = runCli(f, QStringList{QStringLiteral("escribir"), QStringLiteral("--")} + arguments);
    QCOMPARE(wrote.exit, 2);
    QVERIFY(wrote.lines().isEmpty());
    QVERIFY2(wrote.err.contains(said), qPrintable(wrote.err));
    QCOMPARE(f.read("charfile/a.chr"), character("500"));
    QCOMPARE(ownersOf(charPath(f, "a.chr")), before);
    // Hidden files are included, so a temporary file left by the refused write would show up here.
    QCOMPARE(QDir(f.file("charfile")).entryList(QDir::Files | QDir::Hidden), QStringList{"a.chr"});
}

void TestCliRestore::writeFailureLooksUnwritten()
{
    Fixture f;
    standardFolder(f, {{QStringLiteral("a.chr"), character("500")}});
    // The fixture makes a.chr read-only, so the write must fail.
    QVERIFY(f.makeReadOnly(QStringLiteral("charfile/a.chr")));
    const Owners before = ownersOf(charPath(f, "a.chr"));
    const CliRun wrote = runCli(f, {QStringLiteral("escribir"), QStringLiteral("a.chr"), QStringLiteral("STATS"),
                                    QStringLiteral("GLD"), QStringLiteral("1")});
    QCOMPARE(wrote.exit, 2);
    QVERIFY(wrote.lines().isEmpty());
    // The message has this fixed start followed by the file's name.
    QVERIFY2(wrote.err.contains(QString::fromUtf8("no se guardó el valor: a.chr: ")), qPrintable(wrote.err));
    QCOMPARE(f.read("charfile/a.chr"), character("500"));
    // A failed write leaves the owners, mode and time as they were.
    QCOMPARE(ownersOf(charPath(f, "a.chr")), before);
}

// Any name the disk holds goes back under its own bytes: one in
// Windows-1252, one with a TAB, one with CR LF.
void TestCliRestore::putsBackAnyName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("deleted");
    // Each name is tried once with a changed file and once with a deleted one.
    for (const bool deleted : {false, true}) {
        const char* how = deleted ? "deleted" : "changed";
        // The literal is split after the hex escape because 'a' is a hex digit and would otherwise
        // be read into it.
        QTest::addRow("Windows-1252, %s", how) << QByteArray(deleted ? "Jos\xe9.chr" : "Pe\xf1" "a.chr") << deleted;
        QTest::addRow("a tab, %s", how) << QByteArray("Al\tdara.chr") << deleted;
        QTest::addRow("CR LF, %s", how) << QByteArray("Al\r\ndara.chr") << deleted;
    }
}

void TestCliRestore::putsBackAnyName()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, deleted);
    Fixture f;
    // Made after f, so it is destroyed first and removes the folder, raw names and all, before the
    // Fixture's own cleanup.
    const RawNamesRemoved removed{f};
    // a.chr has GLD 5, so the command leaves it out; only the raw-named file's 500 is over 100.
    standardFolder(f, {{QStringLiteral("a.chr"), character("5")}});
    const QByteArray before = character("500");
    writeRaw(f, name, before);
    const QString run = commandRun(f, deleted);
    QCOMPARE(readRaw(f, "charfile", name), deleted ? QByteArray("<none>") : character("7"));

    const CliRun put = runCli(f, {QStringLiteral("restaurar"), run});
    QVERIFY2(put.exit == 0, qPrintable(put.err));
    QCOMPARE(readRaw(f, "charfile", name), before);
}

// A name that holds a whole forged line for Aldara.chr makes Aldara's own
// line no less Aldara's: both go back.
void TestCliRestore::aForgedNameShadowsNoFile()
{
    Fixture f;
    const RawNamesRemoved removed{f};
    standardFolder(f, {{QStringLiteral("Aldara.chr"), character("500")}});
    // A file name holding CR LF and then something shaped like a record line for Aldara.chr.
    const QByteArray forged = "aaa\r\nAldara.chr\tcambiado\t1\tx.chr";
    writeRaw(f, forged, character("600"));
    // Both files have GLD over 100, so both are changed to 7.
    const QString run = commandRun(f, false);
    QCOMPARE(f.read("charfile/Aldara.chr"), character("7"));

    const CliRun put = runCli(f, {QStringLiteral("restaurar"), run, QStringLiteral("--json")});
    QVERIFY2(put.exit == 0, qPrintable(put.err));
    // Two JSON lines, one for each file, so the forged name put back no extra file and hid no real
    // one.
    QCOMPARE(put.lines().size(), 2);
    QCOMPARE(f.read("charfile/Aldara.chr"), character("500"));
    // The file with the forged name gets its own 600 back under its own bytes.
    QCOMPARE(readRaw(f, "charfile", forged), character("600"));
}

// With Respaldos=2, putting back the newer of two runs removes neither:
// the older can still be put back after it.
void TestCliRestore::removesNoRunItCouldUndo()
{
    Fixture f;
    standardFolder(f, {{QStringLiteral("a.chr"), character("500")}});
    keepRuns(f, 2);
    // The first run changes a.chr from 500 to 7; a.chr is then rewritten with 600, and the second
    // run changes it to 7 again.
    const QString first = commandRun(f, false);
    f.write("charfile/a.chr", character("600"));
    const QString second = commandRun(f, false);

    // Putting back the second run gives back 600.
    QCOMPARE(runCli(f, {QStringLiteral("restaurar"), second}).exit, 0);
    QCOMPARE(f.read("charfile/a.chr"), character("600"));
    QVERIFY(runsOf(f).contains(first));
    QVERIFY(runsOf(f).contains(second));
    // --forzar is needed because a.chr now holds 600, not the 7 the first run wrote.
    const CliRun older = runCli(f, {QStringLiteral("restaurar"), first, QStringLiteral("--forzar")});
    QVERIFY2(older.exit == 0, qPrintable(older.err));
    QCOMPARE(f.read("charfile/a.chr"), character("500"));
}

// Respaldos=0 keeps no run's files, but a restore still keeps what it
// replaces: a save made since, overwritten with --forzar, can come back.
void TestCliRestore::keepsWhatItReplacesWithKeepZero()
{
    Fixture f;
    standardFolder(f, {{QStringLiteral("a.chr"), character("500")}});
    const QString run = commandRun(f, false);
    // Set after the run, so the run's own copy was already kept.
    keepRuns(f, 0);
    serverSave(f, "charfile/a.chr", character("31337"));

    const CliRun forced = runCli(f, {QStringLiteral("restaurar"), run, QStringLiteral("--forzar")});
    QCOMPARE(forced.exit, 0);
    QCOMPARE(f.read("charfile/a.chr"), character("500"));
    const QStringList runs = runsOf(f);
    // Two runs: the command's and the restore's, which holds the 31337 save it overwrote.
    QCOMPARE(runs.size(), 2);
    QCOMPARE(f.read("respaldo/" + runs.last() + "/a.chr"), character("31337"));
}

// A restore killed right after it rewrote a file leaves the file its own
// time; the next restore finds the bytes back and gives the time too.
void TestCliRestore::setsTheTimeOfBytesAlreadyBack()
{
    Fixture f;
    standardFolder(f, {{QStringLiteral("a.chr"), character("500")}});
    // An old, fixed time, so a rewrite's new time stands apart from it.
    const QDateTime old(QDate(2020, 5, 1), QTime(12, 0), Qt::UTC);
    {
        QFile file(f.file("charfile/a.chr"));
        QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const qint64 oldNs = modifiedNs(f, "charfile/a.chr");
    const QString run = commandRun(f, false);

    // A helper program given the fixture folder, charfile in backslash form, and the run; the test
    // requires exit code 137 from it, with the bytes back but the time not yet restored.
    QProcess probe;
    probe.start(QStringLiteral(RESTORE_PROBE), {f.path(), f.path() + QStringLiteral("\\charfile"), run});
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitCode(), 137);
    QCOMPARE(f.read("charfile/a.chr"), character("500"));
    QVERIFY(modifiedNs(f, "charfile/a.chr") != oldNs);

    // The next restore finds the bytes already right and only sets the kept time.
    const CliRun again = runCli(f, {QStringLiteral("restaurar"), run});
    QCOMPARE(again.exit, 0);
    // "ya estaba" marks a file whose bytes were already back.
    QCOMPARE(again.lines(), QStringList{"a.chr\tya estaba"});
    // The time now matches what the file had before the run.
    QCOMPARE(modifiedNs(f, "charfile/a.chr"), oldNs);
}

// A copy a run kept without its line cannot tell whether the run deleted
// the file: with the file gone since, it comes back only with --forzar, as
// a whole line's file saved or deleted since.
void TestCliRestore::unnotedFileDeletedSinceIsForcedOnly()
{
    Fixture f;
    standardFolder(f, {});
    f.write("respaldo/20260101-120000/a.chr", character("500"));
    f.write("respaldo/20260101-120000/run.txt",
            handRecord(handLine(f, "respaldo/20260101-120000/a.chr", "a.chr", "guardado sin anotar")));

    const CliRun left = runCli(f, {QStringLiteral("restaurar"), QStringLiteral("20260101-120000")});
    // The file is gone and the line does not tell whether the run deleted it, so it is refused
    // without --forzar.
    QCOMPARE(left.exit, 2);
    QVERIFY2(left.err.contains(QString::fromUtf8("«a.chr» no se puso")), qPrintable(left.err));
    QVERIFY(!f.exists("charfile/a.chr"));
    const CliRun forced = runCli(f, {QStringLiteral("restaurar"), QStringLiteral("20260101-120000"), QStringLiteral("--forzar")});
    QCOMPARE(forced.exit, 0);
    QCOMPARE(f.read("charfile/a.chr"), character("500"));
}

// The restore's own run says how the restore ended: one file put back and
// one left (saved since) is no finished restore.
void TestCliRestore::ownRunEndsAsTheRestore_data()
{
    // Columns: whether to force, the expected exit code, and the last line of the restore's
    // run.txt.
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QByteArray>("result");
    QTest::newRow("one file left") << false << 2 << QByteArray("Resultado: fall\xc3\xb3");
    QTest::newRow("every file back") << true << 0 << QByteArray("Resultado: terminada");
}

void TestCliRestore::ownRunEndsAsTheRestore()
{
    QFETCH(bool, force);
    QFETCH(int, exit);
    QFETCH(QByteArray, result);
    Fixture f;
    standardFolder(f, {{QStringLiteral("a.chr"), character("500")}, {QStringLiteral("b.chr"), character("600")}});
    // Both files have GLD over 100, so both become 7.
    const QString run = commandRun(f, false);
    // b.chr is saved after the run, so without force the restore leaves it.
    serverSave(f, "charfile/b.chr", character("31337"));

    QStringList arguments{QStringLiteral("restaurar"), run};
    if (force)
        arguments << QStringLiteral("--forzar");
    QCOMPARE(runCli(f, arguments).exit, exit);
    // a.chr goes back in either row.
    QCOMPARE(f.read("charfile/a.chr"), character("500"));
    const QStringList runs = runsOf(f);
    // Either way the restore made one run, since rewriting a.chr replaced its 7.
    QCOMPARE(runs.size(), 2);
    // resultOf reads the last line of the restore's own record.
    QCOMPARE(resultOf(f, runs.last()), result);
}

// Runs the tests without a GUI application; the .moc include is needed because the Q_OBJECT class
// is declared in this file.
QTEST_GUILESS_MAIN(TestCliRestore)
#include "test_cli_restore.moc"
