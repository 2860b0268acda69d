// velmora-cli's commands that change and delete files, run as a process on
// fixture folders: what they write and say, their run folders, a trial that
// touches nothing, the lines they refuse, and Ctrl-C in the middle of a run.
#include "clirun.h"
#include "fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray character(const QByteArray& gold)
{
    return crlf({"[INIT]", "Desc=x", "", "[STATS]", "ELV=3", "GLD=" + gold});
}

// a and c are poor; b and d hold more than 1000 gold.
void writeFour(const Fixture& f)
{
    f.standard({{"a.chr", character("10")}, {"b.chr", character("5000")}, {"c.chr", character("20")},
                {"d.chr", character("9000")}});
}

QStringList with(QStringList arguments, const Fixture& f)
{
    return arguments << QStringLiteral("--carpeta") << f.path();
}

// Every entry under a folder, hidden ones too, with its bytes and times to
// the nanosecond: two equal snapshots mean nothing was touched.
std::map<QString, QByteArray> snapshot(const QString& folder)
{
    std::map<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        QByteArray seen = QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(st.st_mtim.tv_nsec))
            + ' ' + QByteArray::number(qint64(st.st_mode));
        QFile file(path);
        if (it.fileInfo().isFile() && file.open(QIODevice::ReadOnly))
            seen += ' ' + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        entries[path.mid(folder.size())] = seen;
    }
    return entries;
}

// The one run folder under respaldo/.
QString runFolder(const Fixture& f)
{
    const QStringList runs = QDir(f.file("respaldo")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return runs.size() == 1 ? f.file("respaldo/" + runs.first()) : QString();
}

QByteArray readAt(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

constexpr int kManyFiles = 3000;

QString manyName(int i)
{
    return QStringLiteral("p%1.chr").arg(i, 5, 10, QLatin1Char('0'));
}

// A change run over kManyFiles files of 5000 gold, capped at 7, started;
// false when it ended before its first names came out.
bool startManyChanges(const Fixture& f, QProcess& process)
{
    f.standard();
    for (int i = 0; i < kManyFiles; ++i)
        f.write("charfile/" + manyName(i), character("5000"));
    process.start(QStringLiteral(VELMORA_CLI), with({"cambiar", "STATS", "GLD", ">1000", "7"}, f));
    if (!process.waitForStarted(30000))
        return false;
    // Standard output is a pipe: the first names come once its buffer fills.
    while (process.bytesAvailable() == 0 && process.state() == QProcess::Running)
        process.waitForReadyRead(100);
    return process.state() == QProcess::Running;
}

// Every file in `folder` holds its old bytes or its new ones, whole, and
// the changed ones are those the run named; how many, or -1.
int changedAsTold(const Fixture& f, const QString& folder, const QStringList& told)
{
    int changed = 0;
    for (int i = 0; i < kManyFiles; ++i) {
        const QByteArray now = f.read(folder + '/' + manyName(i));
        if ((now != character("5000") && now != character("7")) || (now == character("7")) != told.contains(manyName(i)))
            return -1;
        changed += now == character("7");
    }
    return changed;
}

}  // namespace

class TestCliRuns : public QObject {
    Q_OBJECT
private slots:
    void changesAndDeletes_data();
    void changesAndDeletes();
    void tellsEachFileAsJson();
    void trialTouchesNothing_data();
    void trialTouchesNothing();
    void refusesBadInput_data();
    void refusesBadInput();
    void deletesEveryFileOnlyWhenTold_data();
    void deletesEveryFileOnlyWhenTold();
    void failsOnAFileItCannotChange();
    void stopsOnInterrupt();
    void stopsWhenItsReaderGoes_data();
    void stopsWhenItsReaderGoes();
    void pipeForTheRecordHoldsNothing();
    void saysTheFolderIsGone();
    void helps_data();
    void helps();
};

void TestCliRuns::changesAndDeletes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("summary");
    QTest::newRow("change") << QStringList{"cambiar", "STATS", "GLD", ">1000", "7"} << 0
                            << QStringList{"b.chr", "d.chr"} << "se cambiaron 2 de 4 archivos";
    QTest::newRow("delete") << QStringList{"eliminar", "STATS", "GLD", ">1000"} << 0 << QStringList{"b.chr", "d.chr"}
                            << "se eliminaron 2 de 4 archivos";
    QTest::newRow("delete by name") << QStringList{"eliminar-nombre", "B"} << 0 << QStringList{"b.chr"}
                                    << "se eliminaron 1 de 4 archivos";
    QTest::newRow("nothing matched") << QStringList{"cambiar", "STATS", "GLD", ">99999", "7"} << 1 << QStringList{}
                                     << "se cambiaron 0 de 4 archivos";
    QTest::newRow("no name matched") << QStringList{"eliminar-nombre", "zz"} << 1 << QStringList{}
                                     << "se eliminaron 0 de 4 archivos";
    QTest::newRow("change, names in any case") << QStringList{"cambiar", "stats", "Gld", ">1000", "7"} << 0
                                               << QStringList{"b.chr", "d.chr"} << "se cambiaron 2 de 4 archivos";
    QTest::newRow("delete, names in any case") << QStringList{"eliminar", "Stats", "gld", ">1000"} << 0
                                               << QStringList{"b.chr", "d.chr"} << "se eliminaron 2 de 4 archivos";
    QTest::newRow("delete every file, told") << QStringList{"eliminar", "STATS", "GLD", ">0", "--todos"} << 0
                                             << QStringList{"a.chr", "b.chr", "c.chr", "d.chr"}
                                             << "se eliminaron 4 de 4 archivos";
    QTest::newRow("delete every name, told") << QStringList{"eliminar-nombre", "--todos", ".chr"} << 0
                                             << QStringList{"a.chr", "b.chr", "c.chr", "d.chr"}
                                             << "se eliminaron 4 de 4 archivos";
}

