// velmora-cli's resumen, the further conditions of --y on every command that
// tests values, and cambiar --escribir, run as a process on fixture
// folders; a --escribir run put back by restaurar byte for byte.
#include "clirun.h"
#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QtTest>

namespace {

// Builds a character file's text with CRLF line ends: [INIT], then [STATS] with ELV and GLD from
// the arguments, an optional [INVENTORY], and [REP] last. Because [INVENTORY] is never the file's
// final section, a key added at its end must land before [REP].
QByteArray character(int level, qint64 gold, const QList<QByteArray>& inventory = {"CantidadItems=1", "Obj1=10-1"})
{
    QByteArray text = crlf({"[INIT]", "Desc=x", "", "[STATS]", "ELV=" + QByteArray::number(level),
                            "GLD=" + QByteArray::number(gold), ""});
    // An empty list leaves out the [INVENTORY] section altogether rather than writing an empty
    // one; stopsAtAFileWithoutTheWrittenSection relies on this.
    if (!inventory.isEmpty()) {
        text += "[INVENTORY]\r\n";
        for (const QByteArray& line : inventory)
            text += line + "\r\n";
        text += "\r\n";
    }
    return text + crlf({"[REP]", "Nobles=5"});
}

// The standard settings, with Obj1 and Obj2 in the inventory's key list.
void settings(const Fixture& f)
{
    QByteArray ini = standardSettings();
    // QByteArray::replace changes nothing when the exact text is absent, so this depends on
    // standardSettings holding those three lines verbatim. Only Obj1 and Obj2 become listed, which
    // is why writing Obj9 is refused.
    ini.replace("[INVENTORY]\r\n[TODO]\r\nDummy\r\n", "[INVENTORY]\r\n[TODO]\r\nDummy\r\nObj1\r\nObj2\r\n");
    f.write(QStringLiteral("velmora.ini"), ini);
}

// a: level 2, poor; b: level 3, rich; c: level 30, rich; d: level 4, rich,
// its inventory without Obj2; e: level 50, poor.
void writeFive(const Fixture& f)
{
    // The GLD values sorted are 10 (a), 20 (e), 2000000 (b), 3000000 (d) and 5000000 (c): the
    // median is 2000000, and the sum 10000030 over five gives the mean 2000006. ELV<5 and ELV<10
    // both pick a, b and d.
    f.standard({{"a.chr", character(2, 10)}, {"b.chr", character(3, 2000000)}, {"c.chr", character(30, 5000000)},
                {"d.chr", character(4, 3000000, {"CantidadItems=0"})}, {"e.chr", character(50, 20)}});
    settings(f);
}

// Appends the folder option after the command's own words; refusesBadLines puts it first instead.
QStringList with(QStringList arguments, const Fixture& f)
{
    return arguments << QStringLiteral("--carpeta") << f.path();
}

// Name of the single backup folder under respaldo, or an empty string when there are none or
// several, so a following read of run.txt fails rather than using an arbitrary run.
QString onlyRun(const Fixture& f)
{
    const QStringList runs = QDir(f.file("respaldo")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return runs.size() == 1 ? runs.first() : QString();
}

// Snapshot of every file in charfile, keyed by name, so a whole folder can be compared before and
// after a run.
QMap<QString, QByteArray> characters(const Fixture& f)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(f.file("charfile")).entryList(QDir::Files))
        files[name] = f.read("charfile/" + name);
    return files;
}

}  // namespace

class TestCliSummary : public QObject {
    Q_OBJECT
private slots:
    void summarizesAKey();
    void summarizesAsJson();
    void fitsEightyColumns();
    void tellsWhenNoValueIsANumber();
    void furtherConditions_data();
    void furtherConditions();
    void writesAnotherKey_data();
    void writesAnotherKey();
    void stopsAtAFileWithoutTheWrittenSection_data();
    void stopsAtAFileWithoutTheWrittenSection();
    void refusesBadLines_data();
    void refusesBadLines();
    void restoreUndoesAWriteOfAnotherKey();
    void helps();
};

