/*
 * Qt Test cases for the file report pane of frmMain. The pane opens a character file into the
 * FileReport table and adds descriptions from the data files and settings. It loads a clicked row
 * into the value editor and writes one value back into the file. Its bookmark buttons jump to
 * section headers. Each test builds a Fixture folder, loads frmMain, and drives reportPane and
 * controls. It compares the table as "key|value|description" strings, the editor boxes, the file's
 * bytes and the caught messages. The expectations rest on a few rules. A save touches only the
 * bytes of one value. It rereads the file and shows it as it now is. It first waits out the quiet
 * period after a recent server save.
 */
#include "frmMain.h"
#include "namelists.h"

#include "window.h"
#include "platform/faults.h"
#include "platform/quietperiod.h"
#include "reportview.h"
#include "runs/runrestore.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// Message and status texts are compared word for word with what the pane shows.
const QString kError = QStringLiteral("Error al procesa directiva!");
const QString kSaved = QStringLiteral("Valores guardados ... Esperando laburo...");
const QString kNotSaved = QStringLiteral("No se guardaron los valores ... Esperando laburo...");
const QString kUndefined = QStringLiteral("Indefinido");
const QString kComment = QStringLiteral("Es un comentario (empieza con ;): el servidor no lo lee.");
const QString kTooLong = QStringLiteral("Este valor es demasiado largo para editarlo acá (más de un millón de "
                                        "caracteres): no se guardó nada.");
// The longest value the editor lets you edit, in characters. Longer values load read-only and
// cannot be saved from the box.
constexpr int kEditable = 1024 * 1024;
// The longest text a table cell shows whole. Longer texts are cut to this many characters plus an
// ellipsis.
constexpr int kShown = int(ReportModel::kShownCharacters);

QString savedElsewhere(int line, const QString& key, const QString& section)
{
    return QStringLiteral("Se guardó la línea %1: es la primera %2 de [%3], la que lee el juego. "
                          "La fila que elegiste quedó como estaba.")
        .arg(line)
        .arg(key, section);
}

// A Windows-1252 text of that many characters, not one repeated character.
QByteArray longValue(int length)
{
    // The text has 14 characters. Index i takes text[i % 14], and sizeof minus one leaves out the
    // terminating zero.
    static const char text[] = "Se\xF1or de Nix, ";
    QByteArray value;
    // Reserving first avoids repeated growth for the 2 MB and 5 MB values built here.
    value.reserve(length);
    for (int i = 0; i < length; ++i)
        value += text[i % (sizeof(text) - 1)];
    return value;
}

// The file's lines as table() shows them, descriptions left out.
QStringList fileRows(const QByteArray& content)
{
    QStringList out;
    // Lines are split on LF only. This is enough for the CR LF files it is given, because each CR
    // is chopped below.
    QList<QByteArray> lines = content.split('\n');
    // A file ending in a line end leaves an empty last piece, which is not a row.
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray line : lines) {
        line.chop(line.endsWith('\r') ? 1 : 0);
        // The split is at the first '=', so "a=b=c" gives key "a" and value "b=c", the same as the
        // table.
        const qsizetype eq = line.indexOf('=');
        // A line without '=' goes whole into the first column. For example, "[STATS]" becomes
        // "[STATS]||" and "GLD=7" becomes "GLD|7|".
        out.append(eq < 0 ? QString::fromLatin1(line) + "||"
                          : QString::fromLatin1(line.left(eq)) + "|" + QString::fromLatin1(line.mid(eq + 1)) + "|");
    }
    return out;
}

QStringList withoutDescriptions(const QStringList& rows)
{
    QStringList out;
    for (const QString& row : rows)
        out.append(row.left(row.lastIndexOf('|') + 1));
    return out;
}

// Every row as "text|value|description".
QStringList table(const ReportView* t)
{
    QStringList out;
    for (int i = 0; i < t->count(); ++i)
        out.append(cell(t, i, 0) + "|" + cell(t, i, 1) + "|" + cell(t, i, 2));
    return out;
}

QStringList editor(const frmMain& w)
{
    // The section, key and value boxes, then "on" or "off" for whether the save button is enabled.
    return {controls(w).txtApp->text(), controls(w).txtKey->text(), controls(w).txtVal->text(), controls(w).btnGuardar->isEnabled() ? "on" : "off"};
}

// What the editor shows after a reset: three undefined boxes and the save button off.
const QStringList kEmptyEditor = {kUndefined, kUndefined, kUndefined, "off"};

QByteArray spells()
{
    // Spell sections HECHIZO1 and HECHIZO12 only. The descriptions rows look up spells by number
    // in them.
    return crlf({"[INIT]", "NumeroHechizos=12", "", "[HECHIZO1]", "Nombre=Dardo M\xE1gico", "ManaRequerido=10", "",
                 "[HECHIZO12]", "Nombre=Curar Heridas", ""});
}

QByteArray objects()
{
    // Object sections OBJ5 and OBJ57, whose names are the expected descriptions of the object
    // rows.
    return crlf({"[INIT]", "NumOBJs=57", "", "[OBJ5]", "Name=Espada Larga", "", "[OBJ57]", "Name=Poci\xF3n Roja",
                 "Valor=20", ""});
}

// A fixture with the settings, the two data files and the given characters.
void prepare(Fixture& fx, std::initializer_list<std::pair<QString, QByteArray>> characters)
{
    // Both data files are written into dat/ next to the standard settings, so descriptions can be
    // looked up.
    fx.standard(characters);
    fx.write("dat/Hechizos.dat", spells());
    fx.write("dat/OBJ.dat", objects());
}

void clickRow(QAbstractItemView* view, const QModelIndex& row)
{
    // The view scrolls to the row first, so that its visual rect lies inside the viewport. A real
    // click then goes through the view's own click handling, unlike a direct FileReport_ItemClick
    // call.
    view->scrollTo(row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
}

// [INIT] in row 0, [STATS] in row 101, [HECHIZOS] in row 201 with two rows after it.
QByteArray longFile()
{
    QByteArray content = crlf({"[INIT]"});
    // The loop gives rows 1 to 200. i == 100 lands on row 101 and writes the [STATS] header there
    // in place of k100, so k189 is row 190.
    for (int i = 0; i < 200; ++i)
        content += (i == 100 ? QByteArray("[STATS]") : "k" + QByteArray::number(i) + "=1") + "\r\n";
    return content + crlf({"[HECHIZOS]", "H1=1", "H2=1"});
}

// 18 lines give 18 rows. Row 10, "Obj1=57-1-0", gets a description from OBJ57. The second [INIT]
// at the end is a later section of the same name.
const QByteArray kCharacter = crlf({"[INIT]", "Genero=Hombre", "Desc=Se\xF1or de Nix", "", "[STATS]", "GLD=272",
                                    "MaxHP=243", "Nivel=12", "Nivel = 3", "[INVENTORY]", "Obj1=57-1-0", "Obj2=5-3-0",
                                    "[HECHIZOS]", "H1=1", "[Skills]", "SK1=78", "[INIT]", "Otra=1"});

}  // namespace

// Each *_data slot supplies the rows for the slot of the same name.
class TestReport : public QObject {
    Q_OBJECT
private slots:
    void lineShapes_data();
    void lineShapes();
    void descriptions_data();
    void descriptions();
    void unreadableFiles_data();
    void unreadableFiles();
    void openFromFileList();
    void openFromResults();
    void reopenRebuilds();
    void descriptionsFollowChangedDataFiles();
    void undefineModeWords_data();
    void undefineModeWords();
    void rowClick_data();
    void rowClick();
    void saveKeepsEveryOtherByte();
    void saveByEnter();
    void saveCanBeRestored();
    void saveFailures_data();
    void saveFailures();
    void saveAfterBookmarkUpdatesLoadedRow();
    void longValues_data();
    void longValues();
    void longLinesShownCut_data();
    void longLinesShownCut();
    void duplicateKeys_data();
    void duplicateKeys();
    void saveAfterFileChangedOnDisk();
    void saveShowsTheFileAsItIsNow_data();
    void saveShowsTheFileAsItIsNow();
    void saveKeepsTheSavedRowInView();
    void commentLinesReadOnly_data();
    void commentLinesReadOnly();
    void keyboardOpensFiles_data();
    void keyboardOpensFiles();
    void listTakingFocusOpensNothing();
    void bookmarks_data();
    void bookmarks();
    void bookmarkPutsHeaderOnTop_data();
    void bookmarkPutsHeaderOnTop();
    void newReportShowsItsFirstRows();
    void saveWaitsForTheServer_data();
    void saveWaitsForTheServer();
};

