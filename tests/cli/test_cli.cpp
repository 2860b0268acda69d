// velmora-cli as an operator runs it: the built program as a process on
// fixture folders, its output, messages and exit status.
#include "clirun.h"
#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// The character files of most cases. Peñalolén is written in Windows-1252.
QByteArray character(const QByteArray& gold, const QByteArray& level, const QByteArray& description)
{
    // The file has 24 lines, which reportsAFile counts as rows. The level goes into both AT2 and
    // ELV, the gold into GLD, and EXP is always 1000.
    return crlf({"[FLAGS]", "Muerto=0", "", "[ATRIBUTOS]", "AT1=18", "AT2=" + level, "", "[SKILLS]", "SK1=50",
                 "SK2=7", "", "[INIT]", "Desc=" + description, "", "[STATS]", "ELV=" + level, "GLD=" + gold,
                 "EXP=1000", "", "[HECHIZOS]", "H1=2", "", "[INVENTORY]", "Obj1=2-5-0"});
}

void writeCharacters(const Fixture& f)
{
    // Gold and level are 500/10, 12000000/45 and 0/3; the tests below depend on these numbers.
    // Ceren's description is in double quotes. notas.txt holds a GLD but lacks the extension, so
    // no command should ever see it.
    f.standard({{QStringLiteral("Aldana.chr"), character("500", "10", "Vive en Pe\xF1\x61lol\xE9n")},
                {QStringLiteral("brakus.chr"), character("12000000", "45", "Guerrero")},
                {QStringLiteral("Ceren.CHR"), character("0", "3", "\"Hola, pe\xF1\x61\"")},
                {QStringLiteral("notas.txt"), "GLD=99999999\r\n"}});
    // INIT lists Desc, for searches on a text.
    f.write(QStringLiteral("velmora.ini"),
            standardSettings().replace("[INIT]\r\n[TODO]\r\nDummy", "[INIT]\r\n[TODO]\r\nDesc"));
    // This folder carries the character extension, so a listing has to skip it and a read has to
    // name it as a folder.
    QDir(f.path()).mkpath(QStringLiteral("charfile/carpeta.chr"));
    // These entries give the descriptions that reportsAFile expects for H1=2 and Obj1=2-5-0.
    f.write(QStringLiteral("dat/Hechizos.dat"), crlf({"[HECHIZO2]", "Nombre=Curar Heridas"}));
    f.write(QStringLiteral("dat/OBJ.dat"), crlf({"[OBJ2]", "Name=Manzana Verde"}));
}

// The arguments are taken by value, so the caller's list stays unchanged and the folder goes last.
QStringList with(QStringList arguments, const Fixture& f)
{
    return arguments << QStringLiteral("--carpeta") << f.path();
}

}  // namespace

class TestCli : public QObject {
    Q_OBJECT
private slots:
    void listsAsTheWindow();
    void reportsAFile();
    void namesWhatIsNoFile_data();
    void namesWhatIsNoFile();
    void answers_data();
    void answers();
    void conditions_data();
    void conditions();
    void searchesAsJson();
    void writesWindows1252AsUtf8();
    void listsRunFolders();
    void refusesALinkedRunsFolder();
    void refusesBadInput_data();
    void refusesBadInput();
    void refusesBadSettings_data();
    void refusesBadSettings();
    void takesTheFolderAnywhereOnTheLine_data();
    void takesTheFolderAnywhereOnTheLine();
    void fallsBackToTheCurrentFolder();
    void fallsBackToTheProgramFolder();
    void helps_data();
    void helps();
    void tellsAnOutputThatFailed();
};

void TestCli::listsAsTheWindow()
{
    Fixture f;
    writeCharacters(f);
    const CliRun run = runCli(with({QStringLiteral("listar")}, f));
    QCOMPARE(run.exit, 0);
    // Case-blind on the extension and in the order; no folder, no other extension.
    QCOMPARE(run.lines(), (QStringList{"Aldana.chr", "brakus.chr", "Ceren.CHR"}));
    QVERIFY(run.err.isEmpty());

    const CliRun json = runCli(with({QStringLiteral("listar"), QStringLiteral("--json")}, f));
    QCOMPARE(json.exit, 0);
    // Each call to objects parses the output again. Index 1 being brakus.chr shows that the JSON
    // keeps the same case-blind order.
    QCOMPARE(json.objects().size(), 3);
    QCOMPARE(json.objects().at(1).value(QStringLiteral("archivo")).toString(), QStringLiteral("brakus.chr"));
}