void TestCliSummary::summarizesAKey()
{
    Fixture f;
    writeFive(f);
    const CliRun run = runCli(with({"resumen", "STATS", "GLD", "--top", "2"}, f));
    QCOMPARE(run.exit, 0);
    const QString out = QString::fromUtf8(run.out);
    QVERIFY2(out.startsWith("[STATS] GLD: 5 archivos leídos.\n"), run.out.constData());
    // All five GLD values are plain integers, so every one counts as a number.
    QVERIFY(out.contains(QRegularExpression("con un número: +5\n")));
    QVERIFY(out.contains(QRegularExpression("mínimo: +10\n")));
    QVERIFY(out.contains(QRegularExpression("máximo: +5000000\n")));
    QVERIFY(out.contains(QRegularExpression("media: +2000006\n")));
    QVERIFY(out.contains(QRegularExpression("mediana: +2000000\n")));
    // The median is rich too: linear bins, of a round width.
    QVERIFY2(out.contains("Histograma lineal, 3 barras de 2000000 ("), run.out.constData());
    // Highest first and lowest first: c at 5000000, then d at 3000000; a at 10, then e at 20.
    QVERIFY(out.contains("Los 2 más altos:\n  5000000  c.chr\n  3000000  d.chr\n"));
    QVERIFY(out.contains("Los 2 más bajos:\n  10  a.chr\n  20  e.chr\n"));
}

void TestCliSummary::summarizesAsJson()
{
    Fixture f;
    writeFive(f);
    f.write("charfile/f.chr", character(1, 0).replace("GLD=0", "GLD=mucho"));
    f.write("charfile/g.chr", crlf({"[STATS]", "ELV=1"}));
    // ELV<10 keeps a (2), b (3), d (4), f (1) and g (1) and drops c (30) and e (50), so the
    // summary covers only those five.
    const CliRun run = runCli(with({"resumen", "STATS", "GLD", "--json", "--y", "STATS", "ELV", "<10"}, f));
    QCOMPARE(run.exit, 0);
    QCOMPARE(run.objects().size(), 1);
    const QJsonObject s = run.objects().first();
    QCOMPARE(s.value("leidos").toInt(), 7);
    QCOMPARE(s.value("cumplen").toInt(), 5);   // a, b, d, f, g
    // g has no GLD line, so only a, b, d and f hold the key. f's "mucho" is not a number, leaving
    // a, b and d as numeric: 10, 2000000 and 3000000, whose median is 2000000.
    QCOMPARE(s.value("con_clave").toInt(), 4);
    QCOMPARE(s.value("numericos").toInt(), 3);
    QCOMPARE(s.value("minimo").toDouble(), 10.0);
    QCOMPARE(s.value("maximo").toDouble(), 3000000.0);
    QCOMPARE(s.value("mediana").toDouble(), 2000000.0);
    QCOMPARE(s.value("mas_altos").toArray().first().toObject().value("archivo").toString(), QStringLiteral("d.chr"));
    qint64 files = 0;
    // The bars' counts must add up to the three numeric values, with no file lost or counted
    // twice.
    for (const QJsonValue bin : s.value("histograma").toArray())
        files += bin.toObject().value("archivos").toInteger();
    QCOMPARE(files, 3);
    QCOMPARE(s.value("escala").toString(), QStringLiteral("lineal"));
}

// However wide the numbers, each line of the histogram fits a terminal.
void TestCliSummary::fitsEightyColumns()
{
    Fixture f;
    f.standard();
    settings(f);
    // GLD runs from -20*123456789 = -2469135780 up to 19*123456789 = 2345678991, signed ten-digit
    // numbers.
    for (int i = 0; i < 40; ++i)
        f.write(QStringLiteral("charfile/p%1.chr").arg(i), character(1, qint64(i - 20) * 123456789));
    // A file with only [STATS] and a huge negative double stretches the range far beyond the
    // integers, testing that bar labels stay short.
    f.write("charfile/q.chr", crlf({"[STATS]", "GLD=-1.2345678901234567e300"}));
    const CliRun run = runCli(with({"resumen", "STATS", "GLD"}, f));
    QCOMPARE(run.exit, 0);
    const QStringList lines = QString::fromUtf8(run.out).split('\n');
    // indexOf returns -1 when no line matches, and the title follows the summary's other lines,
    // hence the check for a positive index.
    const qsizetype title = lines.indexOf(QRegularExpression("^Histograma lineal.*"));
    QVERIFY2(title > 0, run.out.constData());
    int bars = 0;
    // The histogram is the block of lines right after its title, ending at the first empty line or
    // at the end of the output.
    for (qsizetype i = title + 1; i < lines.size() && !lines[i].isEmpty(); ++i, ++bars)
        QVERIFY2(lines[i].size() <= 80, qPrintable(lines[i]));
    QVERIFY(bars >= 2);
}