void TestCliRuns::changesAndDeletes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exit);
    QFETCH(QStringList, lines);
    QFETCH(QString, summary);
    Fixture f;
    writeFour(f);
    const QMap<QString, QByteArray> before{{"a.chr", character("10")}, {"b.chr", character("5000")},
                                           {"c.chr", character("20")}, {"d.chr", character("9000")}};
    const CliRun run = runCli(with(arguments, f));
    QCOMPARE(run.exit, exit);
    QCOMPARE(run.lines(), lines);
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.contains(summary), run.err.constData());
    QVERIFY2(!err.contains('\r'), "a progress line off a terminal");
    if (lines.isEmpty()) {   // a run that kept nothing leaves no folder
        QVERIFY(!QDir(f.file("respaldo")).exists() || runFolder(f).isEmpty());
        QVERIFY(!err.contains("Respaldo de la corrida"));
        return;
    }
    const QString kept = runFolder(f);
    QVERIFY(!kept.isEmpty());
    QVERIFY2(err.contains("Respaldo de la corrida: " + kept), run.err.constData());
    const bool change = arguments.first() == "cambiar";
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QString name = it.key();
        const QString path = f.file("charfile/" + name);
        if (!lines.contains(name)) {
            QCOMPARE(readAt(path), it.value());
            continue;
        }
        // The run folder holds the old bytes; the file its new ones, or none.
        QCOMPARE(readAt(kept + "/" + name), it.value());
        if (change)
            QCOMPARE(readAt(path), character("7"));
        else
            QVERIFY(!QFileInfo::exists(path));
    }
    const QString record = QString::fromUtf8(readAt(kept + "/run.txt"));
    QVERIFY(record.contains("Comando: velmora-cli " + arguments.first()));
    QVERIFY(record.endsWith("Resultado: terminada\r\n"));
}