// A name of the character folder that holds no file is named for what it
// is: a folder, or a FIFO or a device, which is never waited on.
void TestCli::namesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    const QString special = QString::fromUtf8("no es un archivo común (es una tubería, un dispositivo o un socket)");
    // This gives nine rows: three kinds of non-file, each under ver, leer and escribir. ver and
    // leer share the read message, while escribir reports a failed save.
    for (const char* kind : {"folder", "fifo", "device"}) {
        // The folder is made by writeCharacters; the FIFO and the device are made under these
        // names by the test itself.
        const QString name = kind == QLatin1String("folder") ? "carpeta.chr" : QString(kind) + ".chr";
        const QString reason = kind == QLatin1String("folder") ? QStringLiteral("es una carpeta") : special;
        QTest::addRow("%s, ver", kind) << kind << QStringList{"ver", name}
                                       << QString::fromUtf8("no se puede leer «%1»: %2.").arg(name, reason);
        QTest::addRow("%s, leer", kind) << kind << QStringList{"leer", name, "STATS", "GLD"}
                                        << QString::fromUtf8("no se puede leer «%1»: %2.").arg(name, reason);
        QTest::addRow("%s, escribir", kind) << kind << QStringList{"escribir", name, "STATS", "GLD", "1"}
                                            << QString::fromUtf8("no se guardó el valor: %1: %2.").arg(name, reason);
    }
}

