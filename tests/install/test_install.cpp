// scripts/install.sh as an operator runs it, into server folders made from
// the demo folder in temporary folders (apt left out: --sin-apt), the
// programs into a temporary folder of root's; then the installed programs
// run from there. A second account, made for the test, plays the game
// server's, which owns the server folder and plants links in it.
#include "fixture.h"
#include "programrun.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSource = QStringLiteral(VELMORA_SOURCE);

QString demo(const QString& relative)
{
    return kSource + QStringLiteral("/demo/") + relative;
}

// Reads the whole file, or gives an empty array when it cannot be opened, so a missing file
// compares equal to an empty one.
QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList demoCharacters()
{
    // Only plain files matching *.chr, sorted by name, so the list can be compared with the sorted
    // output of velmora-cli and its size with the count install.sh reports.
    return QDir(demo(QStringLiteral("charfile"))).entryList({QStringLiteral("*.chr")}, QDir::Files, QDir::Name);
}

// The demo's settings, character and data folders in `folder`.
void copyDemo(const QString& folder)
{
    namespace fs = std::filesystem;
    // Without an error_code argument these std::filesystem calls throw on failure rather than
    // report it, so a copy that goes wrong ends the test function with an exception.
    fs::create_directories(folder.toStdString());
    for (const char* name : {"velmora.ini", "charfile", "dat"})
        fs::copy(demo(QString::fromLatin1(name)).toStdString(), (folder + u'/' + QLatin1String(name)).toStdString(),
                 fs::copy_options::recursive);
}

QStringList entries(const QString& folder)
{
    // Hidden and system entries are listed too, so leftover dot files and dangling links (which
    // QDir lists only under System) show up when folder contents are compared before and after a
    // run.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The script is always run through bash with --sin-apt first, before the caller's arguments.
ProgramRun install(const QStringList& arguments, const QStringList& runAs = {}, const QString& workingFolder = {})
{
    const QStringList script{QStringLiteral("bash"), kSource + QStringLiteral("/scripts/install.sh"),
                             QStringLiteral("--sin-apt")};
    // runAs is put before the script, so with kAsNobody the line becomes setpriv --reuid=65534 …
    // bash install.sh --sin-apt …, and with an empty runAs "bash" itself is the program started.
    const QStringList line = runAs + script + arguments;
    return runProgram(line.front(), line.mid(1), workingFolder);
}

// A folder of programs of root's alone, as --destino wants it.
QString programsFolder(const QTemporaryDir& dir)
{
    const QString folder = dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(folder);
    // 0x7755 is Qt's flag set for owner and user read, write and execute, group and others read
    // and execute; the folder stays the test account's, which install.sh checks as --destino.
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7755));
    return folder;
}

// One defaulted comparison covers contents, owner and permissions, so a single QCOMPARE catches
// any write, chown or chmod made through a planted link.
struct FileState {
    QByteArray bytes;
    uint owner = 0;
    QFileDevice::Permissions permissions;
    bool operator==(const FileState&) const = default;
};

FileState state(const QString& path)
{
    const QFileInfo info(path);
    return {bytes(path), info.ownerId(), info.permissions()};
}

