// Settings, data and character files that an editor saved with a byte-order
// mark, through the main window: start-up, the report, the value editor and
// a change run.
#include "frmMain.h"
#include "reportview.h"
#include "namelists.h"

#include "window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

// A report row as "text|value|description".
QString reportRow(const frmMain& w, int i)
{
    return i < controls(w).FileReport->count()
        ? cell(controls(w).FileReport, i, 0) + "|" + cell(controls(w).FileReport, i, 1) + "|" + cell(controls(w).FileReport, i, 2)
        : QString();
}

void addMarks()
{
    QTest::addColumn<bool>("utf16");
    QTest::newRow("UTF-8") << false;
    QTest::newRow("UTF-16LE") << true;
}

QByteArray marked(bool utf16, const QString& text)
{
    return utf16 ? utf16leMarked(text) : utf8Marked(text);
}

}  // namespace

class TestMarkedFiles : public QObject {
    Q_OBJECT
private slots:
    void startupListsTheCharacterFolder_data() { addMarks(); }
    void startupListsTheCharacterFolder();
    void reportAndSave_data() { addMarks(); }
    void reportAndSave();
    void changeRun();
};

void TestMarkedFiles::startupListsTheCharacterFolder()
{
    QFETCH(bool, utf16);
    Fixture fx;
    fx.standard({{"Uno.chr", ""}, {"Dos.chr", ""}});
    const QString settings = QString::fromLatin1(standardSettings()).replace("Dummy", QStringLiteral("Navegación"));
    fx.write("velmora.ini", marked(utf16, settings));
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    QCOMPARE(messages.messages, QStringList());
    QCOMPARE(w.shared().sCHRPath, fx.path() + "\\charfile\\");
    QCOMPARE(w.shared().sDATExt, QStringLiteral("dat"));
    QCOMPARE(rows(controls(w).lvwFiles), (QStringList{"Dos.chr", "Uno.chr"}));
    QCOMPARE(controls(w).Section->count(), 10);
    QCOMPARE(entries(controls(w).Key), (QStringList{"[TODO]", QStringLiteral("Navegación")}));
}

// The mark is no part of the first line; the value editor writes the file
// in its own encoding and keeps every other line's bytes.
void TestMarkedFiles::reportAndSave()
{
    QFETCH(bool, utf16);
    Fixture fx;
    const QString before = QStringLiteral("[STATS]\r\nDesc=Señor Ω\nGLD=272\r[INVENTORY]\r\nObj1=57-1-0");
    fx.standard({{"Uno.chr", marked(utf16, before)}});
    fx.write("dat/OBJ.dat", marked(utf16, QStringLiteral("[OBJ57]\r\nName=Poción Roja\r\n")));
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    reportPane(w).lvwFiles_ItemClick(controls(w).lvwFiles->model()->index(0, 0));
    QCOMPARE(reportRow(w, 0), QStringLiteral("[STATS]||"));
    QCOMPARE(reportRow(w, 1), QStringLiteral("Desc|Señor ?|"));
    QCOMPARE(reportRow(w, 4), QStringLiteral("Obj1|57-1-0|Poción Roja"));

    reportPane(w).FileReport_ItemClick(controls(w).FileReport->row(2));
    QCOMPARE(controls(w).txtKey->text(), QStringLiteral("GLD"));
    controls(w).txtVal->setText(QStringLiteral("9 año Ω"));
    controls(w).btnGuardar->click();
    QCOMPARE(messages.messages, QStringList());
    // The table shows the file read again, as the report reads it: a
    // character without a Windows-1252 form as "?", as in row 1.
    QCOMPARE(reportRow(w, 2), QStringLiteral("GLD|9 año ?|"));
    const QString after = QString(before).replace("GLD=272", QStringLiteral("GLD=9 año Ω"));
    QCOMPARE(fx.read("charfile/Uno.chr"), marked(utf16, after));
}

// Each file is read and written in its own encoding, side by side with one
// without a mark.
void TestMarkedFiles::changeRun()
{
    Fixture fx;
    const QByteArray untouched = utf8Marked(QStringLiteral("[STATS]\r\nELV=4 ano\r\n"));
    fx.standard({{"a.chr", utf8Marked(QStringLiteral("[STATS]\r\nELV=1 año\r\n"))},
                 {"b.chr", utf16leMarked(QStringLiteral("[STATS]\nELV=2 año Ω\n"))},
                 {"c.chr", "[STATS]\r\nELV=3 a\xF1o\r\n"},
                 {"d.chr", untouched}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    controls(w).Section->setCurrentIndex(controls(w).Section->findText("STATS"));
    searchPane(w).Section_Click();
    controls(w).Key->setCurrentIndex(controls(w).Key->findText("ELV"));
    controls(w).searchText->setText(QStringLiteral("año"));
    controls(w).replaceText->setText(QStringLiteral("7 ñandú"));
    controls(w).btnSerRep->click();
    QVERIFY(commandEnds(w));
    QCOMPARE(messages.messages, QStringList());
    QCOMPARE(entries(controls(w).ResFiles), (QStringList{"a.chr", "b.chr", "c.chr"}));
    QCOMPARE(fx.read("charfile/a.chr"), utf8Marked(QStringLiteral("[STATS]\r\nELV=7 ñandú\r\n")));
    QCOMPARE(fx.read("charfile/b.chr"), utf16leMarked(QStringLiteral("[STATS]\nELV=7 ñandú\n")));
    QCOMPARE(fx.read("charfile/c.chr"), QByteArray("[STATS]\r\nELV=7 \xF1" "and\xFA\r\n"));
    QCOMPARE(fx.read("charfile/d.chr"), untouched);
}

QTEST_MAIN(TestMarkedFiles)
#include "test_markedfiles.moc"