void TestCli::namesWhatIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    Fixture f;
    writeCharacters(f);
    // The special file goes in the character folder under the name the command is given.
    const QByteArray path = QFile::encodeName(f.file("charfile/" + arguments[1]));
    // Opening a FIFO for reading blocks until a writer comes, and none does here, so this row can
    // only finish if the name is refused without such a wait.
    if (kind == "fifo")
        QVERIFY(::mkfifo(path.constData(), 0666) == 0);
    // Making a device needs privileges, so a failed mknod skips the row instead of failing it.
    if (kind == "device" && ::mknod(path.constData(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        QSKIP("only root makes a device");
    const CliRun run = runCli(with(arguments, f));
    // Exit status 2 marks an error, unlike 1, which marks an answer that found nothing.
    QCOMPARE(run.exit, 2);
    QVERIFY2(QString::fromUtf8(run.err).contains(said), run.err.constData());
}

void TestCli::reportsAFile()
{
    Fixture f;
    writeCharacters(f);
    const CliRun run = runCli(with({QStringLiteral("ver"), QStringLiteral("Aldana.chr")}, f));
    QCOMPARE(run.exit, 0);
    const QStringList lines = run.lines();
    // Every line of the file is a row: headers and blank lines too.
    QCOMPARE(lines.size(), 24);
    // A row is key, value and description, joined by tabs. A header or blank line keeps all three
    // columns, just empty.
    QCOMPARE(lines.at(0), QStringLiteral("[FLAGS]\t\t"));
    QCOMPARE(lines.at(2), QStringLiteral("\t\t"));
    // Descriptions from the settings (AT, SK) and the data files (spells, objects).
    QVERIFY(lines.contains(QStringLiteral("AT1\t18\tFuerza")));
    QVERIFY(lines.contains(QStringLiteral("AT2\t10\t")));
    QVERIFY(lines.contains(QStringLiteral("SK2\t7\tRobar")));
    QVERIFY(lines.contains(QStringLiteral("H1\t2\tCurar Heridas")));
    QVERIFY(lines.contains(QStringLiteral("Obj1\t2-5-0\tManzana Verde")));
    // The description is stored in Windows-1252 but comes out decoded.
    QVERIFY(lines.contains(QStringLiteral("Desc\tVive en Peñalolén\t")));

    const CliRun json = runCli(with({"ver", "Aldana.chr", "--json"}, f));
    QCOMPARE(json.exit, 0);
    // Row 4 is AT1: rows 0 to 3 are [FLAGS], Muerto=0, the blank line and [ATRIBUTOS].
    const QJsonObject row = json.objects().at(4);
    QCOMPARE(row.value(QStringLiteral("variable")).toString(), QStringLiteral("AT1"));
    QCOMPARE(row.value(QStringLiteral("valor")).toString(), QStringLiteral("18"));
    QCOMPARE(row.value(QStringLiteral("descripcion")).toString(), QStringLiteral("Fuerza"));
}

// leer, buscar and buscar-nombre: one line a result, a message only for
// what is no result.
void TestCli::answers_data()
{
    // The exit column is 0 for a result, 1 for none and 2 for an error. The message column says
    // whether anything may appear on the error stream.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("message");
    QTest::newRow("a value") << QStringList{"leer", "Aldana.chr", "STATS", "GLD"} << 0 << QStringList{"500"} << false;
    QTest::newRow("names in any case") << QStringList{"leer", "Aldana.chr", "stats", "gld"} << 0 << QStringList{"500"}
                                       << false;
    QTest::newRow("quotes dropped") << QStringList{"leer", "Ceren.CHR", "INIT", "Desc"} << 0
                                    << QStringList{"Hola, peña"} << false;
    // A missing key or section is no result (exit 1), yet it is still reported. A missing file is
    // an error (exit 2).
    QTest::newRow("missing key") << QStringList{"leer", "Aldana.chr", "STATS", "Oro"} << 1 << QStringList{} << true;
    QTest::newRow("missing section") << QStringList{"leer", "Aldana.chr", "BANCO", "GLD"} << 1 << QStringList{} << true;
    QTest::newRow("missing file") << QStringList{"leer", "Nadie.chr", "STATS", "GLD"} << 2 << QStringList{} << true;
    QTest::newRow("a folder") << QStringList{"leer", "carpeta.chr", "STATS", "GLD"} << 2 << QStringList{} << true;
    const QStringList all{"Aldana.chr", "brakus.chr", "Ceren.CHR"};
    // Only 12000000 is above 10000000.
    QTest::newRow("greater") << QStringList{"buscar", "STATS", "GLD", ">10000000"} << 0 << QStringList{"brakus.chr"}
                             << false;
    QTest::newRow("less") << QStringList{"buscar", "STATS", "ELV", "<11"} << 0
                          << QStringList{"Aldana.chr", "Ceren.CHR"} << false;
    QTest::newRow("equal") << QStringList{"buscar", "STATS", "GLD", "=0"} << 0 << QStringList{"Ceren.CHR"} << false;
    QTest::newRow("not equal") << QStringList{"buscar", "STATS", "GLD", "!=0"} << 0
                               << QStringList{"Aldana.chr", "brakus.chr"} << false;
    // A condition without an operator is a substring test: "00" is in 500 and 12000000 but not in
    // 0.
    QTest::newRow("contains") << QStringList{"buscar", "STATS", "GLD", "00"} << 0
                              << QStringList{"Aldana.chr", "brakus.chr"} << false;
    // A search that finds nothing exits 1 and stays silent.
    QTest::newRow("none") << QStringList{"buscar", "STATS", "GLD", ">99999999"} << 1 << QStringList{} << false;
    // An empty text is a substring of every value, so each file that has EXP is listed.
    QTest::newRow("empty text: every value there") << QStringList{"buscar", "STATS", "EXP", ""} << 0 << all << false;
    QTest::newRow("options before") << QStringList{"--valores", "buscar", "STATS", "GLD", ">400"} << 0
                                    << QStringList{"Aldana.chr\t500", "brakus.chr\t12000000"} << false;
    QTest::newRow("values") << QStringList{"buscar", "STATS", "GLD", ">400", "--valores"} << 0
                            << QStringList{"Aldana.chr\t500", "brakus.chr\t12000000"} << false;
    // The window's all-keys listing names a file once for each key that holds.
    QTest::newRow("all keys") << QStringList{"buscar", "--todas", "STATS", ">40"} << 0
                              << QStringList{"Aldana.chr", "Aldana.chr", "brakus.chr", "brakus.chr", "brakus.chr",
                                             "Ceren.CHR"} << false;
    // For STATS above 40: Aldana matches on GLD 500 and EXP 1000 but not ELV 10; brakus matches on
    // all three; Ceren matches only on EXP. That makes 6 rows in file order.
    QTest::newRow("all keys with values") << QStringList{"buscar", "--todas", "--valores", "STATS", ">40"} << 0
                                          << QStringList{"Aldana.chr\tGLD\t500", "Aldana.chr\tEXP\t1000",
                                                         "brakus.chr\tELV\t45", "brakus.chr\tGLD\t12000000",
                                                         "brakus.chr\tEXP\t1000", "Ceren.CHR\tEXP\t1000"} << false;
    // Exact case and accents, on the files' Windows-1252.
    QTest::newRow("accents") << QStringList{"buscar", "INIT", "Desc", "Peñalolén"} << 0 << QStringList{"Aldana.chr"}
                             << false;
    // The unaccented spelling does not match, so the comparison is on the decoded characters, not
    // on a folded form.
    QTest::newRow("accents count") << QStringList{"buscar", "INIT", "Desc", "Penalolen"} << 1 << QStringList{} << false;
    // "vive" misses "Vive": unlike names, values compare with case.
    QTest::newRow("case counts") << QStringList{"buscar", "INIT", "Desc", "vive"} << 1 << QStringList{} << false;
    // The find by name: case-blind, extension included, only the listed files.
    QTest::newRow("name") << QStringList{"buscar-nombre", "AL"} << 0 << QStringList{"Aldana.chr"} << false;
    // ".chr" matches Ceren.CHR too, because the name search ignores case in the extension.
    QTest::newRow("name with its extension") << QStringList{"buscar-nombre", ".chr"} << 0 << all << false;
    QTest::newRow("no name") << QStringList{"buscar-nombre", "zz"} << 1 << QStringList{} << false;
    // notas.txt is in the folder, but only listed character files are searched.
    QTest::newRow("no name of an unlisted file") << QStringList{"buscar-nombre", "notas"} << 1 << QStringList{}
                                                 << false;
    // No Desc value holds a "z", so --todas exits 1 here.
    QTest::newRow("all keys, none holds") << QStringList{"buscar", "--todas", "INIT", "z"} << 1 << QStringList{}
                                          << false;
    // Section and key names as the files' look-ups take them: case aside.
    QTest::newRow("search, names in any case") << QStringList{"buscar", "stats", "gld", ">400"} << 0
                                               << QStringList{"Aldana.chr", "brakus.chr"} << false;
    // Only brakus.chr's Desc holds "Guerrero".
    QTest::newRow("all keys, section in any case") << QStringList{"buscar", "--todas", "Init", "Guerrero"} << 0
                                                   << QStringList{"brakus.chr"} << false;
}

void TestCli::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exit);
    QFETCH(QStringList, lines);
    QFETCH(bool, message);
    Fixture f;
    writeCharacters(f);
    const CliRun run = runCli(with(arguments, f));
    QCOMPARE(run.exit, exit);
    QCOMPARE(run.lines(), lines);
    // Nor a progress line off a terminal.
    QVERIFY2(run.err.isEmpty() != message, run.err.constData());
}