void TestCliRuns::tellsEachFileAsJson()
{
    Fixture f;
    writeFour(f);
    f.write("charfile/d.chr", character("7000"));
    const CliRun changed = runCli(with({"cambiar", "STATS", "GLD", ">6000", "5000", "--json"}, f));
    QCOMPARE(changed.exit, 0);
    const QList<QJsonObject> files = changed.objects();
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.at(0).value("archivo").toString(), QStringLiteral("d.chr"));
    QCOMPARE(files.at(0).value("seccion").toString(), QStringLiteral("STATS"));
    QCOMPARE(files.at(0).value("clave").toString(), QStringLiteral("GLD"));
    QCOMPARE(files.at(0).value("valor").toString(), QStringLiteral("5000"));
    QCOMPARE(files.at(0).value("accion").toString(), QStringLiteral("cambiado"));

    // b and d (changed above) already hold what is written: nothing
    // written, said so, and not counted as changed.
    const CliRun already = runCli(with({"cambiar", "STATS", "GLD", ">1000", "5000", "--json"}, f));
    QCOMPARE(already.exit, 0);
    QCOMPARE(already.objects().size(), 2);
    QCOMPARE(already.objects().at(0).value("accion").toString(), QStringLiteral("ya tenía el valor"));
    QVERIFY2(QString::fromUtf8(already.err).contains("se cambiaron 0 de 4 archivos"), already.err.constData());

    const CliRun deleted = runCli(with({"eliminar-nombre", "a.", "--json"}, f));
    QCOMPARE(deleted.exit, 0);
    QCOMPARE(deleted.objects().size(), 1);
    QCOMPARE(deleted.objects().at(0).value("accion").toString(), QStringLiteral("eliminado"));
    QVERIFY(!deleted.objects().at(0).contains("clave"));
}

void TestCliRuns::trialTouchesNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("action");
    QTest::newRow("change") << QStringList{"cambiar", "STATS", "GLD", ">1000", "7"} << QStringList{"b.chr", "d.chr"}
                            << "se cambiaría";
    QTest::newRow("delete") << QStringList{"eliminar", "STATS", "GLD", "<100"} << QStringList{"a.chr", "c.chr"}
                            << "se eliminaría";
    QTest::newRow("delete by name") << QStringList{"eliminar-nombre", ".CHR"} << QStringList{"a.chr", "b.chr", "c.chr", "d.chr"}
                                    << "se eliminaría";
}

void TestCliRuns::trialTouchesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);
    QFETCH(QString, action);
    Fixture f;
    writeFour(f);
    const auto before = snapshot(f.path());
    const CliRun run = runCli(with(arguments + QStringList{"--prueba"}, f));
    QCOMPARE(run.exit, 0);
    QCOMPARE(run.lines(), lines);
    QVERIFY2(QString::fromUtf8(run.err).contains("no se tocó nada"), run.err.constData());
    QVERIFY(snapshot(f.path()) == before);
    QVERIFY(!QFileInfo::exists(f.file("respaldo")));

    const CliRun json = runCli(with(arguments + QStringList{"--prueba", "--json"}, f));
    QCOMPARE(json.objects().first().value("accion").toString(), action);
    QVERIFY(snapshot(f.path()) == before);
}