// A root-only file in a root-only folder of `dir`: what a planted link aims at.
QString rootOnlyFile(const QTemporaryDir& dir, const QString& name)
{
    // The folder is owner-only, so the file inside cannot be reached by another account; the owner
    // is the account running the test, which is root in the tests that use this.
    const QString folder = dir.filePath(QStringLiteral("soloroot"));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = folder + u'/' + name;
    QFile f(path);
    // Non-empty contents, so a truncation or overwrite through a link changes the bytes FileState
    // compares.
    if (f.open(QIODevice::WriteOnly))
        f.write("de root\n");
    f.close();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

// The game server's account, made for the test (useradd) and removed with
// it (userdel), its group too.
class GameAccount {
public:
    // The process id in the name keeps two test runs from asking for the same account.
    GameAccount() : m_name(QStringLiteral("vlmjuego%1").arg(QCoreApplication::applicationPid()))
    {
        // m_made is true only when useradd exits 0, so the destructor never removes an account
        // this object did not make.
        m_made = runProgram(QStringLiteral("useradd"),
                            {QStringLiteral("--system"), QStringLiteral("--user-group"), QStringLiteral("--no-create-home"),
                             QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), m_name})
                     .exit
            == 0;
        if (m_made) {
            // The numeric ids are looked up once, right after the account is made, and reused by
            // as() and owns().
            m_uid = idOf(QStringLiteral("-u"));
            m_gid = idOf(QStringLiteral("-g"));
        }
    }
    ~GameAccount()
    {
        if (m_made)
            runProgram(QStringLiteral("userdel"), {m_name});
    }
    // Copying is deleted because each copy's destructor would run userdel on the same account.
    GameAccount(const GameAccount&) = delete;
    GameAccount& operator=(const GameAccount&) = delete;

    bool made() const { return m_made; }
    const QString& name() const { return m_name; }
    uint uid() const { return m_uid; }
    // A command line's start that runs the rest as this account.
    QStringList as() const
    {
        // --clear-groups drops the supplementary groups of the caller, so the command runs with
        // only the game account's user and group ids.
        return {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(m_uid), QStringLiteral("--regid=%1").arg(m_gid),
                QStringLiteral("--clear-groups")};
    }
    // The account owns `path` and all below it.
    bool owns(const QString& path) const
    {
        // Numeric uid:gid avoids relying on name lookup; the result is true only when chown exits
        // 0.
        return runProgram(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:%2").arg(m_uid).arg(m_gid), path})
                   .exit
            == 0;
    }

private:
    // `id -u` or `id -g` prints a number; toUInt gives 0 when the output does not parse, which is
    // root's id.
    uint idOf(const QString& option) const { return runProgram(QStringLiteral("id"), {option, m_name}).out.trimmed().toUInt(); }

    QString m_name;
    bool m_made = false;
    uint m_uid = 0;
    uint m_gid = 0;
};

// Another account, for what the one running Velmora may not do.
const QStringList kAsNobody{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            QStringLiteral("--clear-groups")};

// A temporary folder other accounts may look into.
void openToOthers(const QTemporaryDir& dir)
{
    QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadOther | QFile::ExeOther
                                          | QFile::ReadGroup | QFile::ExeGroup);
}

}  // namespace

class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void installsIntoServerFolder_data();
    void installsIntoServerFolder();
    void refusals_data();
    void refusals();
    void folderNamedLikeAnOption();
    void oldProgramsInTheServerFolderAreLeft();
    void linksSwappedInDuringInstall();
    void cronLineRunsAsTheGameAccount();
    void buildsOnlyWhenStale();
    void forcedWithoutCharacterFiles();
    void tellsOwnersAndWhoMayWrite();
    void helpInSpanish();

private:
    // Filled only when the test runs as root; while empty, the tests that need the game account
    // skip.
    std::optional<GameAccount> m_game;
};

void TestInstall::initTestCase()
{
    // The programs of this build, never a build of their own.
    qputenv("VELMORA_BUILD", VELMORA_BUILD_DIR);
    // Only root can make accounts, so the game account exists just in runs as root.
    if (::geteuid() == 0) {
        m_game.emplace();
        QVERIFY2(m_game->made(), "useradd could not make the game's account");
    }
}

void TestInstall::cleanupTestCase()
{
    // Destroying the account here runs userdel once every test function is done.
    m_game.reset();
}

void TestInstall::installsIntoServerFolder_data()
{
    // Two rows: a velmora.ini the operator already has, which must come out byte for byte the
    // same, and none, which install.sh must write.
    QTest::addColumn<bool>("hasSettings");
    QTest::newRow("velmora.ini there stays") << true;
    QTest::newRow("starting velmora.ini") << false;
}