void TestCliSummary::tellsWhenNoValueIsANumber()
{
    Fixture f;
    writeFive(f);
    const CliRun run = runCli(with({"resumen", "INVENTORY", "Obj1"}, f));   // "10-1", and d without it
    // Finding no numeric value makes resumen exit with 1 after printing its counts, unlike the 2
    // given for a bad command line.
    QCOMPARE(run.exit, 1);
    QVERIFY(QString::fromUtf8(run.out).contains(QRegularExpression("con la clave: +4\n")));
    QVERIFY(QString::fromUtf8(run.out).contains(QRegularExpression("con un número: +0\n")));
    QVERIFY(!run.out.contains("Histograma"));
    QVERIFY2(QString::fromUtf8(run.err).contains("ningún valor de Obj1 en [INVENTORY] es un número"), run.err.constData());
}

// Each --y must hold as well, on buscar, cambiar, eliminar (on trial) and resumen.
void TestCliSummary::furtherConditions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QStringList>("lines");
    // ELV<10 holds for a, b and d; combined with GLD>1000000 (b, c, d) it leaves b and d.
    const QStringList lowLevel{"--y", "STATS", "ELV", "<10"};
    QTest::newRow("buscar, one") << (QStringList{"buscar", "STATS", "GLD", ">1000000"} + lowLevel) << 0
                                 << QStringList{"b.chr", "d.chr"};
    // Section and key of this --y are given in lower case yet match INVENTORY and Obj1; d lacks
    // Obj1, so only b remains.
    QTest::newRow("buscar, two") << (QStringList{"buscar", "STATS", "GLD", ">1000000"} + lowLevel
                                     + QStringList{"--y", "inventory", "obj1", "10-1"})
                                 << 0 << QStringList{"b.chr"};
    // Both conditions apply to GLD: >1000000 keeps b, c and d, and <4000000 drops c at 5000000.
    QTest::newRow("buscar, the same key") << QStringList{"buscar", "STATS", "GLD", ">1000000", "--y", "STATS", "GLD", "<4000000"}
                                          << 0 << QStringList{"b.chr", "d.chr"};
    // GLD<100 keeps a and e, and neither reaches ELV 60, so nothing matches and the run exits with
    // 1 and prints nothing.
    QTest::newRow("buscar, none holds") << (QStringList{"buscar", "STATS", "GLD", "<100"} + QStringList{"--y", "STATS", "ELV", ">=60"})
                                        << 1 << QStringList{};
    // Only d lacks Obj1, and it is the one file matched by =0, while the "10-1" in the others is
    // not.
    QTest::newRow("buscar, a missing key reads empty") << QStringList{"buscar", "STATS", "GLD", ">0", "--y", "INVENTORY", "Obj1", "=0"}
                                                       << 0 << QStringList{"d.chr"};
    // --todas takes no key: any STATS value over 1000000 qualifies, which here only GLD can reach.
    QTest::newRow("buscar --todas") << (QStringList{"buscar", "--todas", "STATS", ">1000000"} + lowLevel) << 0
                                    << QStringList{"b.chr", "d.chr"};
    // On trial, the changing and deleting commands list the files they would touch, filtered by
    // --y as buscar is.
    QTest::newRow("cambiar, trial") << (QStringList{"cambiar", "--prueba", "STATS", "GLD", ">1000000", "0"} + lowLevel) << 0
                                    << QStringList{"b.chr", "d.chr"};
    QTest::newRow("eliminar, trial") << (QStringList{"eliminar", "--prueba", "STATS", "GLD", ">1000000"} + lowLevel) << 0
                                     << QStringList{"b.chr", "d.chr"};
}

void TestCliSummary::furtherConditions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exit);
    QFETCH(QStringList, lines);
    Fixture f;
    writeFive(f);
    const CliRun run = runCli(with(arguments, f));
    QCOMPARE(run.exit, exit);
    // The listed names must match in order as well as in content.
    QCOMPARE(run.lines(), lines);
}