// The condition typed: a comparison's number read whole, or the line is
// refused before a file is read, saying what it would have been taken for.
void TestCli::conditions_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QStringList>("lines");   // ELV is 10, 45 and 3
    QTest::addColumn<QString>("message");
    // With ELV at 10, 45 and 3, only 45 is 45 or more.
    QTest::newRow("greater or equal") << ">=45" << 0 << QStringList{"brakus.chr"} << "";
    QTest::newRow("less or equal") << "<=10" << 0 << QStringList{"Aldana.chr", "Ceren.CHR"} << "";
    // "<>" is read as not equal, so 45 and 3 pass.
    QTest::newRow("<> is not equal") << "<>10" << 0 << QStringList{"brakus.chr", "Ceren.CHR"} << "";
    // The blanks inside the number are dropped, so "< 1 0" is "<10" and only 3 passes.
    QTest::newRow("blanks in the number") << "< 1 0" << 0 << QStringList{"Ceren.CHR"} << "";
    QTest::newRow("greater or equal, none") << ">=46" << 1 << QStringList{} << "";
    // Each refused row exits 2 before any file is read. The message quotes the operator and number
    // that a looser reading would have used, such as "> 10" for ">10.000.000".
    QTest::newRow("thousands with dots") << ">10.000.000" << 2 << QStringList{}
                                         << "la condición «>10.000.000» no se lee entera: se tomaría como «> 10»";
    QTest::newRow("decimal comma") << ">1,5" << 2 << QStringList{} << "«>1,5» no se lee entera: se tomaría como «> 1»";
    QTest::newRow("letter after") << ">5k" << 2 << QStringList{} << "«>5k» no se lee entera: se tomaría como «> 5»";
    QTest::newRow("word") << ">abc" << 2 << QStringList{} << "«>abc» no se lee entera: se tomaría como «> 0»";
    // After the first "=", the second "=" is no digit, so the number would have been 0.
    QTest::newRow("double equal") << "==5" << 2 << QStringList{} << "«==5» no se lee entera: se tomaría como «= 0»";
    QTest::newRow("=> is no comparison") << "=>5" << 2 << QStringList{} << "se tomaría como «= 0»";
    QTest::newRow("bang without equal") << "!45" << 2 << QStringList{} << "«!45» no se lee entera: se tomaría como «!= 5»";
    // An operator with no number gets an example of how to write one in full.
    QTest::newRow("greater or equal alone") << ">=" << 2 << QStringList{}
                                            << "a la condición «>=» le falta el número: escribí por ejemplo '>=100'";
    QTest::newRow("<> alone") << "<> " << 2 << QStringList{} << "le falta el número: escribí por ejemplo '!=100'";
}

void TestCli::conditions()
{
    QFETCH(QString, condition);
    QFETCH(int, exit);
    QFETCH(QStringList, lines);
    QFETCH(QString, message);
    Fixture f;
    writeCharacters(f);
    const CliRun run = runCli(with({"buscar", "STATS", "ELV", condition}, f));
    QCOMPARE(run.exit, exit);
    QCOMPARE(run.lines(), lines);
    // When no message is expected, other error output is allowed, but none of it may mention the
    // condition.
    if (message.isEmpty())
        QVERIFY2(run.err.isEmpty() || !run.err.contains("condición"), run.err.constData());
    else
        QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
}