void TestInstall::installsIntoServerFolder()
{
    QFETCH(bool, hasSettings);
    const QTemporaryDir dir;
    const QString server = dir.filePath(QStringLiteral("juego"));
    copyDemo(server);
    const QString settings = server + QStringLiteral("/velmora.ini");
    // An extra CR LF comment line makes the operator's file differ from the demo's, so a file
    // install.sh rewrote from the demo would fail the comparison at 286.
    const QByteArray operatorSettings = bytes(settings) + "; del operador\r\n";
    if (hasSettings) {
        QFile f(settings);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(operatorSettings) == operatorSettings.size());
    } else {
        QVERIFY(QFile::remove(settings));
    }

    const QTemporaryDir root;
    const QString programs = programsFolder(root);
    const ProgramRun run = install({QStringLiteral("--destino"), programs, server});
    QVERIFY2(run.exit == 0, run.err.constData());
    // The expected count comes from the demo folder itself; with three .chr files the line looked
    // for is "Archivos de personaje (*.chr): 3".
    const QString found = QStringLiteral("Archivos de personaje (*.chr): %1").arg(demoCharacters().size());
    QVERIFY2(QString::fromUtf8(run.out).contains(found), run.out.constData());
    // The programs where no other account may change them, none in the server folder.
    QCOMPARE(entries(server), (QStringList{"charfile", "dat", "velmora.ini"}));
    QCOMPARE(entries(programs), (QStringList{"velmora", "velmora-cli"}));
    for (const char* program : {"velmora", "velmora-cli"}) {
        const QString path = programs + u'/' + QLatin1String(program);
        // Masking with 0x0777 keeps Qt's user, group and other flags and drops the separate owner
        // flags, so the check is rwxr-xr-x whatever account runs the test.
        QCOMPARE(QFileInfo(path).permissions() & 0x0777, QFileDevice::Permissions(0x0755));
        QVERIFY2(QString::fromUtf8(run.out).contains(QStringLiteral("Copiado: ") + path), run.out.constData());
    }
    const QByteArray written = bytes(settings);
    if (hasSettings) {
        QCOMPARE(written, operatorSettings);
    } else {
        // Comments first, then the demo's settings; Windows-1252 with CR LF.
        QVERIFY(written.startsWith("; velmora.ini: la configuraci\xF3n de Velmora"));
        QVERIFY(written.endsWith(bytes(demo(QStringLiteral("velmora.ini")))));
        // Every LF must be part of a CR LF pair: the count of "\n" equals the count of "\r\n" only
        // when no bare LF is left.
        QCOMPARE(written.count("\n"), written.count("\r\n"));
        QVERIFY2(QString::fromUtf8(run.out).contains(QStringLiteral("Escrito: ") + settings), run.out.constData());
        QCOMPARE(QFileInfo(settings).permissions() & 0x0777, QFileDevice::Permissions(0x0644));
    }

    // The programs from where they were put, on the server folder.
    const QTemporaryDir elsewhere;
    // Run from an unrelated working folder, so the installed program must find the server folder
    // through --carpeta alone.
    const ProgramRun listed = runProgram(programs + QStringLiteral("/velmora-cli"),
                                         {QStringLiteral("listar"), QStringLiteral("--carpeta"), server}, elsewhere.path());
    QCOMPARE(listed.exit, 0);
    // Sorted first, so the order velmora-cli lists characters in does not matter.
    QStringList names = listed.lines();
    names.sort();
    QCOMPARE(names, demoCharacters());
    QVERIFY(windowStartsOn(programs + QStringLiteral("/velmora"), {QStringLiteral("--carpeta"), server}, elsewhere.path(),
                           server + QStringLiteral("/charfile")));
}

void TestInstall::refusals_data()
{
    QTest::addColumn<QString>("situation");
    // The expected text is a prefix of standard error; %S and %D are replaced with the real paths
    // before comparing.
    QTest::addColumn<QString>("message");   // %S the server folder, %D the programs' folder
    QTest::newRow("missing folder") << "missing" << "install.sh: no existe la carpeta ";
    QTest::newRow("no write permission") << "readonly" << "install.sh: no se puede escribir en la carpeta ";
    QTest::newRow("no character file") << "empty" << "install.sh: no hay archivos de personaje (*.chr) en ";
    // Rewriting CHRExt in the settings makes install.sh look for *.pj files, of which the demo has
    // none.
    QTest::newRow("velmora.ini there names another extension")
        << "otherext" << "install.sh: no hay archivos de personaje (*.pj) en ";
    QTest::newRow("dangling velmora.ini link")
        << "dangling" << "install.sh: velmora.ini es un enlace a %S/perdido.ini, que no existe: bórrelo";
    QTest::newRow("velmora.ini a link out of the folder")
        << "settings elsewhere" << "install.sh: velmora.ini es un enlace a %D/../otro.ini: solo puede llevar a un archivo";
    QTest::newRow("velmora.ini a folder") << "settings folder" << "install.sh: %S/velmora.ini no es un archivo";
    QTest::newRow("velmora a folder where the programs go")
        << "program folder" << "install.sh: %D/velmora no es un archivo (¿una carpeta?): no se reemplaza.";
    QTest::newRow("velmora a link where the programs go")
        << "program link" << "install.sh: %D/velmora es un enlace: no se reemplaza.";
    QTest::newRow("programs' folder others may write")
        << "open programs folder" << "install.sh: en la carpeta %D pueden escribir otras cuentas";
    QTest::newRow("programs' folder of another account")
        << "game's programs folder" << "install.sh: la carpeta %D es de la cuenta ";
    QTest::newRow("programs' folder missing") << "no programs folder" << "install.sh: no existe la carpeta de destino %D ";
}

