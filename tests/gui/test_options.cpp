/*
 * Qt Test cases for the options dialog frmOptions, which shows velmora.ini in a plain text box and
 * writes the box back to the file. Each test writes a file into a Fixture folder, calls Form_Load,
 * then drives the two exit buttons. It compares settingsText(), the file's bytes, the dialog's
 * result and visibility, and the messages a MessageCatcher collected. The rows pin down three
 * behaviours. Line ends are normalised in the box, yet an unchanged save gives back the exact
 * bytes. Marked UTF-8 and UTF-16LE files keep their encoding. A failed or refused save leaves the
 * dialog open with its text. Other tests open the dialog through frmMain, check which saved
 * settings take effect at once, and check how the window resizes.
 */
#include "frmMain.h"
#include "frmOptions.h"
#include "platform/quietperiod.h"
#include "settings/settingstext.h"

#include "window.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QtTest>

namespace {

// File name relative to the fixture folder, as fx.write, fx.read and folderEntries take it.
const QString kIni = QStringLiteral("velmora.ini");
// The message texts are compared word for word with what the program shows, so any change in
// wording must be made here too.
const QString kCannotRead = QStringLiteral("No se pudo leer el archivo velmora.ini.");
const QString kCannotSave = QStringLiteral("No se pudo guardar el archivo velmora.ini.");
// %1 is filled with the settings that apply only at the next start, for example "CHRPath" or
// "CHRPath, CHRExt, la lista de secciones".
const QString kAtNextStart = QStringLiteral("Se guardó velmora.ini. Reposo, Respaldos, DATPath y DATExt ya rigen; "
                                            "%1 rige(n) desde el próximo inicio de Velmora.");
const QString kUnencodable = QStringLiteral("El texto tiene caracteres que velmora.ini no puede guardar. "
                                            "No se guardó el archivo.");

// The dialog is given a backslash-joined path, the fixture folder plus "\velmora.ini", in the same
// form the tests that open it from frmMain use.
QString settingsPath(const Fixture& fx)
{
    // A missing or folder-replaced file at this path is what the unreadable and failed-save tests
    // set up.
    return fx.path() + QStringLiteral("\\velmora.ini");
}

QStringList folderEntries(const Fixture& fx)
{
    // Hidden and system entries are listed too, and only "." and ".." are left out. A result of
    // just {kIni} then shows that a save or a refusal left no temporary or extra file behind.
    return QDir(fx.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// keyClicks takes ASCII only.
void typeLetter(QWidget* widget, Qt::Key key, const QString& letter)
{
    // Press and release carry the letter as the event's text, so a character such as ñ or Ω
    // reaches the text box as typed input even when key is Qt::Key_unknown.
    QTest::sendKeyEvent(QTest::Press, widget, key, letter, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, key, letter, Qt::NoModifier);
}

}  // namespace

// Each *_data slot supplies the rows for the slot of the same name. QTEST_MAIN runs every private
// slot.
class TestOptions : public QObject {
    Q_OBJECT
private slots:
    void layout();
    void load_data();
    void load();
    void noEditRoundTrip_data();
    void noEditRoundTrip();
    void editedMarkedFileKeepsItsEncoding_data();
    void editedMarkedFileKeepsItsEncoding();
    void typedLineEnds();
    void saveFails_data();
    void saveFails();
    void unencodableRefused();
    void unreadableAtOpening_data();
    void unreadableAtOpening();
    void openedFromMainWindow();
    void savedSettingsApply_data();
    void savedSettingsApply();
    void respaldosApplyToTheNextRun();
    void growsWithItsWindow();
};

// No Form_Load is called, so the path "unused" is never read. Only the built widgets are checked.
void TestOptions::layout()
{
    frmOptions w(QStringLiteral("unused"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Opciones"));
    QVERIFY(w.isModal());
    // This first size is also the smallest the window allows; growsWithItsWindow checks that.
    QCOMPARE(w.size(), QSize(315, 218));
    QCOMPARE(w.Frame1->title(), QStringLiteral("velmora.ini"));
    QCOMPARE(w.txtVelmora->parentWidget(), w.Frame1);
    QCOMPARE(w.txtVelmora->geometry(), QRect(8, 20, 289, 153));
    QCOMPARE(w.cmdExitNoSave->text(), QStringLiteral("Salir sin Guardar"));
    QCOMPARE(w.cmdExitSave->text(), QStringLiteral("Salir y Guardar"));
    QCOMPARE(w.cmdExitSave->geometry(), QRect(208, 192, 97, 21));
}

void TestOptions::load_data()
{
    // file is the bytes on disk, text is what settingsText() must return, and boxLines is the
    // number of lines that text holds.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("boxLines");

    // CR LF lines come into the box as they are.
    QTest::newRow("CR LF") << QByteArray("[A]\r\nk=1\r\n") << QStringLiteral("[A]\r\nk=1\r\n") << 2;
    // A lone CR counts as a line end and becomes CR LF in the box.
    QTest::newRow("lone CR") << QByteArray("[A]\rk=1\r") << QStringLiteral("[A]\r\nk=1\r\n") << 2;
    // A lone LF is not a line end here. It stays inside its line, so "[A]\nk=1\r\n" is a single
    // line.
    QTest::newRow("lone LF stays in its line") << QByteArray("[A]\nk=1\r\n") << QStringLiteral("[A]\nk=1\r\n") << 1;
    // A last line without an end gets CR LF added, so the box always ends with a line end when it
    // has any text.
    QTest::newRow("no final line end") << QByteArray("[A]\r\nk=1") << QStringLiteral("[A]\r\nk=1\r\n") << 2;
    // "a\r\r\nb" is read as "a", CR, then an empty line closed by CR LF, then "b": three lines,
    // each ending in CR LF.
    QTest::newRow("CR before CR LF") << QByteArray("a\r\r\nb") << QStringLiteral("a\r\n\r\nb\r\n") << 3;
    QTest::newRow("blank lines") << QByteArray("\r\n\r\nx\r\n\r\n") << QStringLiteral("\r\n\r\nx\r\n\r\n") << 4;
    // An empty file gives an empty text and no lines, and no line end is added.
    QTest::newRow("empty file") << QByteArray() << QString() << 0;
    // An unmarked file is single-byte. The expected string shows bytes above 0x7F read as
    // Windows-1252 characters.
    QTest::newRow("accents") << QByteArray("SK1=Pesca y Navegaci\xf3n \x80\xa0\xf1\r\n")
                             << QStringLiteral("SK1=Pesca y Navegación €\u00a0ñ\r\n") << 1;
    // With a UTF-8 mark the text is read as UTF-8, and the missing final line end is still added.
    QTest::newRow("UTF-8 mark") << utf8Marked(QStringLiteral("[A]\r\nk=café Ω"))
                                << QStringLiteral("[A]\r\nk=café Ω\r\n") << 2;
    // A UTF-16LE file gets the same line-end rules: its lone CR becomes CR LF.
    QTest::newRow("UTF-16LE mark") << utf16leMarked(QStringLiteral("[A]\rk=café Ω\r\n"))
                                   << QStringLiteral("[A]\r\nk=café Ω\r\n") << 2;
}

void TestOptions::load()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(int, boxLines);
    Fixture fx;
    fx.write(kIni, file);
    frmOptions w(settingsPath(fx));
    // Form_Load returns true only when the file could be read. unreadableAtOpening covers the
    // false case.
    QVERIFY(w.Form_Load());
    QCOMPARE(w.settingsText(), text);
    // Every line is followed by a line end, so the box has one empty line more.
    QCOMPARE(w.txtVelmora->document()->blockCount(), boxLines + 1);
    // Loading must not rewrite the file, even when the box's text differs from its bytes.
    QCOMPARE(fx.read(kIni), file);
}

// An unchanged save gives back the file's bytes, whatever its line ends.
void TestOptions::noEditRoundTrip_data()
{
    // The only column is the file's bytes, because the saved file must equal them.
    QTest::addColumn<QByteArray>("file");

    // standardSettings() is the settings content the fixture helpers provide.
    QTest::newRow("settings file") << standardSettings();
    // High bytes, a tab, an empty line and a line of blanks all have to survive the load and save
    // unchanged.
    QTest::newRow("every kind of byte") << QByteArray("[VELMORA_SK]\r\nSK1=\x80\xa0\t\xe1\x81\x8d\x8f\x90\x9d\xff\r\n\r\n  \r\n");
    QTest::newRow("LF only") << QByteArray(standardSettings()).replace("\r\n", "\n");
    QTest::newRow("CR only") << QByteArray(standardSettings()).replace("\r\n", "\r");
    // Every kind of line end is mixed here, ending with LF then CR. A save that rebuilt ends from
    // the box would give different bytes.
    QTest::newRow("mixed, CR before CR LF") << QByteArray("a\nb\r\nc\rd\r\r\ne\n\r");
    QTest::newRow("no final line end") << QByteArray("a\r\nb");
    QTest::newRow("UTF-8 mark") << utf8Marked(QStringLiteral("[A]\nk=café Ω 😀\r\nj=1"));
    // A UTF-8 mark followed by a byte sequence the row name calls broken must still come back byte
    // for byte.
    QTest::newRow("UTF-8 mark, broken sequence") << QByteArray("\xEF\xBB\xBF[A]\r\nk=\xC3\r\n");
    QTest::newRow("UTF-16LE mark") << utf16leMarked(QStringLiteral("[A]\r\nk=café Ω\n"));
    // A trailing odd byte after UTF-16LE content is also kept as it was.
    QTest::newRow("UTF-16LE mark, odd byte") << utf16leMarked(QStringLiteral("[A]\r\n")) + "x";
}

void TestOptions::noEditRoundTrip()
{
    QFETCH(QByteArray, file);
    Fixture fx;
    fx.write(kIni, file);
    MessageCatcher messages;
    // Two rounds: the second loads what the first saved, so a save that changes bytes only on a
    // second pass would show here.
    for (int round = 0; round < 2; ++round) {
        frmOptions w(settingsPath(fx));
        QVERIFY(w.Form_Load());
        w.cmdExitSave->click();
        // Accepted means the save went through and the dialog closed.
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(fx.read(kIni), file);
    }
    // No message may appear on any unchanged save.
    QCOMPARE(messages.messages, QStringList());
    // After both saves, the folder holds only the settings file.
    QCOMPARE(folderEntries(fx), QStringList{kIni});

    frmOptions w(settingsPath(fx));
    QVERIFY(w.Form_Load());
    // The box is edited and then left by the no-save button: the result is Rejected and the file
    // keeps its bytes.
    w.txtVelmora->setPlainText(QStringLiteral("changed"));
    w.cmdExitNoSave->click();
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(fx.read(kIni), file);
}

void TestOptions::editedMarkedFileKeepsItsEncoding_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");
    // The untouched "[A]\n" keeps its lone LF. The "k=é" line gets the CR LF the box added on
    // load, and the appended line is written with CR LF. The mark and encoding stay as they were.
    QTest::newRow("UTF-8") << utf8Marked(QStringLiteral("[A]\nk=é")) << utf8Marked(QStringLiteral("[A]\nk=é\r\nm=Ω\r\n"));
    QTest::newRow("UTF-16LE") << utf16leMarked(QStringLiteral("[A]\nk=é"))
                              << utf16leMarked(QStringLiteral("[A]\nk=é\r\nm=Ω\r\n"));
}

void TestOptions::editedMarkedFileKeepsItsEncoding()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    Fixture fx;
    fx.write(kIni, file);
    frmOptions w(settingsPath(fx));
    QVERIFY(w.Form_Load());
    // Ω has no single byte. It is only storable because the file is marked; unencodableRefused
    // shows the unmarked case.
    w.setSettingsText(w.settingsText() + QStringLiteral("m=Ω\r\n"));
    MessageCatcher messages;
    w.cmdExitSave->click();
    QCOMPARE(messages.messages, QStringList());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(fx.read(kIni), saved);
}

void TestOptions::typedLineEnds()
{
    Fixture fx;
    fx.write(kIni, "[A]\r\nk=1\r\n");
    frmOptions w(settingsPath(fx));
    QVERIFY(w.Form_Load());
    // The dialog is shown so that keys reach the box and the successful save can be seen closing
    // it.
    w.show();
    w.txtVelmora->moveCursor(QTextCursor::End);
    QTest::keyClicks(w.txtVelmora, QStringLiteral("b=2"));
    // Return starts a new line, and the expected bytes show it saved as CR LF.
    QTest::keyClick(w.txtVelmora, Qt::Key_Return);
    QTest::keyClicks(w.txtVelmora, QStringLiteral("c=3"));
    // Shift+Return in a QPlainTextEdit inserts a line separator rather than a new block. The
    // expected bytes show it too is written as CR LF.
    QTest::keyClick(w.txtVelmora, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(w.txtVelmora, QStringLiteral("d=a"));
    // ñ is typed through typeLetter because keyClicks only handles ASCII. It is saved as the
    // single byte in the expected file.
    typeLetter(w.txtVelmora, Qt::Key_Ntilde, QStringLiteral("ñ"));
    QTest::keyClicks(w.txtVelmora, QStringLiteral("o"));
    MessageCatcher messages;
    w.cmdExitSave->click();
    QCOMPARE(messages.messages, QStringList());
    QVERIFY(!w.isVisible());
    // Nothing was typed after "o", so no final line end is added to the saved file.
    QCOMPARE(fx.read(kIni), QByteArray("[A]\r\nk=1\r\nb=2\r\nc=3\r\nd=a\xf1o"));
}

void TestOptions::saveFails_data()
{
    // Two ways to make the write fail after a successful load: a read-only file, or a folder put
    // where the file was.
    QTest::addColumn<bool>("replaceByFolder");
    QTest::newRow("read-only file") << false;
    QTest::newRow("file replaced by a folder") << true;
}

void TestOptions::saveFails()
{
    QFETCH(bool, replaceByFolder);
    Fixture fx;
    const QByteArray old = standardSettings();
    fx.write(kIni, old);
    frmOptions w(settingsPath(fx));
    QVERIFY(w.Form_Load());
    w.show();
    // The text is changed so that the save has something new to write.
    w.setSettingsText(w.settingsText() + QStringLiteral("[NEW]\r\n"));
    if (replaceByFolder) {
        // The file is swapped for a folder only after Form_Load, so loading still succeeds and
        // only the save fails.
        QVERIFY(QFile::remove(fx.file(kIni)));
        QVERIFY(QDir(fx.path()).mkdir(kIni));
    } else {
        QVERIFY(fx.makeReadOnly(kIni));
    }
    MessageCatcher messages;
    w.cmdExitSave->click();
    // The cannot-save message is shown exactly once.
    QCOMPARE(messages.messages, QStringList{kCannotSave});
    // On failure the dialog stays open and keeps the edited text, so nothing typed is lost.
    QVERIFY(w.isVisible());
    QVERIFY(w.settingsText().endsWith(QStringLiteral("[NEW]\r\n")));
    // With a folder in its place there are no file bytes to compare.
    if (!replaceByFolder)
        QCOMPARE(fx.read(kIni), old);
    // No temporary file is left next to the settings file, whichever way the save failed.
    QCOMPARE(folderEntries(fx), QStringList{kIni});
}

void TestOptions::unencodableRefused()
{
    Fixture fx;
    // Unmarked file, so its text must fit in single bytes.
    fx.write(kIni, "[A]\r\n");
    frmOptions w(settingsPath(fx));
    QVERIFY(w.Form_Load());
    w.show();
    w.txtVelmora->moveCursor(QTextCursor::End);
    QTest::keyClicks(w.txtVelmora, QStringLiteral("k="));
    // Ω is sent as text under Qt::Key_unknown, since no key code is needed for the box to insert
    // it.
    typeLetter(w.txtVelmora, Qt::Key_unknown, QStringLiteral("Ω"));
    QTest::keyClicks(w.txtVelmora, QStringLiteral("mega"));
    MessageCatcher messages;
    w.cmdExitSave->click();
    // Saving is refused with the unencodable message, rather than writing a replacement byte.
    QCOMPARE(messages.messages, QStringList{kUnencodable});
    QVERIFY(w.isVisible());
    // The box keeps the typed text. No line end was added, because none was typed after "mega".
    QCOMPARE(w.settingsText(), QStringLiteral("[A]\r\nk=Ωmega"));
    // Neither the file nor the folder changes when a save is refused.
    QCOMPARE(fx.read(kIni), QByteArray("[A]\r\n"));
    QCOMPARE(folderEntries(fx), QStringList{kIni});
}

void TestOptions::unreadableAtOpening_data()
{
    // folder true puts a folder named velmora.ini in the file's place; false leaves the name
    // missing.
    QTest::addColumn<bool>("folder");
    QTest::newRow("missing") << false;
    QTest::newRow("a folder") << true;
}

void TestOptions::unreadableAtOpening()
{
    QFETCH(bool, folder);
    Fixture fx;
    if (folder)
        QVERIFY(QDir(fx.path()).mkdir(kIni));
    MessageCatcher messages;
    frmOptions w(settingsPath(fx));
    // Form_Load returns false and shows the cannot-read message itself.
    QVERIFY(!w.Form_Load());
    QCOMPARE(messages.messages, QStringList{kCannotRead});

    // From the main window: the message, and no window opens.
    messages.messages.clear();
    // The main window is built on the same folder. Its Form_Load is not needed for the options
    // button to run.
    frmMain main(fx.path());
    // whileModal returns false here because no modal window ever opened, so the empty handler
    // never runs.
    QVERIFY(!whileModal([&] { controls(main).cmdOpcion->click(); }, [](QWidget*) {}));
    // Only one cannot-read message is shown for the attempt from the main window.
    QCOMPARE(messages.messages, QStringList{kCannotRead});
}

void TestOptions::openedFromMainWindow()
{
    Fixture fx;
    fx.standard();
    MessageCatcher messages;
    frmMain main(fx.path());
    QVERIFY(main.Form_Load());

    // Leaving without saving touches nothing.
    QString shown;
    // The handler runs while the options dialog is the modal window and must close it, here with
    // the no-save button.
    QVERIFY(whileModal([&] { controls(main).cmdOpcion->click(); }, [&](QWidget* modal) {
        auto* w = dynamic_cast<frmOptions*>(modal);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Opciones"));
        shown = w->settingsText();
        w->setSettingsText(QStringLiteral("lost"));
        w->cmdExitNoSave->click();
    }));
    // The box showed the standard file unchanged.
    QCOMPARE(shown, QString::fromLatin1(standardSettings()));
    // The text typed before leaving without saving never reaches the file.
    QCOMPARE(fx.read(kIni), standardSettings());

    // Each opening reads the file anew; saving writes the box's text.
    fx.write(kIni, "[B]\r\nk=2");
    // The second opening must show the file written just before, not the text shown the first
    // time.
    QVERIFY(whileModal([&] { controls(main).cmdOpcion->click(); }, [&](QWidget* modal) {
        auto* w = dynamic_cast<frmOptions*>(modal);
        QVERIFY(w);
        shown = w->settingsText();
        w->setSettingsText(shown + QStringLiteral("m=3\r\n"));
        w->cmdExitSave->click();
        QVERIFY(!w->isVisible());
    }));
    // The box added the missing final CR LF to "[B]\r\nk=2".
    QCOMPARE(shown, QStringLiteral("[B]\r\nk=2\r\n"));
    // The saved bytes are the box's text as typed, including the added line end.
    QCOMPARE(fx.read(kIni), QByteArray("[B]\r\nk=2\r\nm=3\r\n"));
    // The folder settings and the section list it no longer has apply at
    // the next start: said once it is saved.
    QCOMPARE(messages.messages, QStringList{kAtNextStart.arg("CHRPath, CHRExt, la lista de secciones")});
}

void TestOptions::savedSettingsApply_data()
{
    // Each column's comment states its meaning. Each row changes one setting in the standard file.
    QTest::addColumn<QByteArray>("line");       // put first into [VELMORA_INIT]
    QTest::addColumn<qint64>("quietMs");        // the quiet period once it is saved
    QTest::addColumn<QString>("datFolder");     // the description files' folder, below the fixture
    QTest::addColumn<QString>("atNextStart");   // named as applying at the next start; empty: no message
    // Reposo=0 turns the quiet period off. The standard file's value gives 2000 ms, as the other
    // rows show.
    QTest::newRow("Reposo off") << QByteArray("Reposo=0") << qint64(0) << "\\dat\\" << QString();
    // A decimal comma is read, and Reposo counts seconds: 7,5 becomes 7500 ms.
    QTest::newRow("Reposo with a decimal comma") << QByteArray("Reposo=7,5") << qint64(7500) << "\\dat\\" << QString();
    // DATPath applies at once: sDATPath becomes the fixture path followed by "\otros\".
    QTest::newRow("the description files") << QByteArray("DATPath=\\otros\\") << qint64(2000) << "\\otros\\"
                                           << QString();
    // CHRPath does not apply until the next start. It is only named in the message, and sCHRPath
    // keeps its old value.
    QTest::newRow("the character folder") << QByteArray("CHRPath=\\otra\\") << qint64(2000) << "\\dat\\"
                                          << "CHRPath";
    // Cuenta also applies only at the next start and is named alone in the message.
    QTest::newRow("the account") << QByteArray("Cuenta=juego") << qint64(2000) << "\\dat\\" << "Cuenta";
}

// What the options window saved applies as soon as it is saved; what only
// a start can apply is named when it is saved, and the window goes on as it
// started.
void TestOptions::savedSettingsApply()
{
    QFETCH(QByteArray, line);
    QFETCH(qint64, quietMs);
    QFETCH(QString, datFolder);
    QFETCH(QString, atNextStart);
    // The quiet period is process-wide state. It is recorded here so it can be put back before any
    // comparison.
    const qint64 before = platform::quietPeriod();
    Fixture fx;
    fx.standard();
    MessageCatcher messages;
    frmMain main(fx.path());
    QVERIFY(main.Form_Load());
    const QString characters = main.shared().sCHRPath;
    // The standard settings give a quiet period of 2000 ms once the main window has loaded.
    QCOMPARE(platform::quietPeriod(), qint64(2000));
    QVERIFY(whileModal([&] { controls(main).cmdOpcion->click(); }, [&](QWidget* modal) {
        auto* w = dynamic_cast<frmOptions*>(modal);
        QVERIFY(w);
        // The line goes right after the [VELMORA_INIT] header, ahead of that section's other keys.
        w->setSettingsText(w->settingsText().replace("[VELMORA_INIT]\r\n", "[VELMORA_INIT]\r\n" + QString::fromLatin1(line) + "\r\n"));
        w->cmdExitSave->click();
    }));
    const qint64 applied = platform::quietPeriod();
    // The old quiet period is restored before QCOMPARE, because a failing compare returns from the
    // test and would leave the changed value for later tests.
    platform::setQuietPeriod(before);
    QCOMPARE(applied, quietMs);
    QCOMPARE(main.shared().sDATPath, fx.path() + datFolder);
    // The character folder keeps the value it had at start, whatever was saved.
    QCOMPARE(main.shared().sCHRPath, characters);
    QCOMPARE(messages.messages, atNextStart.isEmpty() ? QStringList() : QStringList{kAtNextStart.arg(atNextStart)});
}

// Respaldos is read by each run as it starts: saved, the next run keeps nothing.
void TestOptions::respaldosApplyToTheNextRun()
{
    Fixture fx;
    // One character file, a.chr, gives the change run something to write.
    fx.standard({{"a.chr", "[STATS]\r\nELV=1\r\n"}});
    MessageCatcher messages;
    frmMain main(fx.path());
    QVERIFY(main.Form_Load());
    QVERIFY(whileModal([&] { controls(main).cmdOpcion->click(); }, [&](QWidget* modal) {
        auto* w = dynamic_cast<frmOptions*>(modal);
        // Respaldos=0 is saved through the dialog while the main window is already running.
        w->setSettingsText(w->settingsText().replace("[VELMORA_INIT]\r\n", "[VELMORA_INIT]\r\nRespaldos=0\r\n"));
        w->cmdExitSave->click();
    }));
    // The change run selects section STATS and key ELV, then replaces "=1" with "2".
    controls(main).Section->setCurrentIndex(controls(main).Section->findText("STATS"));
    searchPane(main).Section_Click();
    controls(main).Key->setCurrentIndex(controls(main).Key->findText("ELV"));
    controls(main).searchText->setText("=1");
    controls(main).replaceText->setText("2");
    controls(main).btnSerRep->click();
    // commandEnds waits until the run has finished before the file is read.
    QVERIFY(commandEnds(main));
    QCOMPARE(fx.read("charfile/a.chr"), QByteArray("[STATS]\r\nELV=2\r\n"));
    // With Respaldos=0 saved, the run made no "respaldo" folder. The saved setting reached the run
    // started after the save.
    QVERIFY(!fx.exists("respaldo"));
    QCOMPARE(messages.messages, QStringList());
}

// The text box takes the room the window gains; the buttons keep their
// distance from the bottom right corner; the first size is the smallest.
void TestOptions::growsWithItsWindow()
{
    // No file is loaded; only the layout is tested.
    frmOptions w(QStringLiteral("unused"));
    w.show();
    const QSize first = w.size();
    const QRect box = w.txtVelmora->geometry();
    const QRect frame = w.Frame1->geometry();
    const QRect save = w.cmdExitSave->geometry();
    const QRect leave = w.cmdExitNoSave->geometry();
    const QSize gain(300, 200);
    // Growing the window by 300×200 must add exactly that to the box and the frame, and move both
    // buttons by the same amount.
    w.resize(first + gain);
    QCOMPARE(w.size(), first + gain);
    QCOMPARE(w.txtVelmora->size(), box.size() + gain);
    QCOMPARE(w.Frame1->geometry(), QRect(frame.topLeft(), frame.size() + gain));
    // The buttons keep their offset from the bottom right corner, so they are translated by the
    // full gain.
    QCOMPARE(w.cmdExitSave->geometry(), save.translated(gain.width(), gain.height()));
    QCOMPARE(w.cmdExitNoSave->geometry(), leave.translated(gain.width(), gain.height()));
    // Shrinking below the first size stops at that size, and the box returns to its first
    // geometry.
    w.resize(first - QSize(50, 50));
    QCOMPARE(w.size(), first);
    QCOMPARE(w.txtVelmora->geometry(), box);
}

// QTEST_MAIN builds the application object that the widgets need and runs the private slots. The
// .moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestOptions)
#include "test_options.moc"