void TestCli::searchesAsJson()
{
    Fixture f;
    writeCharacters(f);
    const CliRun single = runCli(with({"buscar", "STATS", "GLD", ">400", "--json"}, f));
    QCOMPARE(single.exit, 0);
    const QList<QJsonObject> found = single.objects();
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).value("archivo").toString(), QStringLiteral("Aldana.chr"));
    QCOMPARE(found.at(0).value("seccion").toString(), QStringLiteral("STATS"));
    QCOMPARE(found.at(0).value("clave").toString(), QStringLiteral("GLD"));
    // Without --valores, the value is left out of the object, not given as an empty string.
    QVERIFY(!found.at(0).contains("valor"));

    // Options may come after the arguments. Object 2 is brakus.chr's ELV, in the same order as the
    // "all keys with values" row.
    const CliRun all = runCli(with({"buscar", "STATS", ">40", "--json", "--todas", "--valores"}, f));
    QCOMPARE(all.exit, 0);
    const QList<QJsonObject> keys = all.objects();
    QCOMPARE(keys.size(), 6);
    QCOMPARE(keys.at(2).value("archivo").toString(), QStringLiteral("brakus.chr"));
    QCOMPARE(keys.at(2).value("clave").toString(), QStringLiteral("ELV"));
    QCOMPARE(keys.at(2).value("valor").toString(), QStringLiteral("45"));
}

void TestCli::writesWindows1252AsUtf8()
{
    Fixture f;
    writeCharacters(f);
    const QByteArray value = "Vive en Pe\xF1\x61lol\xE9n";
    // This checks that the fixture really wrote Windows-1252 bytes before the program's decoding
    // is tested.
    QVERIFY(f.read(QStringLiteral("charfile/Aldana.chr")).contains(value));
    QCOMPARE(runCli(with({"leer", "Aldana.chr", "INIT", "Desc"}, f)).out, QByteArray("Vive en Peñalolén\n"));
    const CliRun found = runCli(with({"buscar", "INIT", "Desc", "Pe", "--valores", "--json"}, f));
    QCOMPARE(found.exit, 0);
    // The expected bytes fix the key order as archivo, clave, seccion, valor, and keep the
    // accented letters unescaped.
    QCOMPARE(found.out, QByteArray("{\"archivo\":\"Aldana.chr\",\"clave\":\"Desc\",\"seccion\":\"INIT\","
                                   "\"valor\":\"Vive en Peñalolén\"}\n"));

    // A name kept in its Windows-1252 bytes, as copied from a Windows server.
    const std::string legacy = QFile::encodeName(f.file(QStringLiteral("charfile"))).toStdString() + "/Pe\xF1\x61.chr";
    std::ofstream(std::filesystem::path(legacy), std::ios::binary) << character("7", "1", "Ni\xF1o").toStdString();
    const CliRun listed = runCli(with({"listar"}, f));
    // The legacy name is listed decoded, and it sorts after Ceren.CHR.
    QCOMPARE(listed.lines(), (QStringList{"Aldana.chr", "brakus.chr", "Ceren.CHR", "Peña.chr"}));
    // Asking for the decoded UTF-8 name still finds the file whose name is stored in Windows-1252.
    const CliRun read = runCli(with({"ver", "Peña.chr"}, f));
    QCOMPARE(read.exit, 0);
    QVERIFY(read.lines().contains(QStringLiteral("Desc\tNiño\t")));
}