// The key written and the files it is written into; where the key is
// missing from its section, it is added at the section's end.
void TestCliSummary::writesAnotherKey_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("dAfter");
    const QByteArray dWithItem = character(4, 3000000, {"CantidadItems=0", "Obj2=57-1"});
    // ELV<5 picks a (2), b (3) and d (4). d has no Obj1, so the line is appended to its inventory
    // after CantidadItems=0.
    QTest::newRow("a key the files hold") << QStringList{"cambiar", "STATS", "ELV", "<5", "--escribir", "INVENTORY", "Obj1", "57-1"}
                                          << QStringList{"a.chr", "b.chr", "d.chr"}
                                          << character(4, 3000000, {"CantidadItems=0", "Obj1=57-1"});
    // The key is typed OBJ2, but dWithItem expects Obj2, the spelling in the settings' key list.
    QTest::newRow("a key one file lacks") << QStringList{"cambiar", "STATS", "ELV", "<5", "--escribir", "INVENTORY", "OBJ2", "57-1"}
                                          << QStringList{"a.chr", "b.chr", "d.chr"} << dWithItem;
    // GLD>2500000 leaves only d (3000000) of a, b and d.
    QTest::newRow("with --y") << QStringList{"cambiar", "STATS", "ELV", "<5", "--y", "STATS", "GLD", ">2500000",
                                             "--escribir", "INVENTORY", "Obj2", "57-1"}
                              << QStringList{"d.chr"} << dWithItem;
    // Options may come before the positional arguments; ELV=4 matches d alone.
    QTest::newRow("options before the arguments") << QStringList{"cambiar", "--escribir", "INVENTORY", "Obj2", "57-1", "STATS", "ELV", "=4"}
                                                  << QStringList{"d.chr"} << dWithItem;
}

void TestCliSummary::writesAnotherKey()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, dAfter);
    Fixture f;
    writeFive(f);
    const QMap<QString, QByteArray> before = characters(f);
    // --json makes each changed file one object, which run.objects() reads below.
    const CliRun run = runCli(with(arguments + QStringList{"--json"}, f));
    QCOMPARE(run.exit, 0);
    QStringList changed;
    for (const QJsonObject& line : run.objects()) {
        changed.append(line.value("archivo").toString());
        QCOMPARE(line.value("seccion").toString(), QStringLiteral("INVENTORY"));
        QCOMPARE(line.value("valor").toString(), QStringLiteral("57-1"));
        QCOMPARE(line.value("accion").toString(), QStringLiteral("cambiado"));
    }
    QCOMPARE(changed, lines);
    QCOMPARE(f.read("charfile/d.chr"), dAfter);
    // Files outside the run must keep every byte, and written ones must still carry their ELV line
    // right after the [STATS] header.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!lines.contains(it.key()))
            QCOMPARE(f.read("charfile/" + it.key()), it.value());
        else   // only the written line differs; the tested key is as it was
            QVERIFY(f.read("charfile/" + it.key()).contains("\r\n[STATS]\r\nELV="));
    }
    // One run leaves exactly one backup folder, whose run.txt records the tested key and the
    // written section, key and value.
    const QString record = QString::fromUtf8(f.read("respaldo/" + onlyRun(f) + "/run.txt"));
    QVERIFY2(record.contains("Clave: ELV\r\n"), qPrintable(record));
    QVERIFY(record.contains("Sección escrita: INVENTORY\r\nClave escrita: Obj"));
    QVERIFY(record.contains("Valor nuevo: 57-1\r\n"));
    // The Y line appears exactly when the row passed --y.
    QCOMPARE(record.contains("Y: STATS\tGLD\t>2500000\r\n"), arguments.contains("--y"));
    const CliRun listed = runCli(with({"respaldos", "--json"}, f));
    // The backup list names the written key as recorded, so the row typed OBJ2 expects Obj2.
    QCOMPARE(listed.objects().first().value("clave_escrita").toString(), record.contains("Obj2") ? "Obj2" : "Obj1");
}

// A file without the written section is never given one: the run, and its
// trial, stop there, saying why; the files before it are changed and kept.
void TestCliSummary::stopsAtAFileWithoutTheWrittenSection_data()
{
    QTest::addColumn<bool>("trial");
    QTest::newRow("run") << false;
    QTest::newRow("trial") << true;
}