void TestReport::lineShapes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("empty file") << QByteArray() << QStringList();
    // Rows show "key|value|description". A line without '=' fills only the first column, and a
    // blank line gives "||".
    QTest::newRow("blank line and header") << crlf({"", "[INIT]"}) << QStringList{"||", "[INIT]||"};
    QTest::newRow("value holds =") << crlf({"a=b=c"}) << QStringList{"a|b=c|"};
    QTest::newRow("empty key") << crlf({"=5"}) << QStringList{"|5|"};
    // Blanks around '=' and around a header are kept in the cells as they are in the file.
    QTest::newRow("blanks kept") << crlf({"Nivel = 3", "  x  =  ", " [S] "}) << QStringList{"Nivel | 3|", "  x  |  |", " [S] ||"};
    QTest::newRow("no = shown whole") << crlf({"just text", ";comment"}) << QStringList{"just text||", ";comment||"};
    // Unlike the options box, the report treats a lone LF as a line end, as it does a lone CR.
    QTest::newRow("LF ends") << QByteArray("[A]\nk=1\n\nj=2\n") << QStringList{"[A]||", "k|1|", "||", "j|2|"};
    QTest::newRow("CR ends") << QByteArray("[A]\rk=1\r\rj=2\r") << QStringList{"[A]||", "k|1|", "||", "j|2|"};
    QTest::newRow("mixed ends, last line open") << QByteArray("a=1\r\nb=2\nc=3\rd=4") << QStringList{"a|1|", "b|2|", "c|3|", "d|4|"};
    // CR then CR LF gives an empty row between the two lines.
    QTest::newRow("CR CR LF") << QByteArray("a=1\r\r\nb=2") << QStringList{"a|1|", "||", "b|2|"};
    QTest::newRow("single blank line") << QByteArray("\r\n") << QStringList{"||"};
    // Unmarked bytes above 0x7F are shown as Windows-1252 characters.
    QTest::newRow("cp1252 text") << crlf({"Desc=Se\xF1or de \xC1vila \x80", "Due\xF1o"})
                                 << QStringList{QString::fromUtf8("Desc|Señor de Ávila €|"), QString::fromUtf8("Dueño||")};
}

void TestReport::lineShapes()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, rows);
    Fixture fx;
    prepare(fx, {{"Uno.chr", content}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    reportPane(w).Reporter("Uno.chr");
    QCOMPARE(table(controls(w).FileReport), rows);
    // The label names the opened file. No message is shown for any shape of line.
    QCOMPARE(controls(w).lblFileName->text(), QStringLiteral("Uno.chr"));
    QCOMPARE(messages.messages, QStringList());
}

void TestReport::descriptions_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("description");
    // Each row is one line between "[X]" and "Last=1". Its expected description comes from the
    // settings or the data files.
    QTest::newRow("attribute") << QByteArray("AT1=15") << "Fuerza";
    // Blanks around the key do not stop an AT lookup.
    QTest::newRow("attribute, blanks in key") << QByteArray("AT1 = 15") << "Fuerza";
    QTest::newRow("attribute missing") << QByteArray("AT9=15") << "";
    QTest::newRow("skill") << QByteArray("SK2=40") << "Robar";
    // SK keys are matched case-sensitively, so only an upper-case "SK" prefix gets a skill name.
    QTest::newRow("skill lower case") << QByteArray("sk2=40") << "";
    QTest::newRow("skill mixed case") << QByteArray("Sk2=40") << "";
    // An H slot's value is a spell number: H1=12 names HECHIZO12, whatever the slot number.
    QTest::newRow("slot 1 holds spell 12") << QByteArray("H1=12") << "Curar Heridas";
    QTest::newRow("slot 12 holds spell 1") << QByteArray("H12=1") << QString::fromUtf8("Dardo Mágico");
    QTest::newRow("slot without a section of its own") << QByteArray("H2=1") << QString::fromUtf8("Dardo Mágico");
    // Spell 7 is within NumeroHechizos=12 but has no section, so it gets no description.
    QTest::newRow("slot holds a missing spell") << QByteArray("H1=7") << "";
    // The spell number must be plain digits. Leading zeros are accepted, but sign, blanks,
    // decimals, text, zero and numbers too big to hold give nothing.
    QTest::newRow("spell with leading zeros") << QByteArray("H3=012") << "Curar Heridas";
    QTest::newRow("spell zero") << QByteArray("H1=0") << "";
    QTest::newRow("spell negative") << QByteArray("H1=-1") << "";
    QTest::newRow("spell with sign") << QByteArray("H1=+1") << "";
    QTest::newRow("spell with blanks") << QByteArray("H1= 1") << "";
    QTest::newRow("spell not a number") << QByteArray("H1=Dardo") << "";
    QTest::newRow("spell number and text") << QByteArray("H1=1a") << "";
    QTest::newRow("spell with decimals") << QByteArray("H1=1.0") << "";
    QTest::newRow("spell empty value") << QByteArray("H1=") << "";
    QTest::newRow("spell beyond any number") << QByteArray("H1=99999999999999999999999") << "";
    QTest::newRow("spell H0") << QByteArray("H0=1") << "";
    QTest::newRow("spell lower case") << QByteArray("h1=1") << "";
    QTest::newRow("spell, H alone") << QByteArray("H=1") << "";
    // An object's number is the value up to its first '-', or the whole value. A key of just "Ob"
    // is enough, while an upper-case "OBJ" key gets nothing.
    QTest::newRow("object with -") << QByteArray("Obj4=57-1") << QString::fromUtf8("Poción Roja");
    QTest::newRow("object without -") << QByteArray("Obj4=57") << QString::fromUtf8("Poción Roja");
    QTest::newRow("object, only Ob") << QByteArray("Ob=5-2-0") << "Espada Larga";
    QTest::newRow("object upper case") << QByteArray("OBJ4=57-1") << "";
    QTest::newRow("object zero") << QByteArray("Obj20=0-0-0") << "";
    QTest::newRow("object empty value") << QByteArray("Obj1=") << "";
    QTest::newRow("no = no description") << QByteArray("SK2") << "";
    // A known object number under an unknown key gets no description.
    QTest::newRow("other key") << QByteArray("GLD=57-1") << "";
}

void TestReport::descriptions()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, description);
    Fixture fx;
    prepare(fx, {{"Uno.chr", crlf({"[X]", line, "Last=1"})}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    reportPane(w).Reporter("Uno.chr");
    // Three rows show that the line neither split nor merged into the next one.
    QCOMPARE(controls(w).FileReport->count(), 3);
    QCOMPARE(cell(controls(w).FileReport, 1, 2), description);
    // Last stays in row 2, so nothing after the tested line moved.
    QCOMPARE(cell(controls(w).FileReport, 2, 0), QStringLiteral("Last"));
    QCOMPARE(messages.messages, QStringList());
}

void TestReport::unreadableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("why");   // the line under the error text
    // Names with path parts, "." and ".." are all refused as not being in the characters folder.
    const QString notInFolder = QStringLiteral("no es un archivo de la carpeta de personajes.");
    QTest::newRow("missing file") << "Gone.chr" << QString::fromUtf8("ya no está.");
    QTest::newRow("folder") << "Folder.chr" << "es una carpeta.";
    QTest::newRow("unreadable file") << "Locked.chr" << "no hay permiso para leerlo.";
    QTest::newRow("up with backslash") << "..\\velmora.ini" << notInFolder;
    QTest::newRow("up with slash") << "../velmora.ini" << notInFolder;
    QTest::newRow("into a folder") << "Folder.chr/Inner.chr" << notInFolder;
    QTest::newRow("dot") << "." << notInFolder;
    QTest::newRow("dot dot") << ".." << notInFolder;
}

void TestReport::unreadableFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, why);
    Fixture fx;
    prepare(fx, {{"Uno.chr", crlf({"[INIT]", "a=1"})}, {"Folder.chr/Inner.chr", crlf({"[INIT]", "b=2"})},
                 {"Locked.chr", crlf({"[INIT]", "c=3"})}});
    // Held to the end of the test, alongside the read-failure hook set next.
    const FaultsCleared faults;
    // Reads of Locked.chr fail through the fault hook, which stands for a file with no read
    // permission.
    platform::faults::setReadFailure([](const QString& path) { return path.endsWith("Locked.chr"); });
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    // A good file is opened first, so that the table being emptied by the failure shows.
    reportPane(w).Reporter("Uno.chr");
    reportPane(w).Reporter(name);
    // The file and why, below the error text.
    QCOMPARE(messages.messages, QStringList{kError + '\n' + name + ": " + why});
    QCOMPARE(controls(w).FileReport->count(), 0);
    // The label still names the file that failed, even with the table empty.
    QCOMPARE(controls(w).lblFileName->text(), name);
    // The next report works as usual.
    reportPane(w).Reporter("Uno.chr");
    QCOMPARE(table(controls(w).FileReport), (QStringList{"[INIT]||", "a|1|"}));
    // The one message is from the failed file. The good report after it adds none.
    QCOMPARE(messages.messages.size(), 1);
}