// Nothing is copied or written, and the exit status says so.
void TestInstall::refusals()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString server = dir.filePath(QStringLiteral("juego"));
    QString programs = programsFolder(dir);
    QStringList runAs;
    // "missing" is the one situation with no server folder at all.
    if (situation != QLatin1String("missing"))
        copyDemo(server);
    const QString settings = server + QStringLiteral("/velmora.ini");
    // The temporary folder is opened so the account 65534 can reach the root-made server folder,
    // where it still may not write.
    if (situation == QLatin1String("readonly")) {
        openToOthers(dir);
        runAs = kAsNobody;
    } else if (situation == QLatin1String("empty")) {
        // The character folder is kept but emptied, so the refusal is about no .chr files, not a
        // missing folder.
        QVERIFY(QDir(server + QStringLiteral("/charfile")).removeRecursively());
        QVERIFY(QDir(server).mkdir(QStringLiteral("charfile")));
    } else if (situation == QLatin1String("otherext")) {
        QByteArray text = bytes(settings);
        text.replace("CHRExt=chr", "CHRExt=pj");
        QFile f(settings);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
    } else if (situation == QLatin1String("dangling")) {
        QVERIFY(QFile::remove(settings));
        // A link whose target, perdido.ini in the server folder, is never created.
        QVERIFY(QFile::link(server + QStringLiteral("/perdido.ini"), settings));
    } else if (situation == QLatin1String("settings elsewhere")) {
        QVERIFY(QFile::rename(settings, dir.filePath(QStringLiteral("otro.ini"))));
        // The link goes through the programs' folder and `..` to a real file outside the server
        // folder, and the message must show the link's text as written.
        QVERIFY(QFile::link(programs + QStringLiteral("/../otro.ini"), settings));
    } else if (situation == QLatin1String("settings folder")) {
        QVERIFY(QFile::remove(settings));
        QVERIFY(QDir(server).mkdir(QStringLiteral("velmora.ini")));
    } else if (situation == QLatin1String("program folder")) {
        QVERIFY(QDir(programs).mkdir(QStringLiteral("velmora")));
    } else if (situation == QLatin1String("program link")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("otra")));
        // The link's target folder is checked at 389 to be still empty after the refused run.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("otra")), programs + QStringLiteral("/velmora")));
    } else if (situation == QLatin1String("open programs folder")) {
        // World-writable programs' folder; chmod is used directly because the mode must be exactly
        // 0777.
        QVERIFY(::chmod(QFile::encodeName(programs).constData(), 0777) == 0);
    } else if (situation == QLatin1String("game's programs folder")) {
        // Hands the programs' folder to the account 65534, so it is no longer root's alone.
        QVERIFY(::chown(QFile::encodeName(programs).constData(), 65534, 65534) == 0);
    } else if (situation == QLatin1String("no programs folder")) {
        // A path that is never made; entries() of a missing folder is an empty list, so the before
        // and after comparisons still hold.
        programs = dir.filePath(QStringLiteral("ninguna"));
    }
    // Snapshots of all three folders, to show the refused run created, removed or renamed nothing.
    const QStringList before = entries(server);
    const QStringList programsBefore = entries(programs);
    const QStringList elsewhereBefore = entries(dir.path());

    const ProgramRun run = install({QStringLiteral("--destino"), programs, server}, runAs);
    // Exit status 1 marks a refusal; usage errors give 2 elsewhere.
    QCOMPARE(run.exit, 1);
    const QString err = QString::fromUtf8(run.err);
    // With %D replaced, "%D/velmora es un enlace" becomes the programs' folder path followed by
    // "/velmora es un enlace".
    message.replace(QStringLiteral("%S"), server).replace(QStringLiteral("%D"), programs);
    QVERIFY2(err.startsWith(message) && err.endsWith(QStringLiteral("No se instaló nada.\n")), run.err.constData());
    QCOMPARE(entries(server), before);
    QCOMPARE(entries(programs), programsBefore);
    QCOMPARE(entries(dir.path()), elsewhereBefore);
    // For every situation but "program link" the folder otra does not exist, and entries() gives
    // an empty list there too.
    QCOMPARE(entries(dir.filePath(QStringLiteral("otra"))), QStringList());
}

// A folder named like an option is taken after "--", and refused cleanly
// before it.
void TestInstall::folderNamedLikeAnOption()
{
    const QTemporaryDir dir;
    // A server folder literally named -x, passed as a relative name with the temporary folder as
    // working folder.
    copyDemo(dir.filePath(QStringLiteral("-x")));
    const QString programs = programsFolder(dir);
    const ProgramRun asOption = install({QStringLiteral("--destino"), programs, QStringLiteral("-x")}, {}, dir.path());
    // An argument starting with - before "--" is a usage error, exit status 2, and no program is
    // copied.
    QCOMPARE(asOption.exit, 2);
    QVERIFY2(asOption.err.startsWith("install.sh: no hay una opción -x (una carpeta cuyo nombre empieza con - va después de --)."),
             asOption.err.constData());
    QCOMPARE(entries(programs), QStringList());

    // Removing the settings makes the second run write a new velmora.ini, which proves that -x
    // after "--" was taken as the server folder.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("-x/velmora.ini"))));
    const ProgramRun run = install({QStringLiteral("--destino"), programs, QStringLiteral("--"), QStringLiteral("-x")}, {},
                                   dir.path());
    QVERIFY2(run.exit == 0, run.err.constData());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("-x/velmora.ini"))).isFile());
    QCOMPARE(entries(programs), (QStringList{"velmora", "velmora-cli"}));
}

