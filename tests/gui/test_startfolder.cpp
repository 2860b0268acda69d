// The folder the window opens on: named on the command line, else the
// program's own; and the built program opening a fixture folder so.
#include "frmMain.h"
#include "namelists.h"
#include "programrun.h"
#include "serverfolder.h"
#include "startfolder.h"
#include "startwindow.h"

#include "window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QtTest>

// Each slot is one QtTest case; a slot with a _data partner runs once per row that the partner
// adds, and QFETCH reads that row's columns by name.
class TestStartFolder : public QObject {
    Q_OBJECT
private slots:
    void chosenFolder_data();
    void chosenFolder();
    void refusedLine_data();
    void refusedLine();
    void windowOpensChosenFolder();
    void programOpensFolderGiven_data();
    void programOpensFolderGiven();
    void startedWithoutAFolder_data();
    void startedWithoutAFolder();
    void windowStartedWithoutAFolder();
};

namespace {

// Every chooseStartFolder call here is given this as the program's folder, and the row with no
// arguments expects exactly this string back, so it is compared as a plain path.
const QString kProgramFolder = QStringLiteral("/opt/velmora");

// Runs `check` with `folder` as the current folder, then puts the old one back.
template <typename Check>
void inFolder(const QString& folder, Check check)
{
    // Saved before switching because the current folder belongs to the whole process, and later
    // cases would otherwise start inside a temporary folder that is deleted when its case ends.
    const QString before = QDir::currentPath();
    // QVERIFY returns from this helper on failure, so a failed switch skips check and leaves the
    // current folder unchanged.
    QVERIFY(QDir::setCurrent(folder));
    check();
    // Restored after check so each row's lookups see only the fixture's folder.
    QVERIFY(QDir::setCurrent(before));
}

}  // namespace

// "@" in the arguments and in the folder expected: the fixture folder, the
// current one while the arguments are read.
void TestStartFolder::chosenFolder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    // With no arguments the program's folder is returned as passed, with no check against the
    // disk.
    QTest::newRow("none: the program's folder") << QStringList{} << kProgramFolder;
    QTest::newRow("--carpeta DIR") << QStringList{"--carpeta", "@"} << "@";
    QTest::newRow("--carpeta=DIR") << QStringList{"--carpeta=@"} << "@";
    QTest::newRow("DIR alone") << QStringList{"@"} << "@";
    // Read from inside servidor: -juego, up one to servidor, up again to the parent, back into
    // servidor, so it resolves to the fixture folder without the trailing slash; a leading dash
    // after --carpeta is taken as the folder, not as an option.
    QTest::newRow("relative to the current folder") << QStringList{"--carpeta", "-juego/../../servidor/"} << "@";
    // After --, -juego is a name rather than an option and resolves against the current folder to
    // servidor/-juego, which chosenFolder creates beforehand.
    QTest::newRow("a name like an option, after --") << QStringList{"--", "-juego"} << "@/-juego";
}

void TestStartFolder::chosenFolder()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    // A fresh parent holds servidor so the ../../servidor row has a real parent to climb to and
    // come back from.
    const QTemporaryDir parent;
    const QString server = parent.filePath(QStringLiteral("servidor"));
    // mkpath makes servidor and its -juego subfolder in one call.
    QVERIFY(QDir().mkpath(server + QStringLiteral("/-juego")));
    // The placeholder becomes the same absolute path in the arguments here and in expected inside
    // the lambda, so relative rows still compare against an absolute folder.
    for (QString& word : arguments)
        word.replace(QLatin1Char('@'), server);
    inFolder(server, [&] {
        // Called with the server folder current, so relative arguments resolve against it.
        const StartFolder start = chooseStartFolder(arguments, kProgramFolder);
        QCOMPARE(start.error, QString());
        QCOMPARE(start.folder, expected.replace(QLatin1Char('@'), server));
    });
}