void TestCli::listsRunFolders()
{
    Fixture f;
    writeCharacters(f);
    // run.txt is UTF-8, whatever the character files are.
    const QByteArray changed = crlf({"Velmora: respaldo de una corrida", "Comando: Buscar y Cambiar",
                                     "Secci\xC3\xB3n: STATS", "Clave: GLD", "Condici\xC3\xB3n: >100",
                                     "Valor nuevo: Ni\xC3\xB1o", "Inicio: 2026-01-01 12:00:00",
                                     "Archivo\tAcci\xC3\xB3n\tTama\xC3\xB1o original\tModificado",
                                     "Aldana.chr\tcambiado\t300\t2025-12-31 10:00:00",
                                     "brakus.chr\tcambiado\t310\t2025-12-31 10:00:01", "Fin: 2026-01-01 12:00:01",
                                     "Resultado: terminada"});
    // This run has no Fin or Resultado line, so it is expected as "sin terminar" with an empty end
    // time.
    const QByteArray cutOff = crlf({"Velmora: respaldo de una corrida", "Comando: Eliminar Sel",
                                    "Inicio: 2026-01-01 12:00:30",
                                    "Archivo\tAcci\xC3\xB3n\tTama\xC3\xB1o original\tModificado",
                                    "Ceren.CHR\teliminado\t200\t2025-12-31 10:00:02"});
    f.write(QStringLiteral("respaldo/20260101-120000/run.txt"), changed);
    f.write(QStringLiteral("respaldo/20260101-120000-2/run.txt"), cutOff);
    // A folder not named like a run, and one without a run.txt, are both missing from the expected
    // rows.
    f.write(QStringLiteral("respaldo/otra/run.txt"), changed);           // no run's name
    QDir(f.path()).mkpath(QStringLiteral("respaldo/20260101-110000"));   // no run.txt
    // Another account's links: to a folder elsewhere, and in place of a run.txt.
    f.write(QStringLiteral("afuera/20260101-130000/run.txt"), changed);
    // The folder linked from elsewhere does not appear in the output at all.
    QVERIFY(QFile::link(f.file(QStringLiteral("afuera/20260101-130000")),
                        f.file(QStringLiteral("respaldo/20260101-130000"))));
    QDir(f.path()).mkpath(QStringLiteral("respaldo/20260101-140000"));
    // A run.txt that is a link leaves its folder listed with every column empty, and a warning
    // goes to the error stream.
    QVERIFY(QFile::link(f.file(QStringLiteral("afuera/20260101-130000/run.txt")),
                        f.file(QStringLiteral("respaldo/20260101-140000/run.txt"))));

    const CliRun run = runCli(with({QStringLiteral("respaldos")}, f));
    QCOMPARE(run.exit, 0);
    // Thirteen tab-separated columns follow a header row, and rows come in folder-name order.
    QCOMPARE(run.lines(),
             (QStringList{QString::fromUtf8("carpeta\tinicio\tfin\tresultado\tarchivos\tcomando\tsección\tclave\tcondición\t"
                                            "valor nuevo\tsección escrita\tclave escrita\tcondiciones --y"),
                          "20260101-120000\t2026-01-01 12:00:00\t2026-01-01 12:00:01\tterminada\t2\tBuscar y Cambiar\t"
                          "STATS\tGLD\t>100\tNiño\t\t\t",
                          "20260101-120000-2\t2026-01-01 12:00:30\t\tsin terminar\t1\tEliminar Sel\t\t\t\t\t\t\t",
                          "20260101-140000\t\t\t\t\t\t\t\t\t\t\t\t"}));
    QVERIFY(QString::fromUtf8(run.err).contains(QStringLiteral("20260101-140000 es un enlace")));

    const CliRun json = runCli(with({QStringLiteral("respaldos"), QStringLiteral("--json")}, f));
    QCOMPARE(json.objects().size(), 3);   // no header
    const QJsonObject first = json.objects().at(0);
    QCOMPARE(first.value("seccion").toString(), QStringLiteral("STATS"));
    QCOMPARE(first.value("condicion").toString(), QStringLiteral(">100"));
    QCOMPARE(first.value("valor_nuevo").toString(), QStringLiteral("Niño"));
    QCOMPARE(first.value("archivos").toInt(), 2);
    const QJsonObject second = json.objects().at(1);
    // In JSON, a missing value is null rather than an empty string.
    QVERIFY(second.value("fin").isNull());
    QVERIFY(second.value("valor_nuevo").isNull());
}

void TestCli::refusesALinkedRunsFolder()
{
    Fixture f;
    writeCharacters(f);
    f.write(QStringLiteral("afuera/20260101-130000/run.txt"), crlf({"Comando: Eliminar Sel"}));
    // Here the whole runs folder is a link, so the command refuses it and prints nothing on the
    // output.
    QVERIFY(QFile::link(f.file(QStringLiteral("afuera")), f.file(QStringLiteral("respaldo"))));
    const CliRun run = runCli(with({QStringLiteral("respaldos")}, f));
    QCOMPARE(run.exit, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY(QString::fromUtf8(run.err).contains(QStringLiteral("es un enlace")));
}

void TestCli::refusesBadInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no command") << QStringList{} << "falta el comando";
    QTest::newRow("unknown command") << QStringList{"borrar"} << "no hay un comando «borrar»";
    QTest::newRow("unknown option") << QStringList{"listar", "--todo"} << "no hay una opción «--todo»";
    QTest::newRow("option of another command") << QStringList{"listar", "--todas"} << "no es del comando listar";
    QTest::newRow("missing argument") << QStringList{"leer", "Aldana.chr", "STATS"} << "falta el argumento CLAVE";
    QTest::newRow("argument too many") << QStringList{"ver", "Aldana.chr", "brakus.chr"} << "sobra «brakus.chr»";
    // --todas takes no key, so the arguments shift by one and ">1" is left over.
    QTest::newRow("all keys with a key") << QStringList{"buscar", "--todas", "STATS", "GLD", ">1"} << "sobra «>1»";
    QTest::newRow("folder option without folder") << QStringList{"listar", "--carpeta"} << "falta la carpeta";
    // A name with a path separator, a backslash or ".." is refused, so no path leads outside the
    // character folder.
    QTest::newRow("separator") << QStringList{"ver", "../velmora.ini"} << "no es un nombre de archivo";
    QTest::newRow("backslash") << QStringList{"leer", "a\\b.chr", "STATS", "GLD"} << "no es un nombre de archivo";
    QTest::newRow("dot dot") << QStringList{"ver", ".."} << "no es un nombre de archivo";
    QTest::newRow("bang alone") << QStringList{"buscar", "STATS", "GLD", "!"} << "'!=0'";
    QTest::newRow("greater alone") << QStringList{"buscar", "STATS", "GLD", ">"} << "le falta el número";
    QTest::newRow("less and blanks") << QStringList{"buscar", "STATS", "GLD", "< "} << "le falta el número";
    QTest::newRow("equal alone") << QStringList{"buscar", "--todas", "STATS", "="} << "le falta el número";
    QTest::newRow("not equal alone") << QStringList{"buscar", "STATS", "GLD", "!="} << "'!=100'";
    // Section and key names are checked against the settings before any file is searched.
    QTest::newRow("unknown section") << QStringList{"buscar", "STAT", "GLD", ">1"} << "la sección «STAT»";
    QTest::newRow("unlisted key") << QStringList{"buscar", "STATS", "BANCO", ">1"} << "la clave «BANCO»";
    QTest::newRow("[TODO] as a key") << QStringList{"buscar", "STATS", "[TODO]", ">1"} << "usá --todas";
}