// A velmora folder or link left in the server folder is neither followed
// nor filled: the programs go elsewhere, and the operator is told to
// remove what an earlier install left there.
void TestInstall::oldProgramsInTheServerFolderAreLeft()
{
    const QTemporaryDir dir;
    const QString server = dir.filePath(QStringLiteral("juego"));
    copyDemo(server);
    // An old program folder and an old program link, both with names install.sh would use for its
    // programs.
    QVERIFY(QDir(server).mkdir(QStringLiteral("velmora")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("otra")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("otra")), server + QStringLiteral("/velmora-cli")));
    const QString programs = programsFolder(dir);
    const ProgramRun run = install({QStringLiteral("--destino"), programs, server});
    QVERIFY2(run.exit == 0, run.err.constData());
    // Both stay empty: nothing was copied into the folder or through the link.
    QCOMPARE(entries(server + QStringLiteral("/velmora")), QStringList());
    QCOMPARE(entries(dir.filePath(QStringLiteral("otra"))), QStringList());
    for (const char* program : {"velmora", "velmora-cli"})
        QVERIFY2(run.out.contains(QStringLiteral("¡Quedó %1/%2 de una instalación anterior! Bórrelo").arg(server, QLatin1String(program)).toUtf8()),
                 run.out.constData());
}

// The game account watches its folder and, just before each of root's
// steps, swaps what root made there for a link to a root-only file. The
// moment is made certain by running root's tools through stand-ins that
// make that move first.
void TestInstall::linksSwappedInDuringInstall()
{
    if (!m_game)
        QSKIP("needs root, to make the game's account");
    QTemporaryDir dir;
    // Opened so the game account can reach its server folder inside the root-made temporary
    // folder.
    openToOthers(dir);
    const QString server = dir.filePath(QStringLiteral("juego"));
    copyDemo(server);
    // Without velmora.ini install.sh must write one, which gives the wrappers another root-made
    // file to swap.
    QVERIFY(QFile::remove(server + QStringLiteral("/velmora.ini")));
    QVERIFY(m_game->owns(server));
    const QString secret = rootOnlyFile(dir, QStringLiteral("secreto"));
    // Two link targets: names containing velmora.ini are pointed at the secret, everything else at
    // the program file.
    const QString program = rootOnlyFile(dir, QStringLiteral("programa"));
    const FileState secretBefore = state(secret);
    const FileState programBefore = state(program);
    const QString programs = programsFolder(dir);

    // The wrappers' folder and scripts get 0x7755 permissions, so no other account can change
    // them.
    const QString standIns = dir.filePath(QStringLiteral("atacante"));
    QVERIFY(QDir().mkpath(standIns));
    QFile::setPermissions(standIns, QFileDevice::Permissions(0x7755));
    // Arguments: $1 server folder, $2 programs' folder, $3 and $4 the two targets; each entry that
    // exists, is not a link and belongs to uid 0 is removed and replaced by a link, and a glob
    // matching nothing stays literal and fails -e.
    const QString move = QStringLiteral(
        "for f in \"$1\"/.instalando* \"$1\"/velmora* \"$2\"/.instalando* \"$2\"/velmora*; do\n"
        "  [ -e \"$f\" ] && [ ! -L \"$f\" ] && [ \"$(stat -c %u \"$f\")\" = 0 ] || continue\n"
        "  case \"$f\" in *velmora.ini*) victim=\"$3\" ;; *) victim=\"$4\" ;; esac\n"
        "  rm -rf \"$f\" 2>/dev/null && ln -s \"$victim\" \"$f\"\n"
        "done\n");
    // Each tool's real path is found before PATH is changed, so the wrapper can exec it
    // afterwards.
    for (const char* tool : {"cp", "chmod", "chown", "mv", "dd", "cat"}) {
        const QString real = QStandardPaths::findExecutable(QLatin1String(tool));
        QVERIFY(!real.isEmpty());
        QFile standIn(standIns + u'/' + QLatin1String(tool));
        QVERIFY(standIn.open(QIODevice::WriteOnly));
        // The wrapper first runs the move as the game account, hiding its errors, then execs the
        // real tool with the unchanged arguments, so every step install.sh takes with these tools
        // meets freshly swapped files.
        standIn.write(("#!/bin/sh\n" + m_game->as().join(u' ') + " sh -c '" + move + "' sh '" + server + "' '" + programs
                       + "' '" + secret + "' '" + program + "' 2>/dev/null\nexec " + real + " \"$@\"\n")
                          .toUtf8());
        standIn.close();
        QFile::setPermissions(standIn.fileName(), QFileDevice::Permissions(0x7755));
    }

    // The wrappers' folder is put first in PATH, so the script's calls by bare name reach them
    // before the real tools.
    const QStringList env{QStringLiteral("env"), QStringLiteral("PATH=") + standIns + u':' + qEnvironmentVariable("PATH")};
    const ProgramRun run =
        install({QStringLiteral("--usuario"), m_game->name(), QStringLiteral("--destino"), programs, server}, env);
    // Checked before the exit status, so a write through a link fails the test even when
    // install.sh also failed.
    QCOMPARE(state(secret), secretBefore);
    QCOMPARE(state(program), programBefore);
    QVERIFY2(run.exit == 0, run.err.constData());
    // What the install made: the settings the game account's, the programs root's.
    QCOMPARE(QFileInfo(server + QStringLiteral("/velmora.ini")).ownerId(), m_game->uid());
    QVERIFY(!QFileInfo(server + QStringLiteral("/velmora.ini")).isSymLink());
    for (const char* name : {"velmora", "velmora-cli"}) {
        const QFileInfo installed(programs + u'/' + QLatin1String(name));
        QVERIFY(!installed.isSymLink() && installed.ownerId() == 0);
        // The installed programs must be byte for byte the build's, not anything a link led to.
        QCOMPARE(bytes(installed.filePath()), bytes(QStringLiteral(VELMORA_BUILD_DIR "/src/") + QLatin1String(name)));
    }
}