void TestStartFolder::refusedLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");   // the message; "@": the fixture folder
    // A path that is not there and a path to a file get the same message, so the target must exist
    // and be a folder.
    QTest::newRow("missing folder")
        << QStringList{"--carpeta", "@/no-esta"}
        << "No existe la carpeta @/no-esta.\nVelmora se abre con: velmora --carpeta CARPETA_DEL_SERVIDOR";
    QTest::newRow("a file, not a folder")
        << QStringList{"@/velmora.ini"}
        << "No existe la carpeta @/velmora.ini.\nVelmora se abre con: velmora --carpeta CARPETA_DEL_SERVIDOR";
    // --carpeta as the last word has no folder after it.
    QTest::newRow("no folder after --carpeta") << QStringList{"--carpeta"}
                                               << "Falta la carpeta después de --carpeta.";
    // The second folder named is the one reported as extra.
    QTest::newRow("two folders") << QStringList{"@", "--carpeta", "@"}
                                 << "Velmora abre una sola carpeta; sobra @.";
    // A misspelled option is refused rather than taken as a folder name.
    QTest::newRow("unknown option")
        << QStringList{"--carpta", "@"}
        << "No hay una opción --carpta. Velmora se abre con: velmora --carpeta CARPETA_DEL_SERVIDOR";
}

void TestStartFolder::refusedLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    Fixture fx;
    fx.standard();
    for (QString& word : arguments)
        word.replace(QLatin1Char('@'), fx.path());
    const StartFolder start = chooseStartFolder(arguments, kProgramFolder);
    // A refused line gives no folder, only the message.
    QCOMPARE(start.folder, QString());
    // The message shows the fixture path with native separators, so the placeholder is replaced
    // the same way.
    QCOMPARE(start.error, expected.replace(QLatin1Char('@'), QDir::toNativeSeparators(fx.path())));
}

// The folder chosen is the window's program folder: its velmora.ini, its
// character folder.
void TestStartFolder::windowOpensChosenFolder()
{
    Fixture fx;
    fx.standard({{"Aldara.chr", "[INIT]\r\nNivel=1\r\n"}, {"Brakus.chr", "[INIT]\r\nNivel=2\r\n"}});
    const StartFolder start = chooseStartFolder({QStringLiteral("--carpeta"), fx.path()}, kProgramFolder);
    QVERIFY(start.error.isEmpty());
    // The window is built on the chosen folder and Form_Load reads its settings and lists its
    // character files.
    frmMain w(start.folder);
    QVERIFY(w.Form_Load());
    QCOMPARE(rows(controls(w).lvwFiles), (QStringList{"Aldara.chr", "Brakus.chr"}));
    // Loading also leaves the process's current folder at the chosen one.
    QCOMPARE(QDir::currentPath(), fx.path());
}

// The built program, started from another folder.
void TestStartFolder::programOpensFolderGiven_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("--carpeta DIR") << QStringList{"--carpeta", "@"};
    QTest::newRow("DIR alone") << QStringList{"@"};
}

void TestStartFolder::programOpensFolderGiven()
{
    QFETCH(QStringList, arguments);
    Fixture fx;
    fx.standard({{"Aldara.chr", "[INIT]\r\nNivel=1\r\n"}});
    for (QString& word : arguments)
        word.replace(QLatin1Char('@'), fx.path());
    // Started from an unrelated temporary folder so the fixture cannot be reached through the
    // current folder.
    const QTemporaryDir elsewhere;
    QVERIFY(windowStartsOn(QStringLiteral(VELMORA_WINDOW), arguments, elsewhere.path(), fx.file("charfile")));
    // The fixture's character file is still present after the program has run on it.
    QVERIFY(fx.exists("charfile/Aldara.chr"));
}

