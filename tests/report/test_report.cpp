/*
 * Checks the report view of frmMain: each test writes a Fixture folder of characters, settings and
 * the two data files, builds a window on it and calls Form_Load before anything else.
 * Reporter(name), or a click on the file or results list, fills FileReport with one row per line
 * of the file: text before the first "=", the value after it, and a description looked up from the
 * settings and data files. A click on a row loads the editor with section, key and value; saving
 * writes back only that value's bytes and updates the row. Bookmark buttons select and scroll to a
 * section header, and MessageCatcher's list holds every message the window would show.
 */
#include "app/frmMain.h"

#include "fixture.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Message expected when a report or a save fails; a failed save adds a second line giving the
// reason.
const QString kError = QStringLiteral("Error al procesa directiva!");
// Status text after a save that succeeded; failed saves must not show it.
const QString kSaved = QStringLiteral("Valores guardados ... Esperando laburo...");
// What each of the editor's three boxes shows while no row is loaded.
const QString kUndefined = QStringLiteral("Indefinido");

// Every row as "text|value|description".
QStringList table(const QTreeWidget* t)
{
    QStringList out;
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = t->topLevelItem(i);
        // Only top-level items are read: a blank line comes out as "||" and a header as
        // "[INIT]||".
        out.append(row->text(0) + "|" + row->text(1) + "|" + row->text(2));
    }
    return out;
}

// The editor's whole state in one list (section, key, value, save button "on"/"off"), so a single
// QCOMPARE checks all four together.
QStringList editor(const frmMain& w)
{
    return {w.txtApp->text(), w.txtKey->text(), w.txtVal->text(), w.btnGuardar->isEnabled() ? "on" : "off"};
}

// The editor's reset state: every box Indefinido and saving disabled.
const QStringList kEmptyEditor = {kUndefined, kUndefined, kUndefined, "off"};

QByteArray spells()
{
    // Only spells 1 and 12 exist, so H1 and H12 get names while H0 and H2 get none; the non-ASCII
    // bytes are cp1252, read back as "Dardo Mágico".
    return crlf({"[INIT]", "NumeroHechizos=12", "", "[HECHIZO1]", "Nombre=Dardo M\xE1gico", "ManaRequerido=10", "",
                 "[HECHIZO12]", "Nombre=Curar Heridas", ""});
}

QByteArray objects()
{
    // Only objects 5 and 57 exist; a value such as "57-1-0" is looked up by the number before its
    // first "-".
    return crlf({"[INIT]", "NumOBJs=57", "", "[OBJ5]", "Name=Espada Larga", "", "[OBJ57]", "Name=Poci\xF3n Roja",
                 "Valor=20", ""});
}

// A fixture with the settings, the two data files and the given characters.
void prepare(Fixture& fx, std::initializer_list<std::pair<QString, QByteArray>> characters)
{
    fx.standard(characters);
    // The data files go under dat/, beside what standard() writes; descriptions of H and Obj keys
    // come from these two.
    fx.write("dat/Hechizos.dat", spells());
    fx.write("dat/OBJ.dat", objects());
}

QTreeWidgetItem* rowOf(const frmMain& w, const QString& text)
{
    // First row whose first column equals the text exactly, blanks included, or null; kCharacter
    // holds one "GLD" row.
    const auto found = w.FileReport->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

void clickRow(QTreeWidget* view, QTreeWidgetItem* row)
{
    // Scrolled first so the centre of the row's rectangle lies inside the viewport; the click then
    // takes the same path a user's click does, unlike calling the slot directly.
    view->scrollToItem(row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(row).center());
}

// Eighteen lines, so eighteen rows: two [INIT] headers, a repeated Nivel key with blanks around
// "=", a blank line and a cp1252 "ñ"; row 10 is Obj1 and row 2 is Desc.
const QByteArray kCharacter = crlf({"[INIT]", "Genero=Hombre", "Desc=Se\xF1or de Nix", "", "[STATS]", "GLD=272",
                                    "MaxHP=243", "Nivel=12", "Nivel = 3", "[INVENTORY]", "Obj1=57-1-0", "Obj2=5-3-0",
                                    "[HECHIZOS]", "H1=1", "[Skills]", "SK1=78", "[INIT]", "Otra=1"});

}  // namespace