void TestCliRuns::refusesBadInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty condition") << QStringList{"cambiar", "STATS", "GLD", "", "7"} << "la condición está vacía";
    QTest::newRow("empty condition, delete") << QStringList{"eliminar", "STATS", "GLD", ""} << "la condición está vacía";
    QTest::newRow("bang alone") << QStringList{"eliminar", "STATS", "GLD", "!"} << "'!=0'";
    QTest::newRow("greater alone") << QStringList{"cambiar", "STATS", "GLD", ">", "7"} << "le falta el número";
    QTest::newRow("less and blanks") << QStringList{"eliminar", "STATS", "GLD", "< "} << "le falta el número";
    QTest::newRow("equal alone") << QStringList{"cambiar", "STATS", "GLD", "=", "7"} << "le falta el número";
    QTest::newRow("not equal alone") << QStringList{"eliminar", "STATS", "GLD", "!="} << "le falta el número";
    QTest::newRow(">= once read as > 0") << QStringList{"eliminar", "STATS", "GLD", ">=x5"}
                                         << "«>=x5» no se lee entera: se tomaría como «>= 0»";
    QTest::newRow("thousands with dots") << QStringList{"cambiar", "STATS", "GLD", ">1.000.000", "7"}
                                         << "«>1.000.000» no se lee entera: se tomaría como «> 1»";
    QTest::newRow("double equal") << QStringList{"eliminar", "STATS", "GLD", "==10"} << "se tomaría como «= 0»";
    QTest::newRow("line break") << QStringList{"cambiar", "STATS", "GLD", ">1", "7\nGLD=9"} << "saltos de línea";
    QTest::newRow("carriage return") << QStringList{"cambiar", "STATS", "GLD", ">1", "7\r"} << "saltos de línea";
    QTest::newRow("no Windows-1252 form") << QStringList{"cambiar", "STATS", "GLD", ">1", "Ωmega"} << "Windows-1252";
    QTest::newRow("every key") << QStringList{"cambiar", "--todas", "STATS", "GLD", ">1", "7"}
                               << "cambiar va sobre una sola clave";
    QTest::newRow("every key, delete") << QStringList{"eliminar", "STATS", "GLD", ">1", "--todas"}
                                       << "eliminar va sobre una sola clave";
    QTest::newRow("[TODO] as a key") << QStringList{"eliminar", "STATS", "[TODO]", ">1"} << "usá --todas";
    QTest::newRow("unlisted key") << QStringList{"cambiar", "STATS", "BANCO", ">1", "7"} << "la clave «BANCO»";
    QTest::newRow("unknown option") << QStringList{"cambiar", "STATS", "GLD", ">1", "7", "--rapido"}
                                    << "no hay una opción «--rapido»";
    QTest::newRow("option of another command") << QStringList{"eliminar-nombre", "a", "--valores"}
                                               << "no es del comando eliminar-nombre";
    QTest::newRow("missing value") << QStringList{"cambiar", "STATS", "GLD", ">1"} << "falta el argumento VALOR";
    QTest::newRow("missing text") << QStringList{"eliminar-nombre"} << "falta el argumento TEXTO";
    QTest::newRow("empty name text") << QStringList{"eliminar-nombre", ""} << "el texto está vacío";
}

void TestCliRuns::refusesBadInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    Fixture f;
    writeFour(f);
    const auto before = snapshot(f.path());
    const CliRun run = runCli(QStringList{"--carpeta", f.path()} + arguments);
    QCOMPARE(run.exit, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    QVERIFY(snapshot(f.path()) == before);
}

// A deletion that would take every listed file is refused unless --todos
// is given, before anything is touched, saying how many files that is; a
// trial lists them and says so.
void TestCliRuns::deletesEveryFileOnlyWhenTold_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QStringList>("lines");
    const QStringList all{"a.chr", "b.chr", "c.chr", "d.chr"};
    QTest::newRow("by value") << QStringList{"eliminar", "STATS", "GLD", ">0"} << 2 << QStringList{};
    QTest::newRow("by value, every key holds") << QStringList{"eliminar", "STATS", "ELV", "=3"} << 2 << QStringList{};
    QTest::newRow("by name") << QStringList{"eliminar-nombre", "c"} << 2 << QStringList{};
    QTest::newRow("by name, trial") << QStringList{"eliminar-nombre", "--prueba", "c"} << 0 << all;
    QTest::newRow("by value, trial") << QStringList{"eliminar", "--prueba", "STATS", "GLD", ">0"} << 0 << all;
}

