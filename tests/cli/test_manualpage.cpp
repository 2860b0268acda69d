// velmora-cli's manual page, as the build writes it, against what the
// program itself says with --help and --version.
#include "clirun.h"
#include "fixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {

// A line of the page as a reader sees it: escapes turned back into the
// characters they stand for.
QString unescaped(const QString& line)
{
    QString text = line;
    text.replace(QRegularExpression("^\\\\&"), QString());
    static const QRegularExpression character("\\\\\\[u([0-9A-F]{4,6})\\]");
    for (QRegularExpressionMatch m = character.match(text); m.hasMatch(); m = character.match(text)) {
        const char32_t code = m.captured(1).toUInt(nullptr, 16);
        text.replace(m.capturedStart(), m.capturedLength(), QString::fromUcs4(&code, 1));
    }
    return text.replace("\\-", "-").replace("\\e", "\\");
}

struct Page {
    QString version;                 // as its title line tells it
    QString description;             // the block of the program's help
    QMap<QString, QString> commands; // each command's block
    QStringList order;               // the commands, in the page's order
};

Page readPage()
{
    QFile file(VELMORA_CLI_PAGE);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no manual page at %s", VELMORA_CLI_PAGE);
    Page page;
    QString* into = nullptr;
    bool inBlock = false;
    for (const QString& line : QString::fromLatin1(file.readAll()).split('\n')) {
        if (line.startsWith(".TH "))
            page.version = QRegularExpression("\"Velmora ([^\"]*)\"").match(line).captured(1);
        else if (line.startsWith(".SH DESCRIPCI"))
            into = &page.description;
        else if (line.startsWith(".SS ")) {
            page.order.append(unescaped(line.mid(4)));
            into = &page.commands[page.order.last()];
        } else if (line == ".nf")
            inBlock = true;
        else if (line == ".fi")
            inBlock = false;
        else if (inBlock && into)
            *into += unescaped(line) + '\n';
    }
    return page;
}

}  // namespace

class TestManualPage : public QObject {
    Q_OBJECT
private slots:
    void pageSaysWhatTheHelpSays_data();
    void pageSaysWhatTheHelpSays();
    void pageNamesEveryCommand();
    void versionIsThePackages();
    void pageReadsWithoutWarnings();
};

void TestManualPage::pageSaysWhatTheHelpSays_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("command");
    QTest::newRow("the program") << QStringList{"--help"} << QString();
    for (const char* command : {"listar", "ver", "leer", "buscar", "buscar-nombre", "respaldos", "cambiar", "eliminar",
                                "eliminar-nombre", "escribir", "restaurar"})
        QTest::newRow(command) << QStringList{command, "--help"} << QString(command);
}

// The program's help is the page's description; a command's help is its
// block, then the options of every command, which the description tells.
void TestManualPage::pageSaysWhatTheHelpSays()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, command);
    const Fixture empty;
    const CliRun run = runCli(arguments, empty.path());
    QCOMPARE(run.exit, 0);
    const QString help = QString::fromUtf8(run.out);
    const Page page = readPage();
    if (command.isEmpty()) {
        QCOMPARE(page.description, help);
        return;
    }
    const QString block = page.commands.value(command);
    QVERIFY2(block.startsWith("Uso: velmora-cli " + command), qPrintable(block));
    QVERIFY2(help.startsWith(block), qPrintable(block + "\n----\n" + help));
    QVERIFY(page.description.contains(help.mid(block.size() + 1)));
}

// The commands the program knows, as it names them to a wrong one.
void TestManualPage::pageNamesEveryCommand()
{
    const Fixture empty;
    const CliRun run = runCli({"nada"}, empty.path());
    QCOMPARE(run.exit, 2);
    const QString known =
        QRegularExpression("Los comandos son: ([^.]*)\\.").match(QString::fromUtf8(run.err)).captured(1);
    QCOMPARE(readPage().order, known.split(", "));
}

void TestManualPage::versionIsThePackages()
{
    const Fixture empty;
    for (const QStringList& arguments : {QStringList{"--version"}, QStringList{"listar", "--version"}}) {
        const CliRun run = runCli(arguments, empty.path());
        QCOMPARE(run.exit, 0);
        QVERIFY(run.err.isEmpty());
        QCOMPARE(run.out, QByteArray("velmora-cli " VELMORA_VERSION "\n"));
    }
    QCOMPARE(readPage().version, VELMORA_VERSION);
}

// As Debian's checks read it: man says nothing about it.
void TestManualPage::pageReadsWithoutWarnings()
{
    if (QStandardPaths::findExecutable("man").isEmpty())
        QSKIP("man is not installed");
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("MANWIDTH", "80");
    const ProgramRun shown = runProgram("man", {"--warnings", "-E", "UTF-8", "-l", VELMORA_CLI_PAGE});
    QCOMPARE(shown.exit, 0);
    QCOMPARE(QString::fromUtf8(shown.err), QString());
    QVERIFY(QString::fromUtf8(shown.out).contains("eliminar-nombre [--prueba] [--todos] TEXTO"));
}

QTEST_GUILESS_MAIN(TestManualPage)
#include "test_manualpage.moc"