// Folders by name: "program" (the program's folder), "server" (a server
// folder), "empty" (no velmora.ini), "gone" (not there), "" (none chosen).
void TestStartFolder::startedWithoutAFolder_data()
{
    QTest::addColumn<bool>("iniBesideProgram");
    QTest::addColumn<QString>("remembered");   // before the start
    QTest::addColumn<QStringList>("answers");  // of the folder chooser, in turn
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("rememberedAfter");
    QTest::addColumn<QStringList>("messages");  // "@": the folder without velmora.ini
    const QString notServer = QStringLiteral("En @ no hay un velmora.ini. Elegí la carpeta del servidor: la que tiene velmora.ini.");
    // With the settings file beside the program, the program folder opens without a prompt and
    // nothing is remembered.
    QTest::newRow("velmora.ini beside the program") << true << "" << QStringList() << "program" << "" << QStringList();
    QTest::newRow("first start: asked, and remembered")
        << false << "" << QStringList{"server"} << "server" << "server" << QStringList();
    QTest::newRow("the folder chosen last") << false << "server" << QStringList() << "server" << "server" << QStringList();
    // A remembered folder that is no longer there is not opened; the chooser is asked and its
    // answer replaces the memory.
    QTest::newRow("the folder chosen last is gone: asked again")
        << false << "gone" << QStringList{"server"} << "server" << "server" << QStringList();
    // A chosen folder without the settings file brings one message and another prompt, so two
    // answers are used.
    QTest::newRow("a folder without velmora.ini: told, and asked again")
        << false << "" << QStringList{"empty", "server"} << "server" << "server" << QStringList{notServer};
    // The empty answer maps to an empty path: nothing is opened and the memory stays empty.
    QTest::newRow("none chosen: nothing opened, nothing remembered")
        << false << "" << QStringList{""} << "" << "" << QStringList();
}

void TestStartFolder::startedWithoutAFolder()
{
    QFETCH(bool, iniBesideProgram);
    QFETCH(QString, remembered);
    QFETCH(QStringList, answers);
    QFETCH(QString, opened);
    QFETCH(QString, rememberedAfter);
    QFETCH(QStringList, messages);
    Fixture program;
    if (iniBesideProgram)
        program.standard();
    Fixture server;
    server.standard();
    const QTemporaryDir empty;
    // Row names map to real paths; gone lies inside the server fixture but is never created.
    const QMap<QString, QString> folders{{"program", program.path()}, {"server", server.path()},
                                         {"empty", empty.path()}, {"gone", server.path() + "/no-esta"}, {"", ""}};
    // Answers the chooser's prompts from answers in turn, through folders, and records where each
    // prompt started.
    ChooserAnswers chooser(answers, folders);
    MessageCatcher shown;
    // The remembered folder is written as one UTF-8 line into the file rememberedServerFolderFile
    // names, after creating that file's folder.
    if (!remembered.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(rememberedServerFolderFile()).path()));
        QFile file(rememberedServerFolderFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(folders.value(remembered).toUtf8() + "\n");
    }
    QCOMPARE(serverFolderToOpen(program.path()), folders.value(opened));
    // One prompt per answer: for example, the row without the settings file prompts twice.
    QCOMPARE(chooser.startedAt.size(), answers.size());
    QCOMPARE(rememberedServerFolder(), folders.value(rememberedAfter));
    // The placeholder is replaced with native separators to match the text as it was shown.
    for (QString& message : messages)
        message.replace("@", QDir::toNativeSeparators(empty.path()));
    QCOMPARE(shown.messages, messages);
}

// The window program started without a folder opens the one chosen.
void TestStartFolder::windowStartedWithoutAFolder()
{
    Fixture server;
    server.standard({{"Aldara.chr", "[INIT]\r\nNivel=1\r\n"}});
    const QTemporaryDir program;
    ChooserAnswers chooser({"server"}, {{"server", server.path()}});
    int exitCode = -1;
    // No arguments and a program folder without the settings file, so startWindow must ask the
    // chooser.
    const std::unique_ptr<frmMain> w = startWindow({}, program.path(), exitCode);
    QVERIFY(w);
    QCOMPARE(w->shared().appFolder(), server.path());
    QCOMPARE(rows(controls(*w).lvwFiles), QStringList{"Aldara.chr"});
    // The single prompt starts at the home folder.
    QCOMPARE(chooser.startedAt, QStringList{QDir::homePath()});
}

QTEST_MAIN(TestStartFolder)
#include "test_startfolder.moc"