void TestCliSummary::stopsAtAFileWithoutTheWrittenSection()
{
    QFETCH(bool, trial);
    Fixture f;
    writeFive(f);
    // A level-1 character with no [INVENTORY]; under ELV<5 it is matched along with a, b and d.
    const QByteArray bare = character(1, 5, {});
    // Replacing c puts the bare file between b and d in name order, so the run meets it third.
    f.write("charfile/c.chr", bare);
    const QByteArray d = f.read("charfile/d.chr");
    QStringList arguments{"cambiar", "STATS", "ELV", "<5", "--escribir", "INVENTORY", "Obj1", "57-1"};
    if (trial)
        arguments << "--prueba";
    const CliRun run = runCli(with(arguments, f));
    QCOMPARE(run.exit, 2);
    // a and b come before c and are listed in both the run and its trial; d, after c, is never
    // reached.
    QCOMPARE(run.lines(), (QStringList{"a.chr", "b.chr"}));
    QVERIFY2(QString::fromUtf8(run.err).contains("c.chr: no tiene la sección [INVENTORY], y la corrida no agrega secciones"),
             run.err.constData());
    QCOMPARE(f.read("charfile/c.chr"), bare);
    QCOMPARE(f.read("charfile/d.chr"), d);
    // A trial writes no backup folder, while a real run keeps one whose record ends with its
    // result line.
    if (trial)
        QVERIFY(!QFileInfo::exists(f.file("respaldo")));
    else
        QVERIFY(f.read("respaldo/" + onlyRun(f) + "/run.txt").endsWith("Resultado: fall\xc3\xb3\r\n"));
}

void TestCliSummary::refusesBadLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // --y needs three words, and here CONDICION is missing.
    QTest::newRow("--y cut short") << QStringList{"buscar", "STATS", "GLD", ">1", "--y", "STATS", "ELV"}
                                   << "faltan SECCION CLAVE CONDICION después de --y";
    // Thousands separators are refused because the whole condition must parse.
    QTest::newRow("--y not whole") << QStringList{"resumen", "STATS", "GLD", "--y", "STATS", "ELV", "<1.000.000"}
                                   << "«<1.000.000» no se lee entera";
    QTest::newRow("--y empty on a change") << QStringList{"cambiar", "STATS", "GLD", ">1", "7", "--y", "STATS", "ELV", ""}
                                           << "la condición de --y STATS ELV está vacía";
    // Only keys listed in the settings are accepted after --y.
    QTest::newRow("--y on an unlisted key") << QStringList{"eliminar", "STATS", "GLD", ">1", "--y", "STATS", "BANCO", "=1"}
                                            << "la clave «BANCO»";
    QTest::newRow("--y on an unknown section") << QStringList{"buscar", "STATS", "GLD", ">1", "--y", "BANCO", "GLD", "=1"}
                                               << "la sección «BANCO»";
    // A lone ! as a condition is refused, with a message naming the form '!=0'.
    QTest::newRow("--y bare bang") << QStringList{"cambiar", "STATS", "GLD", ">1", "7", "--y", "STATS", "ELV", "!"} << "'!=0'";
    QTest::newRow("--y of another command") << QStringList{"listar", "--y", "STATS", "ELV", "<1"} << "no es del comando listar";
    QTest::newRow("--escribir cut short") << QStringList{"cambiar", "STATS", "ELV", "<5", "--escribir", "INVENTORY"}
                                          << "faltan SECCION CLAVE VALOR después de --escribir";
    // A word starting with -- is not taken as VALOR, so the triple counts as cut short.
    QTest::newRow("--escribir taking an option") << QStringList{"cambiar", "STATS", "ELV", "<5", "--escribir", "INVENTORY", "Obj1", "--prueba"}
                                                 << "faltan SECCION CLAVE VALOR después de --escribir";
    QTest::newRow("--y taking an option") << QStringList{"eliminar", "STATS", "GLD", ">1", "--y", "STATS", "ELV", "--prueba"}
                                          << "faltan SECCION CLAVE CONDICION después de --y";
    // A positional VALOR together with --escribir leaves 9 as a surplus word.
    QTest::newRow("--escribir and VALOR") << QStringList{"cambiar", "STATS", "ELV", "<5", "9", "--escribir", "INVENTORY", "Obj1", "1"}
                                          << "sobra «9»";
    QTest::newRow("--escribir twice") << QStringList{"cambiar", "STATS", "ELV", "<5", "--escribir", "INVENTORY", "Obj1", "1",
                                                     "--escribir", "INVENTORY", "Obj2", "1"}
                                      << "la opción --escribir va una sola vez";
    QTest::newRow("--escribir on eliminar") << QStringList{"eliminar", "STATS", "ELV", "<5", "--escribir", "INVENTORY", "Obj1", "1"}
                                            << "no es del comando eliminar";
    QTest::newRow("--escribir an unlisted key") << QStringList{"cambiar", "STATS", "ELV", "<5", "--escribir", "INVENTORY", "Obj9", "1"}
                                                << "la clave «Obj9»";
    // A value holding CRLF would put a second line, GLD=9, into the file, so it is refused.
    QTest::newRow("--escribir a line break") << QStringList{"cambiar", "STATS", "ELV", "<5", "--escribir", "INVENTORY", "Obj1", "1\r\nGLD=9"}
                                             << "saltos de línea";
    QTest::newRow("--top not a number") << QStringList{"resumen", "STATS", "GLD", "--top", "diez"} << "--top lleva un número entero";
    // The = form of --top is accepted as syntax, but a negative count is refused.
    QTest::newRow("--top below zero") << QStringList{"resumen", "STATS", "GLD", "--top=-1"} << "--top lleva un número entero";
    QTest::newRow("--top alone") << QStringList{"resumen", "STATS", "GLD", "--top"} << "falta N después de --top";
    QTest::newRow("resumen --todas") << QStringList{"resumen", "STATS", "--todas"} << "no es del comando resumen";
    QTest::newRow("resumen without a key") << QStringList{"resumen", "STATS"} << "falta el argumento CLAVE";
}