void TestCliRuns::deletesEveryFileOnlyWhenTold()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exit);
    QFETCH(QStringList, lines);
    Fixture f;
    writeFour(f);
    const auto before = snapshot(f.path());
    const CliRun run = runCli(with(arguments, f));
    QCOMPARE(run.exit, exit);
    QCOMPARE(run.lines(), lines);
    QVERIFY2(QString::fromUtf8(run.err).contains(
                 "eliminaría los 4 archivos de la carpeta de personajes, todos los que hay: sin --todos no elimina nada"),
             run.err.constData());
    QVERIFY(snapshot(f.path()) == before);
    QVERIFY(!QFileInfo::exists(f.file("respaldo")));
}

// A file that cannot be changed ends the run: named with why, never on
// standard output, and the run folder says the run failed.
void TestCliRuns::failsOnAFileItCannotChange()
{
    Fixture f;
    writeFour(f);
    QVERIFY(f.makeReadOnly("charfile/d.chr"));
    const CliRun run = runCli(with({"cambiar", "STATS", "GLD", ">1000", "7"}, f));
    QCOMPARE(run.exit, 2);
    QCOMPARE(run.lines(), QStringList{"b.chr"});
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.contains("d.chr: es de solo lectura."), run.err.constData());
    QVERIFY2(err.contains("Se detuvo en un error"), run.err.constData());
    QCOMPARE(f.read("charfile/d.chr"), character("9000"));
    QVERIFY(QString::fromUtf8(readAt(runFolder(f) + "/run.txt")).endsWith("Resultado: falló\r\n"));
}

// SIGINT ends a change run after the file it is on: every file holds its
// old bytes or its new ones, whole, and run.txt says the run was stopped.
void TestCliRuns::stopsOnInterrupt()
{
    Fixture f;
    QProcess process;
    QVERIFY2(startManyChanges(f, process), "the run ended before it could be interrupted");
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 3);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    const QStringList changed = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QVERIFY2(err.contains(QStringLiteral("Detenida a pedido después de %1 de %2 archivos").arg(changed.size()).arg(kManyFiles)),
             qPrintable(err));
    QVERIFY(changed.size() < kManyFiles);
    QCOMPARE(changedAsTold(f, "charfile", changed), int(changed.size()));
    QVERIFY(QString::fromUtf8(readAt(runFolder(f) + "/run.txt")).endsWith("Resultado: detenida\r\n"));
}

// Standard output a pipe nobody reads any more (`| head -1` closes it after
// a line): a run ends once the batch whose lines found it closed is done, as
// on Ctrl-C, and any command exits with 3, never dying by SIGPIPE.
void TestCliRuns::stopsWhenItsReaderGoes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("a change run") << QStringList{"cambiar", "STATS", "GLD", ">1000", "7"}
                                  << "se cambiaron 2 de 4 archivos. Detenida después de 4 de 4 archivos: quien leía la salida la cerró";
    QTest::newRow("a listing") << QStringList{"listar"} << QString();
}

void TestCliRuns::stopsWhenItsReaderGoes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    Fixture f;
    writeFour(f);
    int pipe[2];
    QVERIFY(::pipe(pipe) == 0);
    ::close(pipe[0]);
    QProcess process;
    process.setChildProcessModifier([out = pipe[1]] {
        ::signal(SIGPIPE, SIG_DFL);   // as a shell starts it
        ::dup2(out, STDOUT_FILENO);
    });
    process.start(QStringLiteral(VELMORA_CLI), with(arguments, f));
    const bool ended = process.waitForFinished(30000);
    ::close(pipe[1]);
    QVERIFY(ended);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 3);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(said.isEmpty() ? err.isEmpty() : err.contains(said), qPrintable(err));
    if (arguments.front() != "cambiar")
        return;
    // b.chr's line found the pipe closed once b.chr and d.chr, one batch,
    // were changed: both are, each with its line, and nothing after them.
    QCOMPARE(f.read("charfile/b.chr"), character("7"));
    QCOMPARE(f.read("charfile/d.chr"), character("7"));
    const QString record = QString::fromUtf8(readAt(runFolder(f) + "/run.txt"));
    QVERIFY(record.contains("b.chr\tcambiado\t"));
    QVERIFY(record.contains("d.chr\tcambiado\t"));
    QVERIFY(record.endsWith("Resultado: detenida\r\n"));
}

