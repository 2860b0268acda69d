// scripts/install.sh as an operator runs it, into server folders made from
// the demo folder in temporary folders (apt left out: --sin-apt); then the
// installed programs run from there.
#include "fixture.h"
#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <filesystem>
#include <unistd.h>

namespace {

const QString kSource = QStringLiteral(VELMORA_SOURCE);

QString demo(const QString& relative)
{
    return kSource + QStringLiteral("/demo/") + relative;
}

QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList demoCharacters()
{
    return QDir(demo(QStringLiteral("charfile"))).entryList({QStringLiteral("*.chr")}, QDir::Files, QDir::Name);
}

// The demo's settings, character and data folders in `folder`.
void copyDemo(const QString& folder)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder.toStdString());
    for (const char* name : {"velmora.ini", "charfile", "dat"})
        fs::copy(demo(QString::fromLatin1(name)).toStdString(), (folder + u'/' + QLatin1String(name)).toStdString(),
                 fs::copy_options::recursive);
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

ProgramRun install(const QStringList& arguments, const QStringList& runAs = {})
{
    const QStringList script{QStringLiteral("bash"), kSource + QStringLiteral("/scripts/install.sh"),
                             QStringLiteral("--sin-apt")};
    const QStringList line = runAs + script + arguments;
    return runProgram(line.front(), line.mid(1));
}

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
    void installsIntoServerFolder_data();
    void installsIntoServerFolder();
    void refusals_data();
    void refusals();
    void forcedWithoutCharacterFiles();
    void tellsOwnersAndWhoMayWrite();
    void helpInSpanish();
};

void TestInstall::initTestCase()
{
    // The programs of this build, never a build of their own.
    qputenv("VELMORA_BUILD", VELMORA_BUILD_DIR);
}

void TestInstall::installsIntoServerFolder_data()
{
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
    const QByteArray operatorSettings = bytes(settings) + "; del operador\r\n";
    if (hasSettings) {
        QFile f(settings);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(operatorSettings) == operatorSettings.size());
    } else {
        QVERIFY(QFile::remove(settings));
    }

    const ProgramRun run = install({server});
    QVERIFY2(run.exit == 0, run.err.constData());
    const QString found = QStringLiteral("Archivos de personaje (*.chr): %1").arg(demoCharacters().size());
    QVERIFY2(QString::fromUtf8(run.out).contains(found), run.out.constData());
    QCOMPARE(entries(server), (QStringList{"charfile", "dat", "velmora", "velmora-cli", "velmora.ini"}));
    for (const char* program : {"velmora", "velmora-cli"})
        QVERIFY(QFileInfo(server + u'/' + QLatin1String(program)).isExecutable());
    const QByteArray written = bytes(settings);
    if (hasSettings) {
        QCOMPARE(written, operatorSettings);
    } else {
        // Comments first, then the demo's settings; Windows-1252 with CR LF.
        QVERIFY(written.startsWith("; velmora.ini: la configuraci\xF3n de Velmora"));
        QVERIFY(written.endsWith(bytes(demo(QStringLiteral("velmora.ini")))));
        QCOMPARE(written.count("\n"), written.count("\r\n"));
        QVERIFY2(QString::fromUtf8(run.out).contains(QStringLiteral("Escrito: ") + settings), run.out.constData());
    }

    // The programs from where they were put: velmora-cli on the current
    // folder, the window on its own folder.
    const ProgramRun listed = runProgram(server + QStringLiteral("/velmora-cli"), {QStringLiteral("listar")}, server);
    QCOMPARE(listed.exit, 0);
    QStringList names = listed.lines();
    names.sort();
    QCOMPARE(names, demoCharacters());
    const QTemporaryDir elsewhere;
    QVERIFY(windowStartsOn(server + QStringLiteral("/velmora"), {}, elsewhere.path(), server + QStringLiteral("/charfile")));
}

void TestInstall::refusals_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing folder") << "missing" << "install.sh: no existe la carpeta ";
    QTest::newRow("no write permission") << "readonly" << "install.sh: no se puede escribir en la carpeta ";
    QTest::newRow("no character file") << "empty" << "install.sh: no hay archivos de personaje (*.chr) en ";
    QTest::newRow("velmora.ini there names another extension")
        << "otherext" << "install.sh: no hay archivos de personaje (*.pj) en ";
}

// Nothing is copied or written, and the exit status says so.
void TestInstall::refusals()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString server = dir.filePath(QStringLiteral("juego"));
    QStringList runAs;
    if (situation != QLatin1String("missing"))
        copyDemo(server);
    if (situation == QLatin1String("readonly")) {
        openToOthers(dir);
        runAs = kAsNobody;
    } else if (situation == QLatin1String("empty")) {
        QVERIFY(QDir(server + QStringLiteral("/charfile")).removeRecursively());
        QVERIFY(QDir(server).mkdir(QStringLiteral("charfile")));
    } else if (situation == QLatin1String("otherext")) {
        QByteArray settings = bytes(server + QStringLiteral("/velmora.ini"));
        settings.replace("CHRExt=chr", "CHRExt=pj");
        QFile f(server + QStringLiteral("/velmora.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(settings) == settings.size());
    }
    const QStringList before = entries(server);

    const ProgramRun run = install({server}, runAs);
    QCOMPARE(run.exit, 1);
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.startsWith(message) && err.endsWith(QStringLiteral("No se instaló nada.\n")), run.err.constData());
    QCOMPARE(entries(server), before);
}

void TestInstall::forcedWithoutCharacterFiles()
{
    const QTemporaryDir dir;
    const QString server = dir.filePath(QStringLiteral("juego"));
    QVERIFY(QDir().mkpath(server));
    const ProgramRun run = install({QStringLiteral("--forzar"), server});
    QVERIFY2(run.exit == 0, run.err.constData());
    QVERIFY2(run.out.contains("No existe la carpeta de personajes!"), run.out.constData());
    QCOMPARE(entries(server), (QStringList{"velmora", "velmora-cli", "velmora.ini"}));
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
    for (const QString& name : names.first(2))
        QVERIFY(::chown(QFile::encodeName(server + QStringLiteral("/charfile/") + name).constData(), 65534, 65534) == 0);
    QVERIFY(QFile::remove(server + QStringLiteral("/velmora.ini")));

    const ProgramRun run = install({QStringLiteral("--usuario"), QStringLiteral("nobody"), server});
    QVERIFY2(run.exit == 0, run.err.constData());
    const QString out = QString::fromUtf8(run.out);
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
    QVERIFY(help.out.startsWith("Uso: bash scripts/install.sh [opciones] CARPETA_DEL_SERVIDOR\n"));
    QVERIFY(help.out.contains("--forzar"));
    const ProgramRun wrong = install({QStringLiteral("--no-existe")});
    QCOMPARE(wrong.exit, 2);
    QVERIFY(wrong.err.startsWith("install.sh: no hay una opción --no-existe."));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