void TestCliSummary::refusesBadLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    Fixture f;
    writeFive(f);
    const QMap<QString, QByteArray> before = characters(f);
    // The folder first: an option's words are taken as they come.
    const CliRun run = runCli(QStringList{"--carpeta", f.path()} + arguments);
    // Every bad line exits with 2, prints nothing to standard output, leaves the files as they
    // were and creates no backup folder.
    QCOMPARE(run.exit, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    QCOMPARE(characters(f), before);
    QVERIFY(!QFileInfo::exists(f.file("respaldo")));
}

void TestCliSummary::restoreUndoesAWriteOfAnotherKey()
{
    Fixture f;
    writeFive(f);
    const QMap<QString, QByteArray> before = characters(f);
    // Writes Obj2 into a, b and d, so the folder differs from the snapshot.
    const CliRun run = runCli(with({"cambiar", "STATS", "ELV", "<5", "--escribir", "INVENTORY", "Obj2", "57-1"}, f));
    QCOMPARE(run.exit, 0);
    QVERIFY(characters(f) != before);
    // restaurar takes the name of the run's backup folder.
    const CliRun put = runCli(with({"restaurar", onlyRun(f)}, f));
    QCOMPARE(put.exit, 0);
    // Each written file is reported as rewritten, in name order; c and e were never touched.
    QCOMPARE(put.lines(), (QStringList{"a.chr\treescrito", "b.chr\treescrito", "d.chr\treescrito"}));
    // The folder must equal the snapshot byte for byte, including d, which had no Obj2 before.
    QCOMPARE(characters(f), before);
}

void TestCliSummary::helps()
{
    Fixture empty;
    const QString resumen = QString::fromUtf8(runCli({"resumen", "--help"}, empty.path()).out);
    QVERIFY2(resumen.contains("Uso: velmora-cli resumen [--top N] [--y SECCION CLAVE CONDICION]... SECCION CLAVE"),
             qPrintable(resumen));
    QVERIFY(resumen.contains("  --top N"));
    QVERIFY(resumen.contains("--json"));
    const QString cambiar = QString::fromUtf8(runCli({"cambiar", "--help"}, empty.path()).out);
    QVERIFY(cambiar.contains("  --escribir SECCION CLAVE VALOR\n"));
    // cambiar's help must tell that --escribir does not add what is missing.
    QVERIFY(cambiar.contains("no la agrega"));
    // All four commands that take conditions must document --y; eliminar-nombre, below, must not.
    for (const QString command : {"buscar", "cambiar", "eliminar", "resumen"})
        QVERIFY2(runCli({command, "--help"}, empty.path()).out.contains("  --y SECCION CLAVE CONDICION\n"), qPrintable(command));
    QVERIFY(!runCli({"eliminar-nombre", "--help"}, empty.path()).out.contains("--y"));
    QVERIFY(runCli({"--help"}, empty.path()).out.contains("  resumen "));
}

QTEST_GUILESS_MAIN(TestCliSummary)
#include "test_cli_summary.moc"