// The README's scheduled job, as cron would run it: as the account whose
// crontab it is, with that account's home. A link the game account plants
// where the report goes must not let it write a root-only file.
void TestInstall::cronLineRunsAsTheGameAccount()
{
    if (!m_game)
        QSKIP("needs root, to make the game's account");
    QString cronLine;
    // Taken as root's crontab unless the README's block names an account with crontab -u.
    QString crontabOf = QStringLiteral("root");
    {
        QFile readme(kSource + QStringLiteral("/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        QString blockAccount;
        bool inBlock = false;
        static const QRegularExpression crontabU(QStringLiteral("^crontab -u (\\S+)"));
        // Five schedule fields made of digits, *, /, comma or -, then the command, which must
        // mention velmora-cli; the capture is the command alone.
        static const QRegularExpression entry(QStringLiteral("^(?:[0-9*/,-]+\\s+){5}(.*velmora-cli.*)$"));
        for (const QString& line : QString::fromUtf8(readme.readAll()).split(u'\n')) {
            // A fence line opens or closes a code block and forgets the account, so crontab -u
            // applies only to lines in its own block.
            if (line.startsWith(QLatin1String("```"))) {
                inBlock = !inBlock;
                blockAccount.clear();
            } else if (const auto u = crontabU.match(line); inBlock && u.hasMatch()) {
                blockAccount = u.captured(1);
            } else if (const auto e = entry.match(line); inBlock && e.hasMatch()) {
                // A second matching job line fails the test, so exactly one scheduled job is taken
                // from the README.
                QVERIFY2(cronLine.isEmpty(), "one scheduled job in the README");
                cronLine = e.captured(1);
                if (!blockAccount.isEmpty())
                    crontabOf = blockAccount;
            }
        }
    }
    QVERIFY(!cronLine.isEmpty());

    QTemporaryDir dir;
    openToOthers(dir);
    const QString server = dir.filePath(QStringLiteral("juego"));
    copyDemo(server);
    {
        QFile rich(server + QStringLiteral("/charfile/Rico.chr"));
        QVERIFY(rich.open(QIODevice::WriteOnly) && rich.write("[STATS]\r\nGLD=20000000\r\n") > 0);
    }
    QVERIFY(m_game->owns(server));
    const QString home = dir.filePath(QStringLiteral("casa"));
    QVERIFY(QDir().mkpath(home));
    // The job's HOME belongs to the game account, as it would for that account's crontab.
    QVERIFY(m_game->owns(home));
    const QString secret = rootOnlyFile(dir, QStringLiteral("secreto"));
    const FileState secretBefore = state(secret);

    // cron's own escape, then the paths of this machine.
    QString command = cronLine;
    // cron reads an unescaped % as a newline, so crontab lines write \%; undoing that gives the
    // shell command. The program paths are replaced before /srv/juego, or the server path would
    // spoil them first.
    command.replace(QStringLiteral("\\%"), QStringLiteral("%"))
        .replace(QStringLiteral("/usr/local/bin/velmora-cli"), QStringLiteral(VELMORA_BUILD_DIR "/src/velmora-cli"))
        .replace(QStringLiteral("/srv/juego/velmora-cli"), QStringLiteral(VELMORA_BUILD_DIR "/src/velmora-cli"))
        .replace(QStringLiteral("/srv/juego"), server);
    const QStringList asCron = QStringList{QStringLiteral("env"), QStringLiteral("HOME=") + home}
                               + (crontabOf == QLatin1String("root") ? QStringList() : m_game->as());
    const auto sh = [&](const QStringList& runAs, const QString& script) {
        const QStringList line = runAs + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), script};
        return runProgram(line.front(), line.mid(1), home);
    };
    // The text after the last > is the report path; printing it through the same shell and account
    // expands variables such as $HOME as the job itself would.
    const qsizetype redirect = command.lastIndexOf(u'>');
    QVERIFY(redirect > 0);
    const QString report = QString::fromUtf8(sh(asCron, QStringLiteral("printf %s ") + command.mid(redirect + 1)).out);
    QVERIFY2(QFileInfo(report).isAbsolute(), qPrintable(report));

    // The report is that account's, in a folder where only it writes.
    sh(asCron, command);
    const QFileInfo written(report);
    QVERIFY2(written.isFile() && written.size() > 0, qPrintable(report));
    QCOMPARE(written.ownerId(), m_game->uid());
    QCOMPARE(QFileInfo(written.absolutePath()).ownerId(), m_game->uid());
    // 0x0022 holds Qt's group-write and other-write flags; an empty result means only the owner
    // may write the report's folder.
    QCOMPARE(QFileInfo(written.absolutePath()).permissions() & 0x0022, QFileDevice::Permissions());

    // Planted where the report goes: the job writes no root-only file.
    QVERIFY(QFile::remove(report));
    // The link is made as the game account, as it could do in a folder it owns.
    QCOMPARE(sh(m_game->as(), QStringLiteral("ln -s '") + secret + QStringLiteral("' '") + report + u'\'').exit, 0);
    sh(asCron, command);
    // After the job writes through the planted link, the root-only file's contents, owner and
    // permissions must be unchanged.
    QCOMPARE(state(secret), secretBefore);
}

