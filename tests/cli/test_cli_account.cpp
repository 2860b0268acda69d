// Started as root on a server folder the game's account controls,
// velmora-cli acts with that account's rights, and refuses where it cannot.
#include "clirun.h"
#include "fixture.h"
#include "gameaccount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray character(const QByteArray& level)
{
    return crlf({"[INIT]", "Desc=x", "", "[STATS]", "ELV=" + level});
}

// The settings with Cuenta= in [VELMORA_INIT].
QByteArray settingsNaming(const QByteArray& account)
{
    return standardSettings().replace("[VELMORA_INIT]\r\n", "[VELMORA_INIT]\r\nCuenta=" + account + "\r\n");
}

// The game may pass through the fixture's folder to its own below it.
bool letOthersThrough(const Fixture& f)
{
    return QFile::setPermissions(f.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
}

// A root-only folder holding keys.chr, the file no run may reach.
bool plantRootOnly(const Fixture& f)
{
    f.write("rootonly/keys.chr", character("1"));
    return QFile::setPermissions(f.file("rootonly"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString runFolderOf(const Fixture& f)
{
    const QStringList runs = QDir(f.file("respaldo")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return runs.size() == 1 ? f.file("respaldo/" + runs.first()) : QString();
}

}  // namespace

class TestCliAccount : public QObject {
    Q_OBJECT
private slots:
    void actsAsTheFolderOwner();
    void ignoresCuentaTheGameMayChange();
    void refusesAnUnknownAccount_data();
    void refusesAnUnknownAccount();
    void gameSettingsReachNoRootFolder();
    void gameControlsAFolderOnTheWay_data();
    void gameControlsAFolderOnTheWay();
    void folderNotThereInAFolderOthersMayWrite();
    void notRootChangesNothing();
};

// A deletion as root on the game's folder: its run folder is the game's.
void TestCliAccount::actsAsTheFolderOwner()
{
    GameAccount game;
    if (!game.made())
        QSKIP("needs root to make a second account");
    Fixture f;
    f.standard({{"a.chr", character("1")}, {"b.chr", character("9")}});
    QVERIFY(game.own(f.path()));
    const CliRun run = runCli({"eliminar", "STATS", "ELV", "<2", "--carpeta", f.path()});
    QCOMPARE(run.exit, 0);
    QVERIFY2(run.err.contains("se obra como la cuenta «" + game.name().toUtf8() + "» (dueña de "), run.err.constData());
    const QString kept = runFolderOf(f);
    QVERIFY(!kept.isEmpty());
    QCOMPARE(QFileInfo(kept).ownerId(), game.uid());
    QCOMPARE(QFileInfo(kept + "/run.txt").ownerId(), game.uid());
    QVERIFY(!f.exists("charfile/a.chr") && f.exists("charfile/b.chr"));
}

// Cuenta= in a velmora.ini the game may write names root: not obeyed, said,
// and the run acts as the file's owner.
void TestCliAccount::ignoresCuentaTheGameMayChange()
{
    GameAccount game;
    if (!game.made())
        QSKIP("needs root to make a second account");
    Fixture f;
    QVERIFY(letOthersThrough(f));
    f.standard({{"a.chr", character("1")}});
    f.write("velmora.ini", settingsNaming("root"));
    QVERIFY(game.own(f.file("velmora.ini")));
    const CliRun run = runCli({"eliminar", "STATS", "ELV", "<2", "--todos", "--carpeta", f.path()});
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.contains("no se obedece Cuenta=root: otra cuenta puede cambiar " + f.file("velmora.ini")), run.err.constData());
    QVERIFY2(err.contains("se obra como la cuenta «" + game.name() + "» (dueña de " + f.file("velmora.ini") + ")"),
             run.err.constData());
    // The game may not write the root folder it acts in: nothing is deleted.
    QVERIFY(run.exit != 0);
    QVERIFY(f.exists("charfile/a.chr"));
}

void TestCliAccount::refusesAnUnknownAccount_data()
{
    QTest::addColumn<bool>("inSettings");
    QTest::addColumn<QString>("named");
    QTest::newRow("--cuenta") << false << "--cuenta";
    QTest::newRow("Cuenta= of a root-only velmora.ini") << true << "Cuenta= en velmora.ini";
}

void TestCliAccount::refusesAnUnknownAccount()
{
    QFETCH(bool, inSettings);
    QFETCH(QString, named);
    if (::geteuid() != 0)
        QSKIP("only root acts as another account");
    Fixture f;
    f.standard({{"a.chr", character("1")}});
    QStringList line{"listar", "--carpeta", f.path()};
    if (inSettings)
        f.write("velmora.ini", settingsNaming("nadie-aqui"));
    else
        line << "--cuenta" << "nadie-aqui";
    const CliRun run = runCli(line);
    QCOMPARE(run.exit, 2);
    QVERIFY2(run.err.contains(("no existe la cuenta «nadie-aqui» que nombra " + named).toUtf8()), run.err.constData());
    QVERIFY(run.out.isEmpty());
}

// A velmora.ini of the game's pointing at a root-only folder beside its
// own: root's deletion acts as the game, which cannot reach it.
void TestCliAccount::gameSettingsReachNoRootFolder()
{
    GameAccount game;
    if (!game.made())
        QSKIP("needs root to make a second account");
    Fixture f;
    QVERIFY(letOthersThrough(f));
    QVERIFY(plantRootOnly(f));
    f.write("srv/velmora.ini", standardSettings().replace("CHRPath=\\charfile\\", "CHRPath=\\..\\rootonly\\"));
    QVERIFY(QDir(f.path()).mkpath("srv/charfile"));
    QVERIFY(game.own(f.file("srv")));
    const CliRun run = runCli({"eliminar", "STATS", "ELV", "<2", "--todos", "--carpeta", f.file("srv")});
    QVERIFY2(run.err.contains("se obra como la cuenta «" + game.name().toUtf8() + "»"), run.err.constData());
    QVERIFY(run.exit != 0);
    QCOMPARE(f.read("rootonly/keys.chr"), character("1"));
    QVERIFY(!f.exists("srv/respaldo"));
}

// Root's own velmora.ini and server folder, but a folder on the way that the
// game account controls: a link it put there, a folder above the server's
// it may rename, or the data folder. Root then acts as the game account, so
// a link into a root-only folder reaches nothing.
void TestCliAccount::gameControlsAFolderOnTheWay_data()
{
    QTest::addColumn<QString>("settings");   // CHRPath= and DATPath= of root's velmora.ini
    QTest::addColumn<QString>("gameOwns");   // under the fixture
    QTest::addColumn<QString>("link");       // made by the game, to the root-only folder
    QTest::addColumn<QString>("rootLink");   // made by root, to the game's folder
    QTest::newRow("a link below a game's folder")
        << "CHRPath=\\juego\\charfile\\" << "srv/juego" << "srv/juego/charfile" << "";
    QTest::newRow("the folder above the server's") << "CHRPath=\\charfile\\" << "up" << "" << "";
    QTest::newRow("the data folder") << "CHRPath=\\charfile\\" << "srv/dat" << "" << "";
    QTest::newRow("root's link through a game's folder")
        << "CHRPath=\\chars\\" << "home" << "home/chars" << "srv/chars";
    QTest::newRow("a folder not there yet in a game's folder")
        << "CHRPath=\\..\\home\\chars\\" << "home" << "" << "";
    QTest::newRow("\"..\" after root's link to a game's folder")
        << "CHRPath=\\L\\..\\chr\\" << "home" << "" << "srv/L";
}

void TestCliAccount::gameControlsAFolderOnTheWay()
{
    QFETCH(QString, settings);
    QFETCH(QString, gameOwns);
    QFETCH(QString, link);
    QFETCH(QString, rootLink);
    GameAccount game;
    if (!game.made())
        QSKIP("needs root to make a second account");
    Fixture f;
    QVERIFY(letOthersThrough(f));
    QVERIFY(plantRootOnly(f));
    const QString server = gameOwns == "up" ? "up/srv" : "srv";
    f.write(server + "/velmora.ini", standardSettings().replace("CHRPath=\\charfile\\", settings.toUtf8()));
    f.write(server + "/charfile/a.chr", character("1"));
    QVERIFY(QDir(f.path()).mkpath(server + "/dat") && QDir(f.path()).mkpath(gameOwns));
    QVERIFY(QFile::setPermissions(f.file(gameOwns), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       | QFile::ReadOther | QFile::ExeOther));
    QVERIFY(::chown(QFile::encodeName(f.file(gameOwns)).constData(), uid_t(game.uid()), gid_t(-1)) == 0);
    if (!link.isEmpty())
        QVERIFY(QFile::link(f.file("rootonly"), f.file(link)));
    if (!rootLink.isEmpty())
        QVERIFY(QFile::link(f.file(link.isEmpty() ? gameOwns : link), f.file(rootLink)));
    const CliRun run = runCli({"eliminar-nombre", "keys", "--todos", "--carpeta", f.file(server)});
    QVERIFY2(run.err.contains("se obra como la cuenta «" + game.name().toUtf8() + "»"), run.err.constData());
    QCOMPARE(f.read("rootonly/keys.chr"), character("1"));
}

// The character folder is not there yet, in a sticky folder of root's that
// the game's group may write: the game could make it, as a link, after the
// check. Root refuses.
void TestCliAccount::folderNotThereInAFolderOthersMayWrite()
{
    GameAccount game;
    if (!game.made())
        QSKIP("needs root to make a second account");
    Fixture f;
    QVERIFY(letOthersThrough(f));
    f.write("srv/velmora.ini", standardSettings().replace("CHRPath=\\charfile\\", "CHRPath=\\pub\\charfile\\"));
    QVERIFY(QDir(f.path()).mkpath("srv/pub"));
    const QByteArray pub = QFile::encodeName(f.file("srv/pub"));
    const struct passwd* entry = ::getpwuid(uid_t(game.uid()));
    QVERIFY(entry && ::chown(pub.constData(), 0, entry->pw_gid) == 0 && ::chmod(pub.constData(), 01775) == 0);
    const CliRun run = runCli({"listar", "--carpeta", f.file("srv")});
    QCOMPARE(run.exit, 2);
    QVERIFY2(run.err.contains(QFile::encodeName(f.file("srv/pub/charfile"))), run.err.constData());
}

// Not root: --cuenta changes nothing, and the game lists its own folder.
void TestCliAccount::notRootChangesNothing()
{
    GameAccount game;
    if (!game.made() || QStandardPaths::findExecutable("runuser").isEmpty())
        QSKIP("needs root to make a second account, and runuser");
    Fixture f;
    QVERIFY(letOthersThrough(f));
    f.write("srv/velmora.ini", standardSettings());
    f.write("srv/charfile/a.chr", character("1"));
    QVERIFY(game.own(f.file("srv")));
    const CliRun run = runCli({"-u", game.name(), "--", QStringLiteral(VELMORA_CLI), "listar", "--cuenta", "nadie-aqui",
                               "--carpeta", f.file("srv")},
                              QString(), QStandardPaths::findExecutable("runuser"));
    QCOMPARE(run.exit, 0);
    QCOMPARE(run.lines(), QStringList{"a.chr"});
    QVERIFY2(run.err.isEmpty(), run.err.constData());
}

QTEST_GUILESS_MAIN(TestCliAccount)
#include "test_cli_account.moc"