void TestReport::openFromFileList()
{
    Fixture fx;
    prepare(fx, {{"Alfa.chr", kCharacter}, {"Beta.chr", crlf({"[INIT]", "x=1"})}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    for (QPushButton* b : controls(w).cmdBookmark)
        QVERIFY(!b->isEnabled());

    // The list is sorted by name, so entry 1 is Beta.chr.
    clickRow(controls(w).lvwFiles, controls(w).lvwFiles->model()->index(1, 0));
    QCOMPARE(controls(w).lblFileName->text(), QStringLiteral("Beta.chr"));
    QCOMPARE(table(controls(w).FileReport), (QStringList{"[INIT]||", "x|1|"}));
    for (QPushButton* b : controls(w).cmdBookmark)
        QVERIFY(b->isEnabled());

    // Loaded editor, then another file: the editor is emptied.
    reportPane(w).FileReport_ItemClick(controls(w).FileReport->row(1));
    // Row 1 of Beta is "x=1" under [INIT]. It loads with the save button on.
    QCOMPARE(editor(w), (QStringList{"INIT", "x", "1", "on"}));
    clickRow(controls(w).lvwFiles, controls(w).lvwFiles->model()->index(0, 0));
    QCOMPARE(controls(w).lblFileName->text(), QStringLiteral("Alfa.chr"));
    // Alfa is kCharacter, which has 18 rows.
    QCOMPARE(controls(w).FileReport->count(), 18);
    QCOMPARE(editor(w), kEmptyEditor);

    // A file deleted since the listing: message, empty table, editor reset all the same.
    reportPane(w).FileReport_ItemClick(reportRow(controls(w).FileReport, "GLD"));
    // The file is deleted after the listing, so its entry still shows in the list.
    QVERIFY(QFile::remove(fx.file("charfile/Beta.chr")));
    clickRow(controls(w).lvwFiles, controls(w).lvwFiles->model()->index(1, 0));
    // Clicking the deleted entry gives the missing-file message, and the editor is reset as for
    // any opening.
    QCOMPARE(messages.messages, QStringList{kError + QString::fromUtf8("\nBeta.chr: ya no está.")});
    QCOMPARE(controls(w).FileReport->count(), 0);
    QCOMPARE(editor(w), kEmptyEditor);
}

void TestReport::openFromResults()
{
    Fixture fx;
    prepare(fx, {{"Alfa.chr", kCharacter}, {"Beta.chr", crlf({"[INIT]", "x=1"})}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());

    // Filling the list opens nothing.
    controls(w).ResFiles->addItems({"Beta.chr", "Alfa.chr", "Beta.chr"});
    // Adding entries to the results list selects nothing and opens nothing, so the label keeps its
    // initial text.
    QCOMPARE(controls(w).FileReport->count(), 0);
    QCOMPARE(controls(w).lblFileName->text(), QStringLiteral("Nada que mostrar"));

    // Entry 1 is Alfa.chr: opening from the results list works by click.
    QTest::mouseClick(controls(w).ResFiles->viewport(), Qt::LeftButton, {}, controls(w).ResFiles->visualRect(controls(w).ResFiles->model()->index(1, 0)).center());
    QCOMPARE(controls(w).lblFileName->text(), QStringLiteral("Alfa.chr"));
    QCOMPARE(controls(w).FileReport->count(), 18);
    // Opening from the results also enables the bookmarks.
    QVERIFY(controls(w).cmdBookmark[9]->isEnabled());

    // A click on the entry already chosen opens it again.
    reportPane(w).FileReport_ItemClick(reportRow(controls(w).FileReport, "GLD"));
    // The click lands on the entry already current, yet the file is opened again and the editor
    // reset.
    QTest::mouseClick(controls(w).ResFiles->viewport(), Qt::LeftButton, {}, controls(w).ResFiles->visualRect(controls(w).ResFiles->model()->index(1, 0)).center());
    QCOMPARE(editor(w), kEmptyEditor);

    // The arrow keys choose entries too.
    QTest::keyClick(controls(w).ResFiles, Qt::Key_Down);
    // Down moves to entry 2, Beta.chr, and opens it.
    QCOMPARE(controls(w).lblFileName->text(), QStringLiteral("Beta.chr"));
    QCOMPARE(table(controls(w).FileReport), (QStringList{"[INIT]||", "x|1|"}));

    // Emptying the list opens nothing; a hand-entered name with a path is refused.
    controls(w).ResFiles->clear();
    // Clearing the list leaves the shown file as it was.
    QCOMPARE(controls(w).lblFileName->text(), QStringLiteral("Beta.chr"));
    controls(w).ResFiles->addItem("..\\velmora.ini");
    QTest::mouseClick(controls(w).ResFiles->viewport(), Qt::LeftButton, {}, controls(w).ResFiles->visualRect(controls(w).ResFiles->model()->index(0, 0)).center());
    // A name with a path is refused even from the results list, and the label names it as given.
    QCOMPARE(controls(w).lblFileName->text(), QStringLiteral("..\\velmora.ini"));
    QCOMPARE(controls(w).FileReport->count(), 0);
    QCOMPARE(messages.messages,
             QStringList{kError + "\n..\\velmora.ini: no es un archivo de la carpeta de personajes."});
    QCOMPARE(editor(w), kEmptyEditor);
}

void TestReport::reopenRebuilds()
{
    Fixture fx;
    prepare(fx, {{"Alfa.chr", kCharacter}});
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    reportPane(w).Reporter("Alfa.chr");
    // Opening the same file twice must give the same rows, not the first report's rows followed by
    // the second's.
    const QStringList first = table(controls(w).FileReport);
    reportPane(w).Reporter("Alfa.chr");
    QCOMPARE(table(controls(w).FileReport), first);
    QCOMPARE(first.size(), 18);
    QCOMPARE(first[10], QString::fromUtf8("Obj1|57-1-0|Poción Roja"));
    // Desc has no rule for a description, so its third column is empty.
    QCOMPARE(first[2], QString::fromUtf8("Desc|Señor de Nix|"));
}

void TestReport::descriptionsFollowChangedDataFiles()
{
    Fixture fx;
    // One line for each kind of description: object, spell and skill.
    prepare(fx, {{"Uno.chr", crlf({"[X]", "Obj1=5-1", "H1=1", "SK1=3"})}});
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    reportPane(w).Reporter("Uno.chr");
    QCOMPARE(table(controls(w).FileReport),
             (QStringList{"[X]||", "Obj1|5-1|Espada Larga", QString::fromUtf8("H1|1|Dardo Mágico"), "SK1|3|Magia"}));

    // Same sizes, written at once: the changes still show at the next report.
    fx.write("dat/OBJ.dat", QByteArray(objects()).replace("Espada Larga", "Hacha Grande"));
    // Each replacement keeps its text's length, so each file keeps its size and only its content
    // differs.
    fx.write("dat/Hechizos.dat", QByteArray(spells()).replace("Dardo", "Rayo!"));
    fx.write("velmora.ini", standardSettings().replace("SK1=Magia", "SK1=Magos"));
    reportPane(w).Reporter("Uno.chr");
    QCOMPARE(table(controls(w).FileReport),
             (QStringList{"[X]||", "Obj1|5-1|Hacha Grande", QString::fromUtf8("H1|1|Rayo! Mágico"), "SK1|3|Magos"}));

    // A data file gone, then back.
    QVERIFY(QFile::remove(fx.file("dat/OBJ.dat")));
    // With OBJ.dat gone the object row has no description and no message is shown. Once the file
    // is back, the description is found again.
    reportPane(w).Reporter("Uno.chr");
    QCOMPARE(cell(controls(w).FileReport, 1, 2), QString());
    fx.write("dat/OBJ.dat", objects());
    reportPane(w).Reporter("Uno.chr");
    QCOMPARE(cell(controls(w).FileReport, 1, 2), QStringLiteral("Espada Larga"));
}

void TestReport::undefineModeWords_data()
{
    QTest::addColumn<QString>("word");
    // resetsEditor expects the editor emptied. enablesBookmarks expects every bookmark button on.
    QTest::addColumn<bool>("resetsEditor");
    QTest::addColumn<bool>("enablesBookmarks");
    // Only the exact lower-case word resets the editor. Case changes, a trailing blank or other
    // words do nothing.
    QTest::newRow("singmod") << "singmod" << true << false;
    // Only the exact word bmbuttson turns the bookmarks on. The rows expect them off after every
    // other word.
    QTest::newRow("bmbuttson") << "bmbuttson" << false << true;
    QTest::newRow("Singmod") << "Singmod" << false << false;
    QTest::newRow("SINGMOD") << "SINGMOD" << false << false;
    QTest::newRow("bmbuttsoN") << "bmbuttsoN" << false << false;
    QTest::newRow("singmod with space") << "singmod " << false << false;
    QTest::newRow("other") << "reset" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestReport::undefineModeWords()
{
    QFETCH(QString, word);
    QFETCH(bool, resetsEditor);
    QFETCH(bool, enablesBookmarks);
    Fixture fx;
    prepare(fx, {{"Alfa.chr", kCharacter}});
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    reportPane(w).Reporter("Alfa.chr");
    // The editor is loaded with GLD first, so that a reset can be seen.
    reportPane(w).FileReport_ItemClick(reportRow(controls(w).FileReport, "GLD"));
    const QStringList loaded = editor(w);
    reportPane(w).undefine(word);
    QCOMPARE(editor(w), resetsEditor ? kEmptyEditor : loaded);
    for (QPushButton* b : controls(w).cmdBookmark)
        QCOMPARE(b->isEnabled(), enablesBookmarks);
}

void TestReport::rowClick_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected");
    // Rows: 0 Top, 1 blank, 2 [STATS], 3 GLD, 4 MaxHP, 5 free text, 6 blank, 7 Nivel=12, 8 "Nivel
    // = 3", 9 "=5", 10 "[ODD ] ", 11 Key, 12 "[", 13 k=1.
    const QByteArray file = crlf({"Top=1", "", "[STATS]", "GLD=272", "MaxHP=243", "free text", "", "Nivel=12",
                                  "Nivel = 3", "=5", "[ODD ] ", "Key=v a l", "[", "k=1"});
    // Rows above the first header, headers, lines without '=' and blank lines all reset the
    // editor.
    QTest::newRow("above the first header") << file << 0 << kEmptyEditor;
    QTest::newRow("blank above the first header") << file << 1 << kEmptyEditor;
    QTest::newRow("header") << file << 2 << kEmptyEditor;
    QTest::newRow("first key of section") << file << 3 << QStringList{"STATS", "GLD", "272", "on"};
    QTest::newRow("line without =") << file << 5 << kEmptyEditor;
    QTest::newRow("blank line in section") << file << 6 << kEmptyEditor;
    QTest::newRow("rows between") << file << 7 << QStringList{"STATS", "Nivel", "12", "on"};
    // The key and value keep their blanks: "Nivel " and " 3".
    QTest::newRow("blanks kept") << file << 8 << QStringList{"STATS", "Nivel ", " 3", "on"};
    QTest::newRow("empty key") << file << 9 << QStringList{"STATS", "", "5", "on"};
    // The section is the header line without its first and last characters: "[ODD ] " gives "ODD
    // ]", and "[" gives an empty section name.
    QTest::newRow("header with trailing blank") << file << 11 << QStringList{"ODD ]", "Key", "v a l", "on"};
    QTest::newRow("one-character header") << file << 13 << QStringList{"", "k", "1", "on"};
}

void TestReport::rowClick()
{
    QFETCH(QByteArray, content);
    QFETCH(int, row);
    QFETCH(QStringList, expected);
    Fixture fx;
    prepare(fx, {{"Uno.chr", content}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    reportPane(w).Reporter("Uno.chr");
    // Load some row first, so that a reset shows.
    reportPane(w).FileReport_ItemClick(controls(w).FileReport->row(4));
    QCOMPARE(editor(w), (QStringList{"STATS", "MaxHP", "243", "on"}));
    clickRow(controls(w).FileReport, controls(w).FileReport->row(row));
    QCOMPARE(editor(w), expected);
    // The clicked row becomes current even when the editor resets.
    QCOMPARE(controls(w).FileReport->currentIndex().row(), row);
    QCOMPARE(messages.messages, QStringList());
}

void TestReport::saveKeepsEveryOtherByte()
{
    // Mixed line ends, blanks, accents, no end on the last line: all kept.
    const QByteArray before = "[INIT]\r\nDesc=Se\xF1or\nGLD = 10\r\n\r\n[STATS]\rGLD=272\r\nELV=3";
    // Rows: 0 [INIT], 1 Desc, 2 "GLD = 10", 3 blank, 4 [STATS], 5 GLD=272 after the lone CR, 6
    // ELV=3 with no line end.
    Fixture fx;
    prepare(fx, {{"Uno.chr", before}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    reportPane(w).Reporter("Uno.chr");
    clickRow(controls(w).FileReport, controls(w).FileReport->row(5));
    QCOMPARE(editor(w), (QStringList{"STATS", "GLD", "272", "on"}));
    controls(w).txtVal->setText(QString::fromUtf8("9 año"));
    // A real click on the save button, not the handler called directly.
    QTest::mouseClick(controls(w).btnGuardar, Qt::LeftButton);
    // Only the value bytes of row 5 change. "9 año" is written as single bytes, and every other
    // line end, blank and byte stays.
    QCOMPARE(fx.read("charfile/Uno.chr"), QByteArray("[INIT]\r\nDesc=Se\xF1or\nGLD = 10\r\n\r\n[STATS]\rGLD=9 a\xF1o\r\nELV=3"));
    QCOMPARE(cell(controls(w).FileReport, 5, 1), QString::fromUtf8("9 año"));
    QCOMPARE(controls(w).lblStatus->text(), kSaved);
    // After saving, the editor keeps the saved row with its new value.
    QCOMPARE(editor(w), (QStringList{"STATS", "GLD", QString::fromUtf8("9 año"), "on"}));

    // The key with blanks around "=": only its value bytes change.
    clickRow(controls(w).FileReport, controls(w).FileReport->row(2));
    // Row 2 is the GLD of [INIT], not the one just saved in [STATS]. The save targets the row's
    // own section.
    QCOMPARE(editor(w), (QStringList{"INIT", "GLD ", " 10", "on"}));
    controls(w).txtVal->setText(" 11");
    // The file was saved moments ago (by the last save): each save waits
    // out the quiet period first, the window going on meanwhile.
    reportPane(w).btnGuardar_Click();
    // QTRY is needed because the save completes after the quiet period, not during the call.
    QTRY_COMPARE(controls(w).lblStatus->text(), kSaved);
    reportPane(w).btnGuardar_Click();   // twice: same value, editor still loaded
    QTRY_COMPARE(controls(w).lblStatus->text(), kSaved);
    // " 11" replaces " 10" after the '=', and "GLD " before it is kept.
    QCOMPARE(fx.read("charfile/Uno.chr"), QByteArray("[INIT]\r\nDesc=Se\xF1or\nGLD = 11\r\n\r\n[STATS]\rGLD=9 a\xF1o\r\nELV=3"));
    QCOMPARE(cell(controls(w).FileReport, 2, 1), QStringLiteral(" 11"));
    QCOMPARE(editor(w), (QStringList{"INIT", "GLD ", " 11", "on"}));
    // A saved row loads what was saved.
    clickRow(controls(w).FileReport, controls(w).FileReport->row(5));
    QCOMPARE(editor(w), (QStringList{"STATS", "GLD", QString::fromUtf8("9 año"), "on"}));
    QCOMPARE(messages.messages, QStringList());
}

// A saved value's old bytes go into the day's folder of single edits, from
// which the restore core puts them back.
void TestReport::saveCanBeRestored()
{
    // GLD=5 is row 1, and its old value is what the restore must put back.
    const QByteArray before = crlf({"[STATS]", "GLD=5", "ELV=7"});
    Fixture fx;
    prepare(fx, {{"Uno.chr", before}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    reportPane(w).Reporter("Uno.chr");
    reportPane(w).FileReport_ItemClick(controls(w).FileReport->row(1));
    controls(w).txtVal->setText("900");
    reportPane(w).btnGuardar_Click();
    QCOMPARE(controls(w).lblStatus->text(), kSaved);
    QCOMPARE(fx.read("charfile/Uno.chr"), crlf({"[STATS]", "GLD=900", "ELV=7"}));
    // Each save makes a run folder under respaldo, whose name ends in "-ediciones".
    const QStringList runs = QDir(fx.file("respaldo")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(runs.size(), 1);
    QVERIFY2(runs.front().endsWith("-ediciones"), qPrintable(runs.front()));

    // The restore is opened on that run folder, with the characters folder the main window uses.
    runs::RunRestore restore(fx.path(), w.shared().sCHRPath, runs.front(), {});
    QCOMPARE(restore.open(), runs::RunRestore::Start::Ready);
    // The callback for each file does nothing; only the file's bytes afterwards are checked.
    QVERIFY(restore.run([](const runs::RunRestore::File&) {}));
    QCOMPARE(fx.read("charfile/Uno.chr"), before);
    QCOMPARE(messages.messages, QStringList());
}

void TestReport::saveByEnter()
{
    Fixture fx;
    prepare(fx, {{"Uno.chr", crlf({"[STATS]", "GLD=5", "ELV=7"})}});
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    reportPane(w).Reporter("Uno.chr");
    reportPane(w).FileReport_ItemClick(controls(w).FileReport->row(1));
    // Backspace removes the "5" that was loaded into the box.
    QTest::keyClick(controls(w).txtVal, Qt::Key_Backspace);
    QTest::keyClicks(controls(w).txtVal, "7");
    // Return in the value box saves, just as the save button does.
    QTest::keyClick(controls(w).txtVal, Qt::Key_Return);
    QCOMPARE(fx.read("charfile/Uno.chr"), crlf({"[STATS]", "GLD=7", "ELV=7"}));
    QCOMPARE(controls(w).lblStatus->text(), kSaved);

    // Another box took the default button; then a row whose value is the
    // text the value box already holds, so the box sees no change.
    QTest::keyClicks(controls(w).txtFileBus, "x");
    // Typing in the file search box makes its button the default one.
    QCOMPARE(w.shared().defaultButton.current(), controls(w).cmdFileBus);
    QSignalSpy fileBus(controls(w).cmdFileBus, &QPushButton::clicked);
    // Row 2 is ELV=7, the same text the value box already holds, so the box reports no change.
    reportPane(w).FileReport_ItemClick(controls(w).FileReport->row(2));
    // The status is cleared so that the kSaved seen next can only come from this Enter.
    controls(w).lblStatus->clear();
    QTest::keyClick(controls(w).txtVal, Qt::Key_Enter);
    // Enter in the value box saves. It does not click the default button that another box took.
    QCOMPARE(fileBus.count(), 0);
    // Saved moments ago: the save waits out the quiet period.
    QTRY_COMPARE(controls(w).lblStatus->text(), kSaved);
    // The value box keeps working after that: "8" saved for ELV by Return.
    controls(w).txtVal->setText("8");
    QTest::keyClick(controls(w).txtVal, Qt::Key_Return);
    QTRY_COMPARE(fx.read("charfile/Uno.chr"), crlf({"[STATS]", "GLD=7", "ELV=8"}));
}

void TestReport::saveFailures_data()
{
    // damage is a keyword for a file change, or for the other rows the value typed.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("why");   // the line under the error text
    QTest::newRow("file deleted") << "delete" << QStringLiteral("Uno.chr: ya no está.");
    QTest::newRow("read-only file") << "readonly" << QStringLiteral("Uno.chr: es de solo lectura.");
    QTest::newRow("key gone from file") << "keygone" << QStringLiteral("Uno.chr: la clave ya no está.");
    // The message names the first character with no Windows-1252 byte. For the second row that is
    // the one outside the basic plane, ahead of ✓.
    QTest::newRow("value not in cp1252")
        << QString::fromUtf8("5 ✓") << QString::fromUtf8("Uno.chr: el valor no se puede guardar en el archivo: «✓» no existe en Windows-1252.");
    QTest::newRow("value beyond the basic plane")
        << QString::fromUtf8("5 \U0001F600 ✓")
        << QString::fromUtf8("Uno.chr: el valor no se puede guardar en el archivo: «\U0001F600» no existe en Windows-1252.");
    // A value holding CR LF or a lone LF is refused, because it would split the line.
    QTest::newRow("value with a line break")
        << QString::fromUtf8("5\r\nGLD=1 ✓") << QString::fromUtf8("Uno.chr: el valor no se puede guardar en el archivo: tiene un salto de línea.");
    // The quiet-period row that follows sets its own short Reposo in saveFailures.
    QTest::newRow("value with a line feed")
        << QString::fromUtf8("5\nx") << QString::fromUtf8("Uno.chr: el valor no se puede guardar en el archivo: tiene un salto de línea.");
    // Saved again by the server at every look: the save waits a few quiet periods, then gives up.
    QTest::newRow("server saving the file") << "saving" << QString::fromUtf8("Uno.chr: otro programa lo está guardando.");
}

void TestReport::saveFailures()
{
    QFETCH(QString, damage);
    QFETCH(QString, why);
    const QByteArray content = crlf({"[STATS]", "GLD=5", "ELV=5"});
    Fixture fx;
    prepare(fx, {{"Uno.chr", content}});
    // Reposo with a decimal point is read as well as with a comma. 0.1 keeps the repeated waits
    // short.
    if (damage == "saving")   // a short quiet period to wait out
        fx.write("velmora.ini", standardSettings().replace("[VELMORA_INIT]\r\n", "[VELMORA_INIT]\r\nReposo=0.1\r\n"));
    const FaultsCleared faults;
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    QString statusAtMessage;
    // The status is recorded at the moment the message is shown, so the test sees what showed
    // behind it.
    messages.onMessage = [&](const QString&) { statusAtMessage = controls(w).lblStatus->text(); };
    reportPane(w).Reporter("Uno.chr");
    reportPane(w).FileReport_ItemClick(controls(w).FileReport->row(1));
    controls(w).txtVal->setText("99");

    const QString path = fx.file("charfile/Uno.chr");
    QByteArray expected = content;
    if (damage == "delete") {
        QVERIFY(QFile::remove(path));
    } else if (damage == "readonly") {
        QVERIFY(fx.makeReadOnly("charfile/Uno.chr"));
    } else if (damage == "keygone") {
        // The file no longer has GLD, so the key to save is gone.
        expected = crlf({"[STATS]", "ELV=5"});
        fx.write("charfile/Uno.chr", expected);
    } else if (damage == "saving") {
        // The hook never fails a read. It stamps Uno.chr with the current time on every read, so
        // each look sees a fresh server save.
        platform::faults::setReadFailure([&](const QString& read) {
            QFile saved(fx.file("charfile/Uno.chr"));
            if (read.endsWith("Uno.chr") && saved.open(QIODevice::ReadWrite))
                saved.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
            return false;
        });
    } else {
        controls(w).txtVal->setText(damage);   // the value typed
    }
    reportPane(w).btnGuardar_Click();

    QCOMPARE(messages.messages, QStringList{kError + '\n' + why});
    // Never "Guardando valores..." behind the message: nothing is being saved.
    QCOMPARE(statusAtMessage, kNotSaved);
    QCOMPARE(controls(w).lblStatus->text(), kNotSaved);
    // After any failure the save button is back on, so the value can be saved again.
    QVERIFY(controls(w).btnGuardar->isEnabled());
    // The table keeps the old value 5, because nothing was written.
    QCOMPARE(cell(controls(w).FileReport, 1, 1), QStringLiteral("5"));
    if (damage == "delete")
        QVERIFY(!fx.exists("charfile/Uno.chr"));
    else
        QCOMPARE(fx.read("charfile/Uno.chr"), expected);
    // The owner gets write access back after the read-only row. This is harmless for the other
    // rows.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void TestReport::saveAfterBookmarkUpdatesLoadedRow()
{
    Fixture fx;
    prepare(fx, {{"Alfa.chr", kCharacter}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    reportPane(w).lvwFiles_ItemClick(controls(w).lvwFiles->model()->index(0, 0));
    // The GLD row of kCharacter is found by key, not by a fixed number.
    const int gld = reportRow(controls(w).FileReport, "GLD").row();
    clickRow(controls(w).FileReport, controls(w).FileReport->row(gld));
    controls(w).txtVal->setText("300");
    // Button 4 jumps to [INIT] in row 0, moving the current row away from the loaded one.
    QTest::mouseClick(controls(w).cmdBookmark[4], Qt::LeftButton);   // Init
    QCOMPARE(controls(w).FileReport->currentIndex().row(), 0);
    reportPane(w).btnGuardar_Click();
    // The save writes the loaded GLD row and updates that row in the table. Row 0, current after
    // the bookmark, is untouched.
    QCOMPARE(cell(controls(w).FileReport, gld, 1), QStringLiteral("300"));
    QCOMPARE(cell(controls(w).FileReport, 0, 1), QString());
    QVERIFY(fx.read("charfile/Alfa.chr").contains("\r\nGLD=300\r\n"));
    QCOMPARE(messages.messages, QStringList());
}

void TestReport::longValues_data()
{
    // The values are 5000, 40000, exactly kEditable, one more, and 2 MiB characters.
    QTest::addColumn<int>("length");
    QTest::newRow("past the profile read limit") << 5000;
    QTest::newRow("past a line edit's own limit") << 40000;
    QTest::newRow("at the limit") << kEditable;
    QTest::newRow("past the limit") << kEditable + 1;
    QTest::newRow("2 MB") << 2 * 1024 * 1024;
}

void TestReport::longValues()
{
    QFETCH(int, length);
    // Up to kEditable characters the box is editable, and longer ones load read-only.
    const bool editable = length <= kEditable;
    const QByteArray value = longValue(length);
    const QByteArray content = "[INIT]\r\nDesc=" + value + "\r\nGLD=1\r\n";
    Fixture fx;
    prepare(fx, {{"Uno.chr", content}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    reportPane(w).Reporter("Uno.chr");
    reportPane(w).FileReport_ItemClick(controls(w).FileReport->row(1));
    QCOMPARE(controls(w).txtVal->isReadOnly(), !editable);
    // The save button stays on even for a read-only value.
    QCOMPARE(controls(w).btnGuardar->isEnabled(), true);
    const QString status = controls(w).lblStatus->text();

    // A save without typing leaves every byte of the file as it was.
    reportPane(w).btnGuardar_Click();
    // A save without typing leaves the file as it was, whatever the value's length.
    QCOMPARE(fx.read("charfile/Uno.chr"), content);
    if (!editable) {
        // The read-only box shows the table cell's text, which is cut at kShown.
        QCOMPARE(controls(w).txtVal->text(), cell(controls(w).FileReport, 1, 1));
        // The too-long message is shown and the status stays as it was.
        QCOMPARE(messages.messages, QStringList{kTooLong});
        QCOMPARE(controls(w).lblStatus->text(), status);
        // The next row loads into an editable box again.
        reportPane(w).FileReport_ItemClick(controls(w).FileReport->row(2));
        QVERIFY(!controls(w).txtVal->isReadOnly());
        // Loading the next, short row makes the box editable again.
        QCOMPARE(controls(w).txtVal->text(), QStringLiteral("1"));
        return;
    }
    // An editable box holds the whole value, not the table's cut text.
    QCOMPARE(controls(w).txtVal->text(), QString::fromLatin1(value));
    QCOMPARE(messages.messages, QStringList());
    QCOMPARE(controls(w).lblStatus->text(), kSaved);

    // What is typed at its end is saved with the whole value before it; a
    // box already full takes nothing more.
    const QByteArray typed = length < kEditable ? "x" : "";
    // The cursor goes to the end before typing. At exactly kEditable characters the box is full
    // and takes no "x".
    controls(w).txtVal->end(false);
    QTest::keyClick(controls(w).txtVal, Qt::Key_X);
    reportPane(w).btnGuardar_Click();
    QCOMPARE(fx.read("charfile/Uno.chr"), "[INIT]\r\nDesc=" + value + typed + "\r\nGLD=1\r\n");
    // WholeTextRole gives the uncut text behind a cell.
    QCOMPARE(controls(w).FileReport->model()->index(1, 1).data(ReportModel::WholeTextRole).toString(),
             QString::fromLatin1(value + typed));
}

void TestReport::longLinesShownCut_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("length");   // of the text of that column
    // A value of kShown characters shows whole. One more character and it is cut.
    QTest::newRow("value the table shows whole") << "Desc=" + longValue(kShown) << 1 << kShown;
    QTest::newRow("value one longer") << "Desc=" + longValue(kShown + 1) << 1 << kShown + 1;
    // A 5 MiB value is also cut to kShown in the cell, yet its whole text stays available.
    QTest::newRow("value of 5 MB") << "Desc=" + longValue(5 * 1024 * 1024) << 1 << 5 * 1024 * 1024;
    // Cutting applies to the first column too, for lines without '=' and for long keys.
    QTest::newRow("line without =") << longValue(kShown + 10) << 0 << kShown + 10;
    QTest::newRow("long key") << longValue(kShown + 10) + "=1" << 0 << kShown + 10;
}

void TestReport::longLinesShownCut()
{
    QFETCH(QByteArray, line);
    QFETCH(int, column);
    QFETCH(int, length);
    Fixture fx;
    prepare(fx, {{"Uno.chr", crlf({"[INIT]", line, "GLD=1"})}});
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    reportPane(w).Reporter("Uno.chr");
    const QString whole = controls(w).FileReport->model()->index(1, column).data(ReportModel::WholeTextRole).toString();
    QCOMPARE(whole.size(), length);
    // Beyond kShown the cell shows the first kShown characters followed by U+2026.
    QCOMPARE(cell(controls(w).FileReport, 1, column), length <= kShown ? whole : whole.left(kShown) + QChar(0x2026));
    // The next row follows the long one unchanged.
    QCOMPARE(cell(controls(w).FileReport, 2, 0), QStringLiteral("GLD"));
}

void TestReport::duplicateKeys_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("messages");
    // Rows: 0 [STATS], 1 ELV=60, 2 ELV=2, 3 [INIT], 4 Desc, 5 [STATS], 6 ELV=3.
    const QByteArray duplicates = crlf({"[STATS]", "ELV=60", "ELV=2", "[INIT]", "Desc=dup", "[STATS]", "ELV=3"});
    const QByteArray written = crlf({"[STATS]", "ELV=99", "ELV=2", "[INIT]", "Desc=dup", "[STATS]", "ELV=3"});
    // The game reads the first ELV of the first [STATS], row 1. Saving there needs no message.
    QTest::newRow("the line the game reads") << duplicates << 1 << written << QStringList();
    QTest::newRow("later duplicate key") << duplicates << 2 << written << QStringList{savedElsewhere(2, "ELV", "STATS")};
    QTest::newRow("key in a later section of the name")
        << duplicates << 6 << written << QStringList{savedElsewhere(2, "ELV", "STATS")};
    // The key is matched regardless of case and blanks. "elv = 60" is the line read, and the save
    // keeps "elv " and replaces " 60" with "99".
    QTest::newRow("blanks and case")
        << crlf({"[STATS]", "GLD=1", "elv = 60", "ELV=2"}) << 3 << crlf({"[STATS]", "GLD=1", "elv =99", "ELV=2"})
        << QStringList{savedElsewhere(3, "ELV", "STATS")};
    // Only the first section of a name is searched. With no ELV there, the save fails even though
    // a later [STATS] has one.
    QTest::newRow("key only in a later section of the name")
        << crlf({"[STATS]", "GLD=1", "[STATS]", "ELV=2"}) << 3 << crlf({"[STATS]", "GLD=1", "[STATS]", "ELV=2"})
        << QStringList{kError + QString::fromUtf8("\nUno.chr: la clave ya no está.")};
}

void TestReport::duplicateKeys()
{
    QFETCH(QByteArray, content);
    QFETCH(int, row);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, messages);
    Fixture fx;
    prepare(fx, {{"Uno.chr", content}});
    MessageCatcher caught;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    reportPane(w).Reporter("Uno.chr");
    const QString clickedValue = cell(controls(w).FileReport, row, 1);
    clickRow(controls(w).FileReport, controls(w).FileReport->row(row));
    controls(w).txtVal->setText("99");
    reportPane(w).btnGuardar_Click();
    QCOMPARE(fx.read("charfile/Uno.chr"), after);
    QCOMPARE(caught.messages, messages);
    // The table shows the file as it now is; the clicked row its own line.
    QCOMPARE(withoutDescriptions(table(controls(w).FileReport)), fileRows(after));
    // The clicked row stays current after the rebuild.
    QCOMPARE(controls(w).FileReport->currentIndex().row(), row);
    // The clicked row shows 99 only when its own line was the one written. Otherwise it keeps its
    // value.
    if (after != content && messages.isEmpty())
        QCOMPARE(cell(controls(w).FileReport, row, 1), QStringLiteral("99"));
    else
        QCOMPARE(cell(controls(w).FileReport, row, 1), clickedValue);
    // The editor keeps the typed 99 either way.
    QCOMPARE(editor(w)[2], QStringLiteral("99"));
}

void TestReport::saveAfterFileChangedOnDisk()
{
    Fixture fx;
    prepare(fx, {{"Uno.chr", crlf({"[STATS]", "GLD=5"})}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    reportPane(w).Reporter("Uno.chr");
    reportPane(w).FileReport_ItemClick(controls(w).FileReport->row(1));
    // The server wrote the file again, with a line above the key.
    fx.write("charfile/Uno.chr", crlf({"[STATS]", "ELV=1", "GLD=5"}));
    // GLD moved from row 1 to row 2 after the editor loaded it. The save finds the key again by
    // section and name, not by the old row.
    controls(w).txtVal->setText("7");
    reportPane(w).btnGuardar_Click();
    const QByteArray after = crlf({"[STATS]", "ELV=1", "GLD=7"});
    QCOMPARE(fx.read("charfile/Uno.chr"), after);
    // The table is rebuilt from the file as it now is, including the server's ELV line.
    QCOMPARE(table(controls(w).FileReport), fileRows(after));
    QCOMPARE(messages.messages, QStringList());
    QCOMPARE(controls(w).lblStatus->text(), kSaved);
}

void TestReport::saveShowsTheFileAsItIsNow_data()
{
    QTest::addColumn<QByteArray>("opened");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QByteArray>("server");   // what the server saved after the click
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("selected");
    // Rows of opened: 0 [STATS], 1 GLD, 2 ELV, 3 [INIT], 4 Desc.
    const QByteArray opened = crlf({"[STATS]", "GLD=5", "ELV=5", "[INIT]", "Desc=x"});
    // The server's own changes, in this section or another, are kept. Only the clicked key's value
    // is replaced.
    QTest::newRow("another key changed")
        << opened << 1 << crlf({"[STATS]", "GLD=5", "ELV=6", "[INIT]", "Desc=x"})
        << crlf({"[STATS]", "GLD=7", "ELV=6", "[INIT]", "Desc=x"}) << 1;
    QTest::newRow("another section changed")
        << opened << 2 << crlf({"[STATS]", "GLD=4", "ELV=5", "[INIT]", "Desc=y", "Nuevo=1"})
        << crlf({"[STATS]", "GLD=4", "ELV=7", "[INIT]", "Desc=y", "Nuevo=1"}) << 2;
    // A line added above the key moves the saved row from 2 to 3, and the selection follows it.
    QTest::newRow("a line added above")
        << opened << 2 << crlf({"[STATS]", "MaxHP=1", "GLD=5", "ELV=5", "[INIT]", "Desc=x"})
        << crlf({"[STATS]", "MaxHP=1", "GLD=5", "ELV=7", "[INIT]", "Desc=x"}) << 3;
    // With GLD removed, ELV is now row 1.
    QTest::newRow("lines removed") << opened << 2 << crlf({"[STATS]", "ELV=5"}) << crlf({"[STATS]", "ELV=7"}) << 1;
}

void TestReport::saveShowsTheFileAsItIsNow()
{
    QFETCH(QByteArray, opened);
    QFETCH(int, clicked);
    QFETCH(QByteArray, server);
    QFETCH(QByteArray, after);
    QFETCH(int, selected);
    Fixture fx;
    prepare(fx, {{"Uno.chr", opened}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    reportPane(w).Reporter("Uno.chr");
    clickRow(controls(w).FileReport, controls(w).FileReport->row(clicked));
    fx.write("charfile/Uno.chr", server);
    controls(w).txtVal->setText("7");
    reportPane(w).btnGuardar_Click();
    QCOMPARE(fx.read("charfile/Uno.chr"), after);
    // Every row as the file now is; the saved row selected.
    QCOMPARE(table(controls(w).FileReport), fileRows(after));
    // The selection is set on the saved row's new position, not left on the row number that was
    // clicked.
    QCOMPARE(controls(w).FileReport->currentIndex().row(), selected);
    QCOMPARE(controls(w).FileReport->selectionModel()->selectedRows(), QModelIndexList{controls(w).FileReport->row(selected)});
    QCOMPARE(messages.messages, QStringList());
    QCOMPARE(controls(w).lblStatus->text(), kSaved);
    // The editor goes on with the saved row, once the quiet period after
    // that save has passed.
    controls(w).txtVal->setText("8");
    // The second save goes to the same row's new position. QTRY waits out the quiet period after
    // the first save.
    reportPane(w).btnGuardar_Click();
    QTRY_COMPARE(fx.read("charfile/Uno.chr"), QByteArray(after).replace("=7", "=8"));
}

void TestReport::saveKeepsTheSavedRowInView()
{
    Fixture fx;
    prepare(fx, {{"Uno.chr", longFile()}});
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    reportPane(w).Reporter("Uno.chr");
    controls(w).FileReport->scrollToBottom();
    // k189 is row 190, near the bottom of the long file.
    const QModelIndex k189 = reportRow(controls(w).FileReport, "k189");
    clickRow(controls(w).FileReport, k189);
    QScrollBar* bar = controls(w).FileReport->verticalScrollBar();
    const int scrolled = bar->value();
    QVERIFY(scrolled > 0);
    // The server changes a key far above the rows in view.
    fx.write("charfile/Uno.chr", QByteArray(longFile()).replace("\r\nk0=1\r\n", "\r\nk0=2\r\n"));
    // The server changed k0, far above the rows in view, before the save.
    controls(w).txtVal->setText("9");
    reportPane(w).btnGuardar_Click();
    // The rebuilt table shows the server's change to k0.
    QCOMPARE(cell(controls(w).FileReport, 1, 1), QStringLiteral("2"));
    QCOMPARE(cell(controls(w).FileReport, k189.row(), 1), QStringLiteral("9"));
    // The rebuild keeps the scroll position, so the saved row stays where it was on screen.
    QCOMPARE(bar->value(), scrolled);
    QCOMPARE(controls(w).FileReport->currentIndex().row(), k189.row());
}

void TestReport::commentLinesReadOnly_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("comment");
    // A key starting with ';', even after blanks and tabs, is a comment. It loads read-only with
    // the save button off.
    QTest::newRow("comment key line") << 2 << QStringList{"STATS", ";MaxHP", "1", "off"} << true;
    QTest::newRow("blanks before ;") << 3 << QStringList{"STATS", " \t;ELV", "3", "off"} << true;
    // A ';' inside the key does not make a comment.
    QTest::newRow("; inside the key") << 4 << QStringList{"STATS", "Max;HP", "2", "on"} << false;
    // A comment without '=' is plain text and resets the editor.
    QTest::newRow("comment without =") << 5 << kEmptyEditor << false;
}

void TestReport::commentLinesReadOnly()
{
    QFETCH(int, row);
    QFETCH(QStringList, expected);
    QFETCH(bool, comment);
    const QByteArray content = crlf({"[STATS]", "GLD=5", ";MaxHP=1", " \t;ELV=3", "Max;HP=2", "; nota"});
    Fixture fx;
    prepare(fx, {{"Uno.chr", content}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    reportPane(w).Reporter("Uno.chr");
    // GLD is loaded first, so that the status before the comment row is known.
    clickRow(controls(w).FileReport, controls(w).FileReport->row(1));
    const QString status = controls(w).lblStatus->text();
    clickRow(controls(w).FileReport, controls(w).FileReport->row(row));
    QCOMPARE(editor(w), expected);
    QCOMPARE(controls(w).txtVal->isReadOnly(), comment);
    // A comment row sets the comment status. Other rows leave the status as it was.
    QCOMPARE(controls(w).lblStatus->text(), comment ? kComment : status);
    // Enter, or a save, writes nothing and tells nothing.
    if (comment) {
        // Enter and a direct save both write nothing, and the comment status stays.
        QTest::keyClick(controls(w).txtVal, Qt::Key_Return);
        reportPane(w).btnGuardar_Click();
        QCOMPARE(fx.read("charfile/Uno.chr"), content);
        QCOMPARE(controls(w).lblStatus->text(), kComment);
    }
    QCOMPARE(messages.messages, QStringList());
    // The next key row loads editable again.
    clickRow(controls(w).FileReport, controls(w).FileReport->row(1));
    QCOMPARE(editor(w), (QStringList{"STATS", "GLD", "5", "on"}));
    QVERIFY(!controls(w).txtVal->isReadOnly());
}

void TestReport::keyboardOpensFiles_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<bool>("opens");
    const int none = Qt::NoModifier;
    // The four files sort as Aldara, Beta, Cyra, Dora. Each key moves the list's cursor and opens
    // the entry it lands on.
    QTest::newRow("down") << QList<int>{Qt::Key_Down} << none << "Beta.chr" << QStringList{"Beta.chr"} << true;
    QTest::newRow("down twice") << QList<int>{Qt::Key_Down, Qt::Key_Down} << none << "Cyra.chr" << QStringList{"Cyra.chr"} << true;
    QTest::newRow("down, up") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << none << "Beta.chr"
                              << QStringList{"Beta.chr"} << true;
    QTest::newRow("end") << QList<int>{Qt::Key_End} << none << "Dora.chr" << QStringList{"Dora.chr"} << true;
    QTest::newRow("end, home") << QList<int>{Qt::Key_End, Qt::Key_Home} << none << "Aldara.chr" << QStringList{"Aldara.chr"} << true;
    // The list is short, so Page Down reaches the last entry.
    QTest::newRow("page down") << QList<int>{Qt::Key_PageDown} << none << "Dora.chr" << QStringList{"Dora.chr"} << true;
    // With Shift the selection grows, yet the file opened is the one under the cursor.
    QTest::newRow("shift down keeps the selection growing")
        << QList<int>{Qt::Key_Down, Qt::Key_Down} << int(Qt::ShiftModifier) << "Cyra.chr"
        << QStringList{"Aldara.chr", "Beta.chr", "Cyra.chr"} << true;
    // Another file shown meanwhile: these keys open the one under the cursor again.
    QTest::newRow("return") << QList<int>{Qt::Key_Return} << none << "Aldara.chr" << QStringList{"Aldara.chr"} << true;
    // Enter and Space, like Return, reopen the current entry.
    QTest::newRow("enter") << QList<int>{Qt::Key_Enter} << none << "Aldara.chr" << QStringList{"Aldara.chr"} << true;
    QTest::newRow("space") << QList<int>{Qt::Key_Space} << none << "Aldara.chr" << QStringList{"Aldara.chr"} << true;
    // Up at the top moves nothing and opens nothing. Cyra, opened by Reporter, stays shown with
    // its editor loaded.
    QTest::newRow("up at the top") << QList<int>{Qt::Key_Up} << none << "Cyra.chr" << QStringList{"Aldara.chr"} << false;
}

void TestReport::keyboardOpensFiles()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, modifiers);
    QFETCH(QString, shown);
    QFETCH(QStringList, selected);
    QFETCH(bool, opens);
    Fixture fx;
    prepare(fx, {{"Aldara.chr", crlf({"[INIT]", "a=1"})}, {"Beta.chr", crlf({"[INIT]", "b=2"})},
                 {"Cyra.chr", crlf({"[INIT]", "c=3"})}, {"Dora.chr", crlf({"[INIT]", "d=4"})}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    clickRow(controls(w).lvwFiles, controls(w).lvwFiles->model()->index(0, 0));
    QCOMPARE(controls(w).lblFileName->text(), QStringLiteral("Aldara.chr"));
    // Cyra is opened directly and a row loaded, so any key that opens a file shows by the label
    // and by the emptied editor.
    reportPane(w).Reporter("Cyra.chr");
    reportPane(w).FileReport_ItemClick(controls(w).FileReport->row(1));

    for (int key : keys)
        QTest::keyClick(controls(w).lvwFiles, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(controls(w).lblFileName->text(), shown);
    QStringList names;
    for (const QModelIndex& row : controls(w).lvwFiles->selectionModel()->selectedRows())
        names.append(controls(w).lvwFiles->name(row.row()));
    names.sort();
    QCOMPARE(names, selected);
    const QString letter = shown.left(1).toLower();
    // The expected row comes from the shown name's first letter: "Cyra.chr" gives key "c" with
    // value 'C' - 'A' + 1 = 3, so "c|3|".
    QCOMPARE(table(controls(w).FileReport), (QStringList{"[INIT]||", letter + "|" + QString::number(shown[0].unicode() - 'A' + 1) + "|"}));
    // Opened as a click opens: the editor emptied.
    QCOMPARE(editor(w) == kEmptyEditor, opens);
    QCOMPARE(messages.messages, QStringList());
}

void TestReport::listTakingFocusOpensNothing()
{
    Fixture fx;
    prepare(fx, {{"Aldara.chr", crlf({"[INIT]", "a=1"})}, {"Beta.chr", crlf({"[INIT]", "b=2"})}});
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    w.show();
    // The window must be active for the focus change to count.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    controls(w).lvwFiles->setFocus(Qt::TabFocusReason);
    // Taking focus by Tab puts the list's cursor on its first entry.
    QVERIFY(controls(w).lvwFiles->currentIndex().isValid());   // the list puts its cursor on its first entry
    // Even so, nothing opens: the label keeps its initial text and the table stays empty.
    QCOMPARE(controls(w).lblFileName->text(), QStringLiteral("Nada que mostrar"));
    QCOMPARE(controls(w).FileReport->count(), 0);
}

void TestReport::bookmarks_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("button");
    // Per the rows, button 4 finds INIT, 5 STATS, 7 INVENTORY, 8 REP and 9 HECHIZOS.
    QTest::addColumn<int>("row");   // -1: nothing found
    QTest::newRow("upper case header") << crlf({"[INIT]", "a=1", "[HECHIZOS]", "H1=1"}) << 9 << 2;
    // Headers are matched regardless of case, and the first of two headers wins.
    QTest::newRow("mixed case header") << crlf({"[INIT]", "a=1", "[Hechizos]", "H1=1"}) << 9 << 2;
    QTest::newRow("first of two") << crlf({"[FLAGS]", "[INIT]", "a=1", "[INIT]"}) << 4 << 1;
    // A blank before or after the brackets stops the match, though text after ']' does not.
    QTest::newRow("trailing space not found") << crlf({"[INIT]", "[REP] ", "a=1"}) << 8 << -1;
    QTest::newRow("leading space not found") << crlf({"[INIT]", " [REP]", "a=1"}) << 8 << -1;
    QTest::newRow("header with text after it") << crlf({"[INIT]", "[REP]=1"}) << 8 << 1;
    QTest::newRow("no such section") << crlf({"[INIT]", "a=1"}) << 0 << -1;
    QTest::newRow("each caption") << crlf({"[flags]", "[atributos]", "[skills]", "[contacto]", "[stats]", "[muertes]",
                                           "[inventory]"}) << 7 << 6;
}

void TestReport::bookmarks()
{
    QFETCH(QByteArray, content);
    QFETCH(int, button);
    QFETCH(int, row);
    Fixture fx;
    // A [STATS] with GLD is appended so that every row's file has a row to load.
    prepare(fx, {{"Uno.chr", content + crlf({"[STATS]", "GLD=1"})}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    reportPane(w).lvwFiles_ItemClick(controls(w).lvwFiles->model()->index(0, 0));
    const int loaded = reportRow(controls(w).FileReport, "GLD").row();
    // The editor is loaded with GLD before the bookmark is clicked.
    clickRow(controls(w).FileReport, controls(w).FileReport->row(loaded));
    const QStringList before = editor(w);

    QTest::mouseClick(controls(w).cmdBookmark[button], Qt::LeftButton);
    // When nothing is found, the current row and the selection stay on the loaded row.
    const int expected = row < 0 ? loaded : row;
    QCOMPARE(controls(w).FileReport->currentIndex().row(), expected);
    QCOMPARE(controls(w).FileReport->selectionModel()->selectedRows(), QModelIndexList{controls(w).FileReport->row(expected)});
    // A bookmark moves the table, not the editor.
    QCOMPARE(editor(w), before);
    QCOMPARE(messages.messages, QStringList());
}

void TestReport::bookmarkPutsHeaderOnTop_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("fromBottom");
    QTest::addColumn<int>("header");   // its row
    // Row 101 is [STATS] and row 201 is [HECHIZOS], near the end of the long file.
    QTest::newRow("down to a header") << 5 << false << 101;
    QTest::newRow("up to a header") << 5 << true << 101;
    QTest::newRow("down to a header near the end") << 9 << false << 201;
    QTest::newRow("already there, near the end") << 9 << true << 201;
    QTest::newRow("up to the first row") << 4 << true << 0;
}

void TestReport::bookmarkPutsHeaderOnTop()
{
    QFETCH(int, button);
    QFETCH(bool, fromBottom);
    QFETCH(int, header);
    Fixture fx;
    prepare(fx, {{"Uno.chr", longFile()}});
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    QApplication::setActiveWindow(&w);
    // Focus starts in the value box, so the test can check that the bookmark moves it to the
    // table.
    controls(w).txtVal->setFocus();
    reportPane(w).lvwFiles_ItemClick(controls(w).lvwFiles->model()->index(0, 0));
    QScrollBar* bar = controls(w).FileReport->verticalScrollBar();
    if (fromBottom)
        controls(w).FileReport->scrollToBottom();
    const QModelIndex target = controls(w).FileReport->row(header);
    // The target row really is a header.
    QCOMPARE(cell(controls(w).FileReport, header, 0).front(), QChar('['));

    QTest::mouseClick(controls(w).cmdBookmark[button], Qt::LeftButton);
    // The list must be long enough to scroll, or the placement check would prove nothing.
    QVERIFY(bar->maximum() > 0);
    // The header is the first row shown, or as near to it as the list scrolls.
    const QRect shown = controls(w).FileReport->visualRect(target);
    // The header is fully inside the viewport.
    QVERIFY(shown.top() >= 0 && shown.bottom() < controls(w).FileReport->viewport()->height());
    // The comparison treats the scroll bar's range as counted in rows. A header past its maximum
    // cannot reach the top, so the list is scrolled all the way down.
    if (header <= bar->maximum()) {
        QCOMPARE(shown.top(), 0);
        QCOMPARE(controls(w).FileReport->indexAt(QPoint(1, 1)), target);
    } else {
        QCOMPARE(bar->value(), bar->maximum());
    }
    QVERIFY(controls(w).FileReport->selectionModel()->isRowSelected(header, {}));
    // The bookmark gives focus to the table.
    QCOMPARE(QApplication::focusWidget(), controls(w).FileReport);
}

void TestReport::newReportShowsItsFirstRows()
{
    Fixture fx;
    // Dos.chr sorts first, so entry 0 is Dos and entry 1 is Uno.
    prepare(fx, {{"Dos.chr", longFile()}, {"Uno.chr", longFile()}});
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    reportPane(w).lvwFiles_ItemClick(controls(w).lvwFiles->model()->index(0, 0));
    // Button 9 scrolls Dos down to [HECHIZOS].
    QTest::mouseClick(controls(w).cmdBookmark[9], Qt::LeftButton);
    QVERIFY(controls(w).FileReport->verticalScrollBar()->value() > 0);
    reportPane(w).lvwFiles_ItemClick(controls(w).lvwFiles->model()->index(1, 0));
    QCOMPARE(controls(w).lblFileName->text(), QStringLiteral("Uno.chr"));
    // A newly opened report starts at its top, whatever the last one's scroll position was.
    QCOMPARE(controls(w).FileReport->verticalScrollBar()->value(), 0);
}

void TestReport::saveWaitsForTheServer_data()
{
    QTest::addColumn<QByteArray>("reposo");
    QTest::addColumn<bool>("stop");
    // Reposo=2 lasts long enough for Detener to end the wait first. Reposo=0.4 runs out on its
    // own.
    QTest::newRow("Detener ends the wait, nothing saved") << QByteArray("Reposo=2") << true;
    QTest::newRow("the wait over, the value saved") << QByteArray("Reposo=0.4") << false;
}

// A file the server saved moments ago is written once it has been quiet
// for Reposo: meanwhile the status line names the file and its tooltip says
// why, the window handles its events, and Detener ends the wait.
void TestReport::saveWaitsForTheServer()
{
    QFETCH(QByteArray, reposo);
    QFETCH(bool, stop);
    // The quiet period is process-wide, so it is recorded here and put back before any comparison.
    const qint64 quietBefore = platform::quietPeriod();
    const QByteArray content = crlf({"[STATS]", "GLD=5", "ELV=5"});
    Fixture fx;
    prepare(fx, {{"Uno.chr", content}});
    fx.write("velmora.ini", standardSettings().replace("[VELMORA_INIT]\r\n", "[VELMORA_INIT]\r\n" + reposo + "\r\n"));
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    // A known tooltip, so the test can check it comes back once the wait ends.
    controls(w).lblStatus->setToolTip("antes");
    reportPane(w).Reporter("Uno.chr");
    reportPane(w).FileReport_ItemClick(controls(w).FileReport->row(1));
    controls(w).txtVal->setText("99");
    // JustNow marks the file as saved moments ago, so the save has to wait.
    fx.write("charfile/Uno.chr", content, Fixture::Saved::JustNow);

    reportPane(w).btnGuardar_Click();
    // The status names the file and says that Detener cancels.
    QCOMPARE(controls(w).lblStatus->text(), QStringLiteral("Esperando que el servidor termine de guardar Uno.chr (Detener cancela) ..."));
    const QString why = controls(w).lblStatus->toolTip();
    // The tooltip gives Reposo in seconds with a decimal comma, so 0.4 shows as "0,4".
    QVERIFY2(why.startsWith("El servidor guardó Uno.chr hace menos de " + QString(stop ? "2" : "0,4")
                            + " s (Reposo en velmora.ini) y puede estar guardándolo todavía."),
             qPrintable(why));
    // Nothing is written while the wait goes on.
    QCOMPARE(fx.read("charfile/Uno.chr"), content);
    // During the wait a run is in progress. The save button is off and Command1, Detener, is on.
    QVERIFY(w.shared().runInProgress());
    QVERIFY(!controls(w).btnGuardar->isEnabled());
    QVERIFY(controls(w).Command1->isEnabled());
    // The window goes on while it waits: the wait is on a worker, and the
    // window's own timers keep firing all the while.
    bool handled = false;
    // A zero-time timer firing shows that the event loop keeps running during the wait.
    QTimer::singleShot(0, [&] { handled = true; });
    QTRY_VERIFY(handled);
    int ticks = 0;
    QTimer tick;
    // Ticks count only while the run is in progress. Five of them show the window's timers firing
    // throughout the wait.
    QObject::connect(&tick, &QTimer::timeout, [&] { ticks += w.shared().runInProgress(); });
    tick.start(5);
    QTRY_VERIFY(ticks >= 5);

    if (stop)
        controls(w).Command1->click();
    QTRY_VERIFY(!w.shared().runInProgress());
    // The quiet period is restored before any comparison that could return early.
    platform::setQuietPeriod(quietBefore);
    // The tooltip set before the wait is back, whichever way the wait ended.
    QCOMPARE(controls(w).lblStatus->toolTip(), QStringLiteral("antes"));
    if (stop) {
        QCOMPARE(controls(w).lblStatus->text(), kNotSaved);
        // Stopping the wait names the key and the file and says that nothing was saved.
        QCOMPARE(messages.messages, QStringList{"No se guardó GLD en Uno.chr: se detuvo la espera a que el servidor "
                                                "terminara de guardar el archivo."});
        QCOMPARE(fx.read("charfile/Uno.chr"), content);
    } else {
        QCOMPARE(controls(w).lblStatus->text(), kSaved);
        QCOMPARE(messages.messages, QStringList());
        // Once the quiet period had passed, the value was written and the table updated.
        QCOMPARE(fx.read("charfile/Uno.chr"), crlf({"[STATS]", "GLD=99", "ELV=5"}));
        QCOMPARE(cell(controls(w).FileReport, 1, 1), QStringLiteral("99"));
    }
    // Either way the save button is back on.
    QVERIFY(controls(w).btnGuardar->isEnabled());
}

// QTEST_MAIN runs every private slot. The .moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TestReport)
#include "test_report.moc"