// The programs are built only when missing or older than the sources: a
// build folder that cannot build gives its programs as they are while they
// are newer, and is tried (and fails) once they are older.
void TestInstall::buildsOnlyWhenStale()
{
    const QTemporaryDir dir;
    const QString server = dir.filePath(QStringLiteral("juego"));
    copyDemo(server);
    const QString build = dir.filePath(QStringLiteral("build"));
    QVERIFY(QDir().mkpath(build + QStringLiteral("/src")));
    QFile cache(build + QStringLiteral("/CMakeCache.txt"));
    // A cache file that is no build configuration, so any attempt to build in this folder fails.
    QVERIFY(cache.open(QIODevice::WriteOnly) && cache.write("no es una configuración\n") > 0);
    cache.close();
    for (const char* name : {"velmora", "velmora-cli"}) {
        QFile program(build + QStringLiteral("/src/") + QLatin1String(name));
        // Programs that are only small scripts, so which file was copied shows in the bytes.
        QVERIFY(program.open(QIODevice::WriteOnly) && program.write("#!/bin/sh\necho falso\n") > 0);
        program.close();
        QFile::setPermissions(program.fileName(), QFileDevice::Permissions(0x7755));
    }
    const QString programs = programsFolder(dir);
    const QStringList env{QStringLiteral("env"), QStringLiteral("VELMORA_BUILD=") + build};

    const ProgramRun fresh = install({QStringLiteral("--destino"), programs, server}, env);
    QVERIFY2(fresh.exit == 0, fresh.err.constData());
    // Just written, the programs are newer than the sources, so they are copied without building.
    QCOMPARE(bytes(programs + QStringLiteral("/velmora-cli")), QByteArray("#!/bin/sh\necho falso\n"));

    // A fixed time older than the source files, making the programs stale.
    const QDateTime old(QDate(2001, 1, 1), QTime(0, 0));
    for (const char* name : {"velmora", "velmora-cli"}) {
        QFile program(build + QStringLiteral("/src/") + QLatin1String(name));
        // setFileTime works only on an open file, hence the ReadWrite open.
        QVERIFY(program.open(QIODevice::ReadWrite) && program.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const ProgramRun stale = install({QStringLiteral("--destino"), programs, server}, env);
    // Stale programs make install.sh try the broken build, which fails with exit status 1.
    QCOMPARE(stale.exit, 1);
    QVERIFY2(stale.err.contains("install.sh: no se pudo compilar en " + build.toUtf8()), stale.err.constData());
}

void TestInstall::forcedWithoutCharacterFiles()
{
    const QTemporaryDir dir;
    const QString server = dir.filePath(QStringLiteral("juego"));
    QVERIFY(QDir().mkpath(server));
    // The server folder is empty; --forzar makes install.sh go on without character files.
    const ProgramRun run = install({QStringLiteral("--forzar"), QStringLiteral("--destino"), programsFolder(dir), server});
    QVERIFY2(run.exit == 0, run.err.constData());
    QVERIFY2(run.out.contains("No existe la carpeta de personajes!"), run.out.constData());
    // Only the starting velmora.ini is written into the folder.
    QCOMPARE(entries(server), (QStringList{"velmora.ini"}));
}

// Who owns the character files, and whether the account that will use
// Velmora may write them and the folder.
void TestInstall::tellsOwnersAndWhoMayWrite()
{
    QTemporaryDir dir;
    openToOthers(dir);
    const QString server = dir.filePath(QStringLiteral("juego"));
    copyDemo(server);
    const QStringList names = demoCharacters();
    // The first two character files are given to the account 65534 (nobody:nogroup); the rest stay
    // with the account that copied them, root in this expectation.
    for (const QString& name : names.first(2))
        QVERIFY(::chown(QFile::encodeName(server + QStringLiteral("/charfile/") + name).constData(), 65534, 65534) == 0);
    // Removed so install.sh writes a starting velmora.ini and gives it to the --usuario account.
    QVERIFY(QFile::remove(server + QStringLiteral("/velmora.ini")));

    const ProgramRun run =
        install({QStringLiteral("--usuario"), QStringLiteral("nobody"), QStringLiteral("--destino"), programsFolder(dir), server});
    QVERIFY2(run.exit == 0, run.err.constData());
    const QString out = QString::fromUtf8(run.out);
    // With five demo characters, the report must show "root:root: 3" and "nobody:nogroup: 2", and
    // say nobody may not write 3 of them.
    QVERIFY2(out.contains(QStringLiteral("    root:root: %1\n").arg(names.size() - 2)), run.out.constData());
    QVERIFY2(out.contains(QStringLiteral("    nobody:nogroup: 2\n")), run.out.constData());
    QVERIFY2(out.contains(QStringLiteral("¡La cuenta nobody no puede escribir %1 de ellos!").arg(names.size() - 2)),
             run.out.constData());
    QVERIFY2(out.contains(QStringLiteral("¡La cuenta nobody no puede escribir en ") + server), run.out.constData());
    // The starting velmora.ini is that account's, for its options window.
    QCOMPARE(QFileInfo(server + QStringLiteral("/velmora.ini")).ownerId(), 65534u);
}

void TestInstall::helpInSpanish()
{
    const ProgramRun help = install({QStringLiteral("--help")});
    QCOMPARE(help.exit, 0);
    // The usage line is the first line of standard output.
    QVERIFY(help.out.startsWith("Uso: bash scripts/install.sh [opciones] CARPETA_DEL_SERVIDOR\n"));
    for (const char* option : {"--forzar", "--destino", "--usuario", "--sin-apt", "/usr/local/bin"})
        QVERIFY2(help.out.contains(option), option);
    // Lines broken where a line is full: each of a paragraph but its last
    // fills most of the width, and none runs past it.
    const QStringList paragraphs = QString::fromUtf8(help.out).split(QStringLiteral("\n\n"));
    for (const QString& paragraph : paragraphs) {
        const QStringList lines = paragraph.trimmed().split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QVERIFY2(lines[i].size() <= 79, qPrintable(lines[i]));
            // A line counts as prose when it is not indented, does not end in ':' and is followed
            // in the same paragraph by another unindented line; such a line must reach 60
            // characters, so a 45-character line followed by more text fails.
            const bool prose = !lines[i].startsWith(u' ') && !lines[i].endsWith(u':') && i + 1 < lines.size()
                               && !lines[i + 1].startsWith(u' ');
            QVERIFY2(!prose || lines[i].size() >= 60, qPrintable(lines[i]));
        }
    }
    const ProgramRun wrong = install({QStringLiteral("--no-existe")});
    // An unknown option is a usage error, exit status 2, reported on standard error.
    QCOMPARE(wrong.exit, 2);
    QVERIFY(wrong.err.startsWith("install.sh: no hay una opción --no-existe"));
}

// Runs the tests with a QCoreApplication, no window system needed.
QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