// A FIFO put in place of a file the run writes to (here the run's own
// run.txt, while the run waits out a save) holds nothing: the run ends as a
// failure on that file, and the file's bytes stay.
void TestCliRuns::pipeForTheRecordHoldsNothing()
{
    Fixture f;
    f.standard({{"a.chr", character("5000")}});
    f.write("charfile/b.chr", character("5000"), Fixture::Saved::JustNow);
    QProcess process;
    process.start(QStringLiteral(VELMORA_CLI), with({"eliminar", "STATS", "GLD", ">1000", "--todos"}, f));
    QVERIFY(process.waitForStarted(30000));
    QByteArray err;
    while (!err.contains("esper") && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        err += process.readAllStandardError();
    }
    QVERIFY2(process.state() == QProcess::Running, err.constData());
    const QByteArray record = QFile::encodeName(runFolder(f) + "/run.txt");
    QVERIFY(::unlink(record.constData()) == 0 && ::mkfifo(record.constData(), 0600) == 0);
    // Past the quiet period the run comes back to b.chr: its line finds the
    // pipe, is never waited on, and the run ends there; a SIGTERM would end
    // a call that did wait.
    const bool ended = process.waitForFinished(10000);
    if (!ended) {
        ::kill(pid_t(process.processId()), SIGTERM);
        process.waitForFinished(1000);
        process.kill();
        process.waitForFinished();
    }
    QVERIFY2(ended, "held by a pipe put in place of run.txt");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    // The file it was on is where it was, or kept in the run's folder.
    QVERIFY(f.exists("charfile/b.chr") || readAt(runFolder(f) + "/b.chr") == character("5000"));
}

// The character folder moved away in the middle of a change run: the run
// says so and fails, and changes nothing after that.
void TestCliRuns::saysTheFolderIsGone()
{
    Fixture f;
    QProcess process;
    QVERIFY2(startManyChanges(f, process), "the run ended before the folder could be moved");
    QVERIFY(QDir().rename(f.file("charfile"), f.file("moved")));
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains("Se detuvo: ya no está la carpeta de los personajes "
                          + QDir::toNativeSeparators(f.file("charfile"))),
             qPrintable(err));
    const QStringList changed = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QVERIFY(changed.size() < kManyFiles);
    QCOMPARE(changedAsTold(f, "moved", changed), int(changed.size()));
    QVERIFY(QString::fromUtf8(readAt(runFolder(f) + "/run.txt")).endsWith("Resultado: falló\r\n"));
}

void TestCliRuns::helps_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("cambiar") << "cambiar";
    QTest::newRow("eliminar") << "eliminar";
    QTest::newRow("eliminar-nombre") << "eliminar-nombre";
}

void TestCliRuns::helps()
{
    QFETCH(QString, command);
    Fixture empty;
    const CliRun run = runCli({command, "--help"}, empty.path());
    QCOMPARE(run.exit, 0);
    const QString shown = QString::fromUtf8(run.out);
    QVERIFY2(shown.contains("Uso: velmora-cli " + command + " [--prueba]"), qPrintable(shown));
    QVERIFY(shown.contains("--prueba"));
    // Only a deletion may take every file, when told to.
    QCOMPARE(shown.contains("--todos"), command.startsWith("eliminar"));
    QVERIFY(shown.contains("Ejemplos:\n  velmora-cli " + command));
    QVERIFY(runCli({"--help"}, empty.path()).out.contains(("  " + command + " ").toUtf8()));
}

QTEST_GUILESS_MAIN(TestCliRuns)
#include "test_cli_runs.moc"