void TestCli::refusesBadInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    Fixture f;
    writeCharacters(f);
    // The folder first: a missing argument is not taken for it.
    const CliRun run = runCli(QStringList{QStringLiteral("--carpeta"), f.path()} + arguments);
    // Every refused line exits 2 and writes nothing to the output.
    QCOMPARE(run.exit, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
}

void TestCli::refusesBadSettings_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("no velmora.ini") << "none" << "no hay velmora.ini";
    QTest::newRow("unreadable velmora.ini") << "folder" << "no se puede leer";
    QTest::newRow("no section list") << "no sections" << "no tiene la lista de secciones";
    // Joined to the folder, an empty CHRPath would list the folder above.
    QTest::newRow("empty CHRPath") << "empty CHRPath" << "velmora.ini: CHRPath está vacío o falta en [VELMORA_INIT]";
    QTest::newRow("no init section") << "no init" << "velmora.ini: no tiene la sección [VELMORA_INIT].";
    QTest::newRow("no character folder") << "no characters" << "no existe la carpeta de personajes";
    QTest::newRow("no such folder") << "missing folder" << "no existe la carpeta";
}

void TestCli::refusesBadSettings()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    Fixture f;
    writeCharacters(f);
    QString folder = f.path();
    if (setup == QLatin1String("none")) {
        QVERIFY(QFile::remove(f.file(QStringLiteral("velmora.ini"))));
    } else if (setup == QLatin1String("folder")) {
        QVERIFY(QFile::remove(f.file(QStringLiteral("velmora.ini"))));
        QVERIFY(QDir(f.path()).mkpath(QStringLiteral("velmora.ini")));
    } else if (setup == QLatin1String("no sections")) {
        // These settings have only [VELMORA_INIT], so the section list is missing.
        f.write(QStringLiteral("velmora.ini"), crlf({"[VELMORA_INIT]", "CHRPath=\\charfile\\", "CHRExt=chr"}));
    } else if (setup == QLatin1String("empty CHRPath")) {
        f.write(QStringLiteral("velmora.ini"), standardSettings().replace("CHRPath=\\charfile\\", "CHRPath="));
    } else if (setup == QLatin1String("no init")) {
        f.write(QStringLiteral("velmora.ini"), standardSettings().replace("[VELMORA_INIT]", "[OTRA]"));
    } else if (setup == QLatin1String("no characters")) {
        QVERIFY(QDir(f.file(QStringLiteral("charfile"))).removeRecursively());
    } else {
        // The remaining setup passes a folder that does not exist.
        folder = f.file(QStringLiteral("nada"));
    }
    const CliRun run = runCli({QStringLiteral("listar"), QStringLiteral("--carpeta"), folder});
    QCOMPARE(run.exit, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
}

void TestCli::takesTheFolderAnywhereOnTheLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("before the command") << QStringList{"--carpeta", "%", "leer", "brakus.chr", "STATS", "GLD"};
    QTest::newRow("between arguments") << QStringList{"leer", "brakus.chr", "--carpeta", "%", "STATS", "GLD"};
    // "%" stands for the fixture's path and is replaced before the run.
    QTest::newRow("at the end") << QStringList{"leer", "brakus.chr", "STATS", "GLD", "--carpeta", "%"};
    QTest::newRow("with =") << QStringList{"leer", "--carpeta=%", "brakus.chr", "STATS", "GLD"};
    // "--" ends the options, so the file, section and key after it are read as plain arguments.
    QTest::newRow("arguments after --") << QStringList{"--carpeta", "%", "leer", "--", "brakus.chr", "STATS", "GLD"};
}