// QtTest runs each private slot in turn; every *_data slot feeds its rows to the slot of the same
// name without the suffix.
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
    void saveFailures_data();
    void saveFailures();
    void saveAfterBookmarkUpdatesLoadedRow();
    void bookmarks_data();
    void bookmarks();
    void bookmarkScrollsAndFocuses();
    void newReportShowsItsFirstRows();
};

void TestReport::lineShapes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("rows");
    // Each row shows how a line is split: at the first "=", blanks kept on both sides, a line with
    // no "=" whole in the first column, and CRLF, LF or CR each ending a line.
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("blank line and header") << crlf({"", "[INIT]"}) << QStringList{"||", "[INIT]||"};
    QTest::newRow("value holds =") << crlf({"a=b=c"}) << QStringList{"a|b=c|"};
    QTest::newRow("empty key") << crlf({"=5"}) << QStringList{"|5|"};
    QTest::newRow("blanks kept") << crlf({"Nivel = 3", "  x  =  ", " [S] "}) << QStringList{"Nivel | 3|", "  x  |  |", " [S] ||"};
    QTest::newRow("no = shown whole") << crlf({"just text", ";comment"}) << QStringList{"just text||", ";comment||"};
    QTest::newRow("LF ends") << QByteArray("[A]\nk=1\n\nj=2\n") << QStringList{"[A]||", "k|1|", "||", "j|2|"};
    QTest::newRow("CR ends") << QByteArray("[A]\rk=1\r\rj=2\r") << QStringList{"[A]||", "k|1|", "||", "j|2|"};
    // A last line with no ending is still a row, while a final ending adds no empty row.
    QTest::newRow("mixed ends, last line open") << QByteArray("a=1\r\nb=2\nc=3\rd=4") << QStringList{"a|1|", "b|2|", "c|3|", "d|4|"};
    // "a=1\r" ends at the first CR, and the following "\r\n" ends an empty line, so three rows
    // rather than two.
    QTest::newRow("CR CR LF") << QByteArray("a=1\r\r\nb=2") << QStringList{"a|1|", "||", "b|2|"};
    // A lone line ending makes one blank row, while the empty file above makes none.
    QTest::newRow("single blank line") << QByteArray("\r\n") << QStringList{"||"};
    // Bytes are read as cp1252: 0xF1 becomes ñ, 0xC1 becomes Á and 0x80 becomes €.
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
    w.Reporter("Uno.chr");
    QCOMPARE(table(w.FileReport), rows);
    QCOMPARE(w.lblFileName->text(), QStringLiteral("Uno.chr"));
    // No shape of line, the empty file included, may raise a message.
    QCOMPARE(messages.messages, QStringList());
}

void TestReport::descriptions_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("description");
    // As the rows show, AT and SK names come from the settings, H<n> from Hechizos.dat and Obj
    // values from OBJ.dat; key prefixes are case-sensitive.
    QTest::newRow("attribute") << QByteArray("AT1=15") << "Fuerza";
    // The key here is "AT1 " with a trailing blank, and it is still described.
    QTest::newRow("attribute, blanks in key") << QByteArray("AT1 = 15") << "Fuerza";
    QTest::newRow("attribute missing") << QByteArray("AT9=15") << "";
    QTest::newRow("skill") << QByteArray("SK2=40") << "Robar";
    QTest::newRow("skill lower case") << QByteArray("sk2=40") << "";
    QTest::newRow("skill mixed case") << QByteArray("Sk2=40") << "";
    QTest::newRow("spell by key") << QByteArray("H1=12") << QString::fromUtf8("Dardo Mágico");
    QTest::newRow("spell two digits") << QByteArray("H12=7") << "Curar Heridas";
    QTest::newRow("spell H0") << QByteArray("H0=1") << "";
    QTest::newRow("spell lower case") << QByteArray("h1=1") << "";
    QTest::newRow("spell missing") << QByteArray("H2=1") << "";
    QTest::newRow("object with -") << QByteArray("Obj4=57-1") << QString::fromUtf8("Poción Roja");
    QTest::newRow("object without -") << QByteArray("Obj4=57") << QString::fromUtf8("Poción Roja");
    // "Ob" alone is enough to count as an object key, while "OBJ4" is not, so the match is on a
    // case-sensitive prefix.
    QTest::newRow("object, only Ob") << QByteArray("Ob=5-2-0") << "Espada Larga";
    QTest::newRow("object upper case") << QByteArray("OBJ4=57-1") << "";
    // Object number 0, or an empty value, has no description.
    QTest::newRow("object zero") << QByteArray("Obj20=0-0-0") << "";
    QTest::newRow("object empty value") << QByteArray("Obj1=") << "";
    QTest::newRow("no = no description") << QByteArray("SK2") << "";
    // A value shaped like an object's gets no description: the key decides.
    QTest::newRow("other key") << QByteArray("GLD=57-1") << "";
}