void TestCli::takesTheFolderAnywhereOnTheLine()
{
    QFETCH(QStringList, arguments);
    Fixture f;
    writeCharacters(f);
    arguments.replaceInStrings(QStringLiteral("%"), f.path());
    // Run from another folder that holds settings of its own.
    Fixture other;
    other.standard();
    // The other folder has settings of its own. The expected 12000000 is brakus.chr's gold from
    // the fixture, which shows the --carpeta folder won.
    const CliRun run = runCli(arguments, other.path());
    QCOMPARE(run.exit, 0);
    QCOMPARE(run.out, QByteArray("12000000\n"));
}

void TestCli::fallsBackToTheCurrentFolder()
{
    Fixture f;
    writeCharacters(f);
    // With no --carpeta, the working folder is the fixture. -v makes the program say which folder
    // it took.
    const CliRun run = runCli({QStringLiteral("listar"), QStringLiteral("-v")}, f.path());
    QCOMPARE(run.exit, 0);
    QCOMPARE(run.lines(), (QStringList{"Aldana.chr", "brakus.chr", "Ceren.CHR"}));
    QVERIFY2(QString::fromUtf8(run.err).contains(QStringLiteral("(la carpeta actual)")), run.err.constData());
}

void TestCli::fallsBackToTheProgramFolder()
{
    // A copy of the program in a folder of its own, with settings beside it.
    Fixture program;
    writeCharacters(program);
    const QString copy = program.file(QFileInfo(QStringLiteral(VELMORA_CLI)).fileName());
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_CLI), copy));
    Fixture elsewhere;
    const CliRun run = runCli({QStringLiteral("listar"), QStringLiteral("-v")}, elsewhere.path(), copy);
    if (run.exit == -1)
        QSKIP("the program does not start from a copy in another folder (its libraries are not found there)");
    QCOMPARE(run.exit, 0);
    QCOMPARE(run.lines(), (QStringList{"Aldana.chr", "brakus.chr", "Ceren.CHR"}));
    QVERIFY2(QString::fromUtf8(run.err).contains(QStringLiteral("(la carpeta del programa)")), run.err.constData());
    // Said without -v too: the operator is not where the settings are.
    const CliRun unasked = runCli({QStringLiteral("listar")}, elsewhere.path(), copy);
    QCOMPARE(unasked.exit, 0);
    // The whole message is compared, so its wording, the two paths and the final newline are all
    // fixed.
    QCOMPARE(QString::fromUtf8(unasked.err),
             "velmora-cli: no hay velmora.ini en la carpeta actual (" + elsewhere.path() + "): se usa "
                 + program.file("velmora.ini") + ", el de la carpeta del programa (otra carpeta: --carpeta DIR).\n");
    // Nothing said where the folder was given.
    QVERIFY(runCli({QStringLiteral("listar"), QStringLiteral("--carpeta"), program.path()}, elsewhere.path(), copy).err.isEmpty());

    // Settings in neither folder.
    QVERIFY(QFile::remove(program.file(QStringLiteral("velmora.ini"))));
    const CliRun none = runCli({QStringLiteral("listar")}, elsewhere.path(), copy);
    QCOMPARE(none.exit, 2);
    // The message names both places that were tried.
    QVERIFY2(QString::fromUtf8(none.err).contains(QStringLiteral("ni en la del programa")), none.err.constData());
}

void TestCli::helps_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");
    QTest::newRow("program") << QStringList{"--help"} << "Comandos:";
    QTest::newRow("command") << QStringList{"buscar", "--help"} << "Uso: velmora-cli buscar [--todas] [--valores]";
    QTest::newRow("option first") << QStringList{"-h", "respaldos"} << "Uso: velmora-cli respaldos";
    QTest::newRow("Spanish words only") << QStringList{"restaurar", "--help"}
                                        << "Uso: velmora-cli restaurar [--forzar] [--prueba] CORRIDA\n";
}

void TestCli::helps()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);
    // No settings needed for help: run from an empty folder.
    Fixture empty;
    // Help has to succeed with no settings at all.
    const CliRun run = runCli(arguments, empty.path());
    QCOMPARE(run.exit, 0);
    QVERIFY(run.err.isEmpty());
    const QString shown = QString::fromUtf8(run.out);
    QVERIFY2(shown.contains(text), qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("Ejemplos:")));
    // The help text has to show no English placeholder.
    QVERIFY2(!shown.contains(QStringLiteral("RUN")), qPrintable(shown));
}

void TestCli::tellsAnOutputThatFailed()
{
    const QString full = QStringLiteral("/dev/full");
    // /dev/full refuses every write with "no space", so the listing cannot reach standard output.
    if (!QFileInfo::exists(full))
        QSKIP("no /dev/full here: no device that refuses every write");
    Fixture f;
    writeCharacters(f);
    QProcess process;
    process.setStandardOutputFile(full);
    process.start(QStringLiteral(VELMORA_CLI), with({QStringLiteral("listar")}, f));
    QVERIFY(process.waitForFinished(60000));
    // A failed write to standard output has to turn a successful listing into exit 2, along with a
    // message on standard error.
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("no se pudo escribir")));
}

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