void TestReport::descriptions()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, description);
    Fixture fx;
    // The line sits between a header and "Last=1", so row 2 shows the line under test neither
    // swallowed nor split the next line.
    prepare(fx, {{"Uno.chr", crlf({"[X]", line, "Last=1"})}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    w.Reporter("Uno.chr");
    QCOMPARE(w.FileReport->topLevelItemCount(), 3);
    QCOMPARE(w.FileReport->topLevelItem(1)->text(2), description);
    QCOMPARE(w.FileReport->topLevelItem(2)->text(0), QStringLiteral("Last"));
    QCOMPARE(messages.messages, QStringList());
}

void TestReport::unreadableFiles_data()
{
    // Names that are not a plain file directly inside charfile: missing, a folder, paths out of it
    // with either separator, a path into a subfolder, "." and "..". Folder.chr/Inner.chr does
    // exist, yet it is still refused.
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << "Gone.chr";
    QTest::newRow("folder") << "Folder.chr";
    QTest::newRow("up with backslash") << "..\\velmora.ini";
    QTest::newRow("up with slash") << "../velmora.ini";
    QTest::newRow("into a folder") << "Folder.chr/Inner.chr";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
}

void TestReport::unreadableFiles()
{
    QFETCH(QString, name);
    Fixture fx;
    prepare(fx, {{"Uno.chr", crlf({"[INIT]", "a=1"})}, {"Folder.chr/Inner.chr", crlf({"[INIT]", "b=2"})}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    // Uno.chr is reported first, so the refusal must also empty a table that already held rows.
    w.Reporter("Uno.chr");
    w.Reporter(name);
    QCOMPARE(messages.messages, QStringList{kError});
    QCOMPARE(w.FileReport->topLevelItemCount(), 0);
    // The label shows the name asked for even though nothing was read.
    QCOMPARE(w.lblFileName->text(), name);
    // The next report works as usual.
    w.Reporter("Uno.chr");
    QCOMPARE(table(w.FileReport), (QStringList{"[INIT]||", "a|1|"}));
    // The good report after a refusal adds no second message.
    QCOMPARE(messages.messages.size(), 1);
}

void TestReport::openFromFileList()
{
    Fixture fx;
    prepare(fx, {{"Alfa.chr", kCharacter}, {"Beta.chr", crlf({"[INIT]", "x=1"})}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    // Bookmarks stay disabled until a file has been opened from the list.
    for (QPushButton* b : w.cmdBookmark)
        QVERIFY(!b->isEnabled());

    // Row 1 of the file list is Beta.chr.
    clickRow(w.lvwFiles, w.lvwFiles->topLevelItem(1));
    QCOMPARE(w.lblFileName->text(), QStringLiteral("Beta.chr"));
    QCOMPARE(table(w.FileReport), (QStringList{"[INIT]||", "x|1|"}));
    for (QPushButton* b : w.cmdBookmark)
        QVERIFY(b->isEnabled());

    // Loaded editor, then another file: the editor is emptied.
    w.FileReport_ItemClick(w.FileReport->topLevelItem(1));
    QCOMPARE(editor(w), (QStringList{"INIT", "x", "1", "on"}));
    clickRow(w.lvwFiles, w.lvwFiles->topLevelItem(0));
    QCOMPARE(w.lblFileName->text(), QStringLiteral("Alfa.chr"));
    QCOMPARE(w.FileReport->topLevelItemCount(), 18);
    QCOMPARE(editor(w), kEmptyEditor);

    // A file deleted since the listing: message, empty table, editor reset all the same.
    w.FileReport_ItemClick(rowOf(w, "GLD"));
    // The listing keeps its entry for the deleted file, so the click below reaches a file that is
    // gone.
    QVERIFY(QFile::remove(fx.file("charfile/Beta.chr")));
    clickRow(w.lvwFiles, w.lvwFiles->topLevelItem(1));
    QCOMPARE(messages.messages, QStringList{kError});
    QCOMPARE(w.FileReport->topLevelItemCount(), 0);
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
    w.ResFiles->addItems({"Beta.chr", "Alfa.chr", "Beta.chr"});
    // Adding names, a duplicate among them, triggers no report; only choosing an entry does.
    QCOMPARE(w.FileReport->topLevelItemCount(), 0);
    QCOMPARE(w.lblFileName->text(), QStringLiteral("Nada que mostrar"));

    // Entry 1 is Alfa.chr, whose 18 rows match kCharacter.
    QTest::mouseClick(w.ResFiles->viewport(), Qt::LeftButton, {}, w.ResFiles->visualItemRect(w.ResFiles->item(1)).center());
    QCOMPARE(w.lblFileName->text(), QStringLiteral("Alfa.chr"));
    QCOMPARE(w.FileReport->topLevelItemCount(), 18);
    QVERIFY(w.cmdBookmark[9]->isEnabled());

    // A click on the entry already chosen opens it again.
    w.FileReport_ItemClick(rowOf(w, "GLD"));
    // Were the click ignored, the editor would still hold GLD; the empty editor shows the file was
    // reported again.
    QTest::mouseClick(w.ResFiles->viewport(), Qt::LeftButton, {}, w.ResFiles->visualItemRect(w.ResFiles->item(1)).center());
    QCOMPARE(editor(w), kEmptyEditor);

    // The arrow keys choose entries too.
    QTest::keyClick(w.ResFiles, Qt::Key_Down);
    QCOMPARE(w.lblFileName->text(), QStringLiteral("Beta.chr"));
    QCOMPARE(table(w.FileReport), (QStringList{"[INIT]||", "x|1|"}));

    // Emptying the list opens nothing; a hand-entered name with a path is refused.
    w.ResFiles->clear();
    // Clearing the list leaves the last report and label in place.
    QCOMPARE(w.lblFileName->text(), QStringLiteral("Beta.chr"));
    // A name with a path is refused here exactly as Reporter refuses it when called directly.
    w.ResFiles->addItem("..\\velmora.ini");
    QTest::mouseClick(w.ResFiles->viewport(), Qt::LeftButton, {}, w.ResFiles->visualItemRect(w.ResFiles->item(0)).center());
    QCOMPARE(w.lblFileName->text(), QStringLiteral("..\\velmora.ini"));
    QCOMPARE(w.FileReport->topLevelItemCount(), 0);
    QCOMPARE(messages.messages, QStringList{kError});
    QCOMPARE(editor(w), kEmptyEditor);
}

void TestReport::reopenRebuilds()
{
    Fixture fx;
    prepare(fx, {{"Alfa.chr", kCharacter}});
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    w.Reporter("Alfa.chr");
    const QStringList first = table(w.FileReport);
    w.Reporter("Alfa.chr");
    // A second report rebuilds the table instead of appending to it: still 18 rows, the same as
    // the first time.
    QCOMPARE(table(w.FileReport), first);
    QCOMPARE(first.size(), 18);
    // "57-1-0" is looked up as object 57.
    QCOMPARE(first[10], QString::fromUtf8("Obj1|57-1-0|Poción Roja"));
    QCOMPARE(first[2], QString::fromUtf8("Desc|Señor de Nix|"));
}

void TestReport::descriptionsFollowChangedDataFiles()
{
    Fixture fx;
    // Descriptions are read again at each report from both data files and from the settings.
    prepare(fx, {{"Uno.chr", crlf({"[X]", "Obj1=5-1", "H1=1", "SK1=3"})}});
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    w.Reporter("Uno.chr");
    QCOMPARE(table(w.FileReport),
             (QStringList{"[X]||", "Obj1|5-1|Espada Larga", QString::fromUtf8("H1|1|Dardo Mágico"), "SK1|3|Magia"}));

    // Same sizes, written at once: the changes still show at the next report.
    fx.write("dat/OBJ.dat", QByteArray(objects()).replace("Espada Larga", "Hacha Grande"));
    // Each replacement keeps the byte count ("Espada Larga" and "Hacha Grande" are 12, "Dardo" and
    // "Rayo!" are 5), so the file sizes stay the same, yet the new text must still show.
    fx.write("dat/Hechizos.dat", QByteArray(spells()).replace("Dardo", "Rayo!"));
    // Skill names come from velmora.ini, so changing SK1 there changes the SK1 row.
    fx.write("velmora.ini", standardSettings().replace("SK1=Magia", "SK1=Magos"));
    w.Reporter("Uno.chr");
    QCOMPARE(table(w.FileReport),
             (QStringList{"[X]||", "Obj1|5-1|Hacha Grande", QString::fromUtf8("H1|1|Rayo! Mágico"), "SK1|3|Magos"}));

    // A data file gone, then back.
    QVERIFY(QFile::remove(fx.file("dat/OBJ.dat")));
    w.Reporter("Uno.chr");
    // With OBJ.dat gone the row is still shown, only without a description.
    QCOMPARE(w.FileReport->topLevelItem(1)->text(2), QString());
    fx.write("dat/OBJ.dat", objects());
    w.Reporter("Uno.chr");
    QCOMPARE(w.FileReport->topLevelItem(1)->text(2), QStringLiteral("Espada Larga"));
}

void TestReport::undefineModeWords_data()
{
    // undefine matches the whole word, case and blanks included: "singmod" empties the editor and
    // "bmbuttson" enables the bookmarks; any other word, the empty one too, does neither.
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("resetsEditor");
    QTest::addColumn<bool>("enablesBookmarks");
    QTest::newRow("singmod") << "singmod" << true << false;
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
    // Reporter called directly leaves the bookmarks disabled, which is why every row but one
    // expects them off.
    w.Reporter("Alfa.chr");
    w.FileReport_ItemClick(rowOf(w, "GLD"));
    const QStringList loaded = editor(w);
    w.undefine(word);
    QCOMPARE(editor(w), resetsEditor ? kEmptyEditor : loaded);
    for (QPushButton* b : w.cmdBookmark)
        QCOMPARE(b->isEnabled(), enablesBookmarks);
}

void TestReport::rowClick_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected");
    // Rows 0–13: Top=1, blank, [STATS], GLD, MaxHP, free text, blank, Nivel=12, "Nivel = 3", =5,
    // "[ODD ] ", Key=v a l, "[", k=1.
    const QByteArray file = crlf({"Top=1", "", "[STATS]", "GLD=272", "MaxHP=243", "free text", "", "Nivel=12",
                                  "Nivel = 3", "=5", "[ODD ] ", "Key=v a l", "[", "k=1"});
    // Rows above the first header, headers, blank lines and lines with no "=" all reset the
    // editor.
    QTest::newRow("above the first header") << file << 0 << kEmptyEditor;
    QTest::newRow("blank above the first header") << file << 1 << kEmptyEditor;
    QTest::newRow("header") << file << 2 << kEmptyEditor;
    QTest::newRow("first key of section") << file << 3 << QStringList{"STATS", "GLD", "272", "on"};
    QTest::newRow("line without =") << file << 5 << kEmptyEditor;
    QTest::newRow("blank line in section") << file << 6 << kEmptyEditor;
    QTest::newRow("rows between") << file << 7 << QStringList{"STATS", "Nivel", "12", "on"};
    // Blanks on either side of "=" stay in the key and in the value.
    QTest::newRow("blanks kept") << file << 8 << QStringList{"STATS", "Nivel ", " 3", "on"};
    QTest::newRow("empty key") << file << 9 << QStringList{"STATS", "", "5", "on"};
    // The section is the header line without its first and last characters: "[ODD ] " gives "ODD
    // ]".
    QTest::newRow("header with trailing blank") << file << 11 << QStringList{"ODD ]", "Key", "v a l", "on"};
    // The same rule gives "[" an empty section name, and its key still loads.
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
    w.Reporter("Uno.chr");
    // Load some row first, so that a reset shows.
    w.FileReport_ItemClick(w.FileReport->topLevelItem(4));
    QCOMPARE(editor(w), (QStringList{"STATS", "MaxHP", "243", "on"}));
    clickRow(w.FileReport, w.FileReport->topLevelItem(row));
    QCOMPARE(editor(w), expected);
    // The clicked row becomes current even when the click only resets the editor.
    QCOMPARE(w.FileReport->currentItem(), w.FileReport->topLevelItem(row));
    QCOMPARE(messages.messages, QStringList());
}

void TestReport::saveKeepsEveryOtherByte()
{
    // Mixed line ends, blanks, accents, no end on the last line: all kept.
    const QByteArray before = "[INIT]\r\nDesc=Se\xF1or\nGLD = 10\r\n\r\n[STATS]\rGLD=272\r\nELV=3";
    Fixture fx;
    prepare(fx, {{"Uno.chr", before}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    w.Reporter("Uno.chr");
    QTreeWidgetItem* gld = w.FileReport->topLevelItem(5);
    clickRow(w.FileReport, gld);
    QCOMPARE(editor(w), (QStringList{"STATS", "GLD", "272", "on"}));
    // Saved as cp1252, so "ñ" becomes the single byte 0xF1 while every other byte, the bare CR and
    // LF endings included, stays as it was.
    w.txtVal->setText(QString::fromUtf8("9 año"));
    QTest::mouseClick(w.btnGuardar, Qt::LeftButton);
    QCOMPARE(fx.read("charfile/Uno.chr"), QByteArray("[INIT]\r\nDesc=Se\xF1or\nGLD = 10\r\n\r\n[STATS]\rGLD=9 a\xF1o\r\nELV=3"));
    QCOMPARE(gld->text(1), QString::fromUtf8("9 año"));
    QCOMPARE(w.lblStatus->text(), kSaved);
    // After a save the editor stays loaded with the saved value, ready for another save.
    QCOMPARE(editor(w), (QStringList{"STATS", "GLD", QString::fromUtf8("9 año"), "on"}));

    // The key with blanks around "=": only its value bytes change.
    clickRow(w.FileReport, w.FileReport->topLevelItem(2));
    // Row 2's key is "GLD " and its value " 10", and the save rewrites only those value bytes,
    // keeping the blanks.
    QCOMPARE(editor(w), (QStringList{"INIT", "GLD ", " 10", "on"}));
    w.txtVal->setText(" 11");
    // Saving the same value twice writes the same bytes and leaves the editor loaded.
    w.btnGuardar_Click();
    w.btnGuardar_Click();   // twice: same value, editor still loaded
    QCOMPARE(fx.read("charfile/Uno.chr"), QByteArray("[INIT]\r\nDesc=Se\xF1or\nGLD = 11\r\n\r\n[STATS]\rGLD=9 a\xF1o\r\nELV=3"));
    QCOMPARE(w.FileReport->topLevelItem(2)->text(1), QStringLiteral(" 11"));
    QCOMPARE(editor(w), (QStringList{"INIT", "GLD ", " 11", "on"}));
    // A saved row loads what was saved.
    clickRow(w.FileReport, gld);
    QCOMPARE(editor(w), (QStringList{"STATS", "GLD", QString::fromUtf8("9 año"), "on"}));
    QCOMPARE(messages.messages, QStringList());
}

void TestReport::saveByEnter()
{
    Fixture fx;
    prepare(fx, {{"Uno.chr", crlf({"[STATS]", "GLD=5", "ELV=7"})}});
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    w.Reporter("Uno.chr");
    w.FileReport_ItemClick(w.FileReport->topLevelItem(1));
    // Backspace then "7" turns "5" into "7", and Return in the value box saves it.
    QTest::keyClick(w.txtVal, Qt::Key_Backspace);
    QTest::keyClicks(w.txtVal, "7");
    QTest::keyClick(w.txtVal, Qt::Key_Return);
    QCOMPARE(fx.read("charfile/Uno.chr"), crlf({"[STATS]", "GLD=7", "ELV=7"}));
    QCOMPARE(w.lblStatus->text(), kSaved);

    // Another box took the default button; then a row whose value is the
    // text the value box already holds, so the box sees no change.
    QTest::keyClicks(w.txtFileBus, "x");
    QCOMPARE(w.defaultButton.current(), w.cmdFileBus);
    QSignalSpy fileBus(w.cmdFileBus, &QPushButton::clicked);
    // ELV's value is "7", the same text the value box already holds after the save.
    w.FileReport_ItemClick(w.FileReport->topLevelItem(2));
    w.lblStatus->clear();
    // Keypad Enter must save into ELV even though the box saw no change, and must not press the
    // search button.
    QTest::keyClick(w.txtVal, Qt::Key_Enter);
    QCOMPARE(fileBus.count(), 0);
    QCOMPARE(w.lblStatus->text(), kSaved);
    w.txtVal->setText("8");
    QTest::keyClick(w.txtVal, Qt::Key_Return);
    // A real change after that is saved as usual.
    QCOMPARE(fx.read("charfile/Uno.chr"), crlf({"[STATS]", "GLD=7", "ELV=8"}));
}

void TestReport::saveFailures_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("why");   // the line under the error text
    // The reason line ties each damage to the cause shown to the user.
    QTest::newRow("file deleted") << "delete" << QStringLiteral("Uno.chr: ya no está.");
    QTest::newRow("read-only file") << "readonly" << QStringLiteral("Uno.chr: es de solo lectura.");
    QTest::newRow("key gone from file") << "keygone" << QStringLiteral("Uno.chr: la clave ya no está.");
    QTest::newRow("value not in cp1252") << "unencodable"
                                         << QStringLiteral("Uno.chr: el valor no se puede guardar en el archivo.");
}

void TestReport::saveFailures()
{
    QFETCH(QString, damage);
    QFETCH(QString, why);
    const QByteArray content = crlf({"[STATS]", "GLD=5", "ELV=5"});
    Fixture fx;
    prepare(fx, {{"Uno.chr", content}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    w.Reporter("Uno.chr");
    w.FileReport_ItemClick(w.FileReport->topLevelItem(1));
    // The editor holds GLD of [STATS] with a new value before the file is damaged.
    w.txtVal->setText("99");

    const QString path = fx.file("charfile/Uno.chr");
    QByteArray expected = content;
    if (damage == "delete") {
        QVERIFY(QFile::remove(path));
    } else if (damage == "readonly") {
        QVERIFY(fx.makeReadOnly("charfile/Uno.chr"));
    } else if (damage == "keygone") {
        // The file is rewritten without GLD, so the key the editor holds is no longer there.
        expected = crlf({"[STATS]", "ELV=5"});
        fx.write("charfile/Uno.chr", expected);
    } else {
        // The check mark has no cp1252 byte, so the value cannot be written.
        w.txtVal->setText(QString::fromUtf8("5 ✓"));
    }
    w.btnGuardar_Click();

    QCOMPARE(messages.messages, QStringList{kError + '\n' + why});
    QVERIFY(w.lblStatus->text() != kSaved);
    // The row keeps its old value, and the file keeps its old bytes, or stays deleted.
    QCOMPARE(w.FileReport->topLevelItem(1)->text(1), QStringLiteral("5"));
    if (damage == "delete")
        QVERIFY(!fx.exists("charfile/Uno.chr"));
    else
        QCOMPARE(fx.read("charfile/Uno.chr"), expected);
    // Gives the owner read and write permission again after every row, so the read-only one leaves
    // no read-only file behind.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void TestReport::saveAfterBookmarkUpdatesLoadedRow()
{
    Fixture fx;
    prepare(fx, {{"Alfa.chr", kCharacter}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    w.lvwFiles_ItemClick(w.lvwFiles->topLevelItem(0));
    QTreeWidgetItem* gld = rowOf(w, "GLD");
    clickRow(w.FileReport, gld);
    w.txtVal->setText("300");
    QTest::mouseClick(w.cmdBookmark[4], Qt::LeftButton);   // Init
    // The bookmark makes the header row current, yet the editor still holds GLD.
    QCOMPARE(w.FileReport->currentItem(), w.FileReport->topLevelItem(0));
    w.btnGuardar_Click();
    // The save writes the key the editor loaded and updates that row, not the current one.
    QCOMPARE(gld->text(1), QStringLiteral("300"));
    QCOMPARE(w.FileReport->topLevelItem(0)->text(1), QString());
    QVERIFY(fx.read("charfile/Alfa.chr").contains("\r\nGLD=300\r\n"));
    QCOMPARE(messages.messages, QStringList());
}

void TestReport::bookmarks_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("row");   // -1: nothing found
    // Buttons 9, 4, 8 and 7 find HECHIZOS, INIT, REP and INVENTORY headers whatever their case;
    // where a name appears twice, the first one wins.
    QTest::newRow("upper case header") << crlf({"[INIT]", "a=1", "[HECHIZOS]", "H1=1"}) << 9 << 2;
    QTest::newRow("mixed case header") << crlf({"[INIT]", "a=1", "[Hechizos]", "H1=1"}) << 9 << 2;
    QTest::newRow("first of two") << crlf({"[FLAGS]", "[INIT]", "a=1", "[INIT]"}) << 4 << 1;
    // A blank before or after the brackets hides the header from the bookmark, while text after
    // "]" does not.
    QTest::newRow("trailing space not found") << crlf({"[INIT]", "[REP] ", "a=1"}) << 8 << -1;
    QTest::newRow("leading space not found") << crlf({"[INIT]", " [REP]", "a=1"}) << 8 << -1;
    QTest::newRow("header with text after it") << crlf({"[INIT]", "[REP]=1"}) << 8 << 1;
    // Row -1: the button finds nothing and the selection must stay on the loaded row.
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
    // A [STATS] section with GLD is added to every file so there is always a row to load.
    prepare(fx, {{"Uno.chr", content + crlf({"[STATS]", "GLD=1"})}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    w.lvwFiles_ItemClick(w.lvwFiles->topLevelItem(0));
    QTreeWidgetItem* loaded = rowOf(w, "GLD");
    clickRow(w.FileReport, loaded);
    const QStringList before = editor(w);

    QTest::mouseClick(w.cmdBookmark[button], Qt::LeftButton);
    QTreeWidgetItem* expected = row < 0 ? loaded : w.FileReport->topLevelItem(row);
    QCOMPARE(w.FileReport->currentItem(), expected);
    // Exactly one row is selected after the jump, and the editor keeps what it held.
    QCOMPARE(w.FileReport->selectedItems(), QList<QTreeWidgetItem*>{expected});
    QCOMPARE(editor(w), before);
    QCOMPARE(messages.messages, QStringList());
}

namespace {
QByteArray longFile()
{
    // 203 rows: [INIT], then k0 to k199 in rows 1–200, [HECHIZOS] in row 201 and H1 in row 202,
    // far below the first screen.
    QByteArray content = crlf({"[INIT]"});
    for (int i = 0; i < 200; ++i)
        content += "k" + QByteArray::number(i) + "=1\r\n";
    return content + crlf({"[HECHIZOS]", "H1=1"});
}
}  // namespace

void TestReport::bookmarkScrollsAndFocuses()
{
    Fixture fx;
    prepare(fx, {{"Uno.chr", longFile()}});
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    // QApplication::focusWidget reports only for the active window, so the window is made active
    // first.
    QApplication::setActiveWindow(&w);
    w.txtVal->setFocus();
    w.lvwFiles_ItemClick(w.lvwFiles->topLevelItem(0));
    QTreeWidgetItem* target = w.FileReport->topLevelItem(201);
    const auto shown = [&w](QTreeWidgetItem* row) {
        const QRect r = w.FileReport->visualItemRect(row);
        // A row counts as shown only when its whole rectangle lies inside the viewport.
        return r.top() >= 0 && r.bottom() < w.FileReport->viewport()->height();
    };
    QVERIFY(!shown(target));

    QTest::mouseClick(w.cmdBookmark[9], Qt::LeftButton);
    QVERIFY(shown(target));
    QVERIFY(target->isSelected());
    // Focus moves from the value box to the report so the arrow keys work there next.
    QCOMPARE(QApplication::focusWidget(), w.FileReport);

    // Back to the top.
    QTest::mouseClick(w.cmdBookmark[4], Qt::LeftButton);
    // Button 4 (INIT, row 0) scrolls back to the very top.
    QCOMPARE(w.FileReport->verticalScrollBar()->value(), 0);
    QVERIFY(w.FileReport->topLevelItem(0)->isSelected());
}

void TestReport::newReportShowsItsFirstRows()
{
    Fixture fx;
    prepare(fx, {{"Dos.chr", longFile()}, {"Uno.chr", longFile()}});
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    w.lvwFiles_ItemClick(w.lvwFiles->topLevelItem(0));
    // The first file is scrolled down to its HECHIZOS row.
    QTest::mouseClick(w.cmdBookmark[9], Qt::LeftButton);
    QVERIFY(w.FileReport->verticalScrollBar()->value() > 0);
    w.lvwFiles_ItemClick(w.lvwFiles->topLevelItem(1));
    QCOMPARE(w.lblFileName->text(), QStringLiteral("Uno.chr"));
    // Reporting another file shows its first rows instead of keeping the old scroll position.
    QCOMPARE(w.FileReport->verticalScrollBar()->value(), 0);
}

// The tests build and click real widgets, so a full QApplication is created rather than a GUI-less
// one.
QTEST_MAIN(TestReport)
#include "test_report.moc"
