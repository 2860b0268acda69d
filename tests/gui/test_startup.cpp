/*
 * Drives the main window through start-up against fixture folders and checks what Form_Load leaves
 * behind: the paths and extensions read from the settings, the character list, the section and key
 * lists, the status text and the messages shown. Each case builds a Fixture, usually through
 * standard() with the character files it needs, constructs frmMain on that folder and calls
 * Form_Load before touching controls; only initialState looks at the window before loading. A
 * failed start is expected as a false return from Form_Load plus one caught message. The later
 * cases drive the search pane and buttons through controls() and searchPane() to check enabling
 * and default-button rules, stop and quit, and the quiet period the settings set.
 */
#include "frmMain.h"
#include "reportview.h"
#include "namelists.h"
#include "platform/faults.h"
#include "platform/quietperiod.h"

#include "window.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A failed start-up shows kExiting, sometimes followed by a line naming the settings file; kError
// alone is shown when a section's key block cannot be used.
const QString kExiting = QStringLiteral("!Error al procesa directiva! ... Exiting");
const QString kError = QStringLiteral("Error al procesa directiva!");

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initialState();
    void interruptedRunIsNamed();
    void startupOnFixture();
    void startupFailures_data();
    void startupFailures();
    void missingExtensionAndBareFolder();
    void missingCharacterFolder_data();
    void missingCharacterFolder();
    void noCharacterFolderSetting_data();
    void noCharacterFolderSetting();
    void sectionChange();
    void defaultButtonRule();
    void searchEnablingRules();
    void stopAndQuit();
    void quietPeriodFromSettings_data();
    void quietPeriodFromSettings();
};

void TestStartup::initialState()
{
    // Built on the temp folder without Form_Load, so this is the state before any settings are
    // read.
    frmMain w(QDir::tempPath());
    QCOMPARE(controls(w).lblFileName->text(), QStringLiteral("Nada que mostrar"));
    for (QLineEdit* box : {controls(w).txtApp, controls(w).txtKey, controls(w).txtVal})
        QCOMPARE(box->text(), QStringLiteral("Indefinido"));
    // Only the value box is editable; the section and key boxes are read-only.
    QVERIFY(controls(w).txtApp->isReadOnly() && controls(w).txtKey->isReadOnly() && !controls(w).txtVal->isReadOnly());
    for (QPushButton* b : {controls(w).btnGuardar, controls(w).btnSearch, controls(w).btnSerRep})
        QVERIFY(!b->isEnabled());
    for (QPushButton* b : controls(w).cmdBookmark)
        QVERIFY(!b->isEnabled());
    QVERIFY(controls(w).Command1->isEnabled());
    // btnSearch is already the default button even though it starts disabled.
    QCOMPARE(w.shared().defaultButton.current(), controls(w).btnSearch);
    QCOMPARE(controls(w).lblStatus->text(), QStringLiteral("Esperando laburo..."));
    QCOMPARE(controls(w).lblBrellix->text(), QStringLiteral("B"));
    QCOMPARE(controls(w).FileReport->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Descripción"));
    QCOMPARE(entries(controls(w).cmbBusOpts), (QStringList{"Cambiar", "Eliminar"}));
    QCOMPARE(w.shared().bStop, false);
}

// A run cut off before its end is marked so in its run.txt at the next
// start, and the operator is told which folder holds what it kept.
void TestStartup::interruptedRunIsNamed()
{
    Fixture fx;
    fx.standard({{"a.chr", "[INIT]\r\nNivel=1\r\n"}});
    // A backup folder whose run.txt has its header and column line but no result line, with one
    // kept character file beside it.
    fx.write("respaldo/20261213-120000/run.txt",
             "Velmora: respaldo de una corrida\r\nComando: Buscar y Cambiar\r\nInicio: 2026-12-13 12:00:00 UTC\r\n"
             "Archivo\tAcci\xc3\xb3n\tTama\xc3\xb1o original\tModificado\r\n");
    fx.write("respaldo/20261213-120000/a.chr", "[INIT]\r\nNivel=0\r\n");
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    const QString folder = QDir::toNativeSeparators(fx.file("respaldo/20261213-120000"));
    // One message, ending on a line with the backup folder's native path.
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY2(messages.messages.front().endsWith("\n" + folder), qPrintable(messages.messages.front()));
    const QByteArray record = fx.read("respaldo/20261213-120000/run.txt");
    // Loading rewrites run.txt: the kept file gets a row starting with its name and a tab, and the
    // record ends with the interrupted result line.
    QVERIFY(record.contains("a.chr\t"));
    QVERIFY(record.endsWith("Resultado: interrumpida\r\n"));
}

void TestStartup::startupOnFixture()
{
    Fixture fx;
    // Only the three .chr names are listed, matched regardless of case and sorted ignoring case:
    // Alfa, beta, GAMMA; notes.txt is left out.
    fx.standard({{"beta.chr", "[INIT]\r\n"}, {"Alfa.chr", ""}, {"GAMMA.CHR", ""}, {"notes.txt", ""}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    QCOMPARE(messages.messages, QStringList());
    // The setting is appended to the folder as written, backslashes included, so the path ends in
    // a backslash.
    QCOMPARE(w.shared().sCHRPath, fx.path() + "\\charfile\\");
    QCOMPARE(w.shared().sCHRExt, QStringLiteral("chr"));
    QCOMPARE(w.shared().sDATPath, fx.path() + "\\dat\\");
    QCOMPARE(w.shared().sDATExt, QStringLiteral("dat"));
    QCOMPARE(rows(controls(w).lvwFiles), (QStringList{"Alfa.chr", "beta.chr", "GAMMA.CHR"}));
    // The row's user data holds the file name too.
    QCOMPARE(controls(w).lvwFiles->model()->index(0, 0).data(Qt::UserRole).toString(), QStringLiteral("Alfa.chr"));
    // Ten sections come from standardSettings(), FLAGS shown first with its key block listed and
    // its first key chosen.
    QCOMPARE(controls(w).Section->count(), 10);
    QCOMPARE(controls(w).Section->currentText(), QStringLiteral("FLAGS"));
    QCOMPARE(entries(controls(w).Key), (QStringList{"[TODO]", "Dummy"}));
    QCOMPARE(controls(w).Key->currentIndex(), 0);
    QCOMPARE(controls(w).cmbBusOpts->currentIndex(), 0);
    QCOMPARE(controls(w).lblStatus->text(), QStringLiteral("Inicialización terminada ... Esperando laburo..."));
    QCOMPARE(QDir::currentPath(), QDir(fx.path()).absolutePath());
}

void TestStartup::startupFailures_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("writeSettings");
    QTest::addColumn<QString>("why");   // what the message says of velmora.ini; empty: nothing
    QTest::newRow("no settings file") << QByteArray() << false << "no existe";
    // Written normally; startupFailures injects the read failure by matching this row's tag.
    QTest::newRow("unreadable settings file") << standardSettings() << true << "no hay permiso para leerlo";
    QTest::newRow("no [VELMORA_INIT] section")
        << QByteArray(standardSettings()).replace("[VELMORA_INIT]", "[VELMORA]") << true
        << QString::fromUtf8("no tiene la sección [VELMORA_INIT]");
    // This row and the two after it break the section list block; their message is kExiting alone,
    // with no line naming the file.
    QTest::newRow("no section list block")
        << crlf({"[VELMORA_INIT]", "CHRPath=\\charfile\\", "CHRExt=chr", "[CHRProto2]", "[A]", "k", "[END]"}) << true
        << QString();
    QTest::newRow("empty section list")
        << crlf({"[VELMORA_INIT]", "CHRPath=\\charfile\\", "CHRExt=chr", "[CHRProto1]", "[END]"}) << true << QString();
    QTest::newRow("no end of section list")
        << crlf({"[VELMORA_INIT]", "CHRPath=\\charfile\\", "CHRExt=chr", "[CHRProto1]", "A"}) << true << QString();
}

void TestStartup::startupFailures()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, writeSettings);
    QFETCH(QString, why);
    Fixture fx;
    fx.write("charfile/A.chr", "");
    if (writeSettings)
        fx.write("velmora.ini", settings);
    const FaultsCleared faults;
    // The failure matches paths ending in the settings file name, so the file exists but cannot be
    // read.
    if (QByteArray(QTest::currentDataTag()).startsWith("unreadable"))
        platform::faults::setReadFailure([](const QString& path) { return path.endsWith("velmora.ini"); });
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(!w.Form_Load());
    // The settings file named, with what is wrong with it.
    QCOMPARE(messages.messages,
             QStringList{why.isEmpty() ? kExiting : kExiting + '\n' + QDir(fx.path()).filePath("velmora.ini") + ": " + why + '.'});
    // The status never reaches its finished text on a failed start.
    QCOMPARE(controls(w).lblStatus->text(), QStringLiteral("Inicializando ... "));
    // The listing had been made before the list block failed.
    if (why.isEmpty())
        QCOMPARE(rows(controls(w).lvwFiles), QStringList{"A.chr"});
}

void TestStartup::missingExtensionAndBareFolder()
{
    Fixture fx;
    QByteArray ini = standardSettings();
    // CHRPath without its trailing backslash and no CHRExt, so the listing looks for names
    // starting with chars in the program folder.
    ini.replace("CHRPath=\\charfile\\", "CHRPath=\\chars");
    ini.replace("CHRExt=chr\r\n", "");
    fx.write("velmora.ini", ini);
    fx.write("chars/inside", "");
    fx.write("charsBeside", "");
    fx.write("charsWith.dot", "");
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    QCOMPARE(w.shared().sCHRExt, QString());
    // The folder named like the mask is no character file.
    QCOMPARE(rows(controls(w).lvwFiles), QStringList{"charsBeside"});
}

void TestStartup::missingCharacterFolder_data()
{
    QTest::addColumn<QByteArray>("setting");     // CHRPath
    QTest::addColumn<QString>("present");        // what is at the folder's path: "", "file" or "folder"
    QTest::addColumn<QString>("lookedFor");      // the folder named, from the program folder; "" for no message
    QTest::newRow("missing") << QByteArray("\\personajes\\") << "" << "personajes";
    // A nested setting is looked for as datos/chars and shown with native separators.
    QTest::newRow("missing below another") << QByteArray("\\datos\\chars\\") << "" << "datos/chars";
    // A file at the folder's path counts as missing.
    QTest::newRow("a file in its place") << QByteArray("\\charfile\\") << "file" << "charfile";
    // An existing empty folder gives no message and an empty list.
    QTest::newRow("there and empty") << QByteArray("\\charfile\\") << "folder" << "";
}

// A character folder that is not there is named in a message, as the
// settings give it and in full; start-up goes on to its usual end.
void TestStartup::missingCharacterFolder()
{
    QFETCH(QByteArray, setting);
    QFETCH(QString, present);
    QFETCH(QString, lookedFor);
    Fixture fx;
    fx.write("velmora.ini", standardSettings().replace("CHRPath=\\charfile\\", "CHRPath=" + setting));
    if (present == "file")
        fx.write("charfile", "");
    if (present == "folder")
        QVERIFY(QDir(fx.path()).mkpath("charfile"));
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    QStringList expected;
    if (!lookedFor.isEmpty())
        expected.append("No existe la carpeta de personajes que indica velmora.ini, así que la lista está vacía.\n"
                        "CHRPath=" + QString::fromLatin1(setting) + "\nSe buscó en: "
                        + QDir::toNativeSeparators(fx.path() + "/" + lookedFor));
    QCOMPARE(messages.messages, expected);
    QCOMPARE(controls(w).lvwFiles->count(), 0);
    // The message does not stop start-up; the status reaches its finished text.
    QCOMPARE(controls(w).lblStatus->text(), QStringLiteral("Inicialización terminada ... Esperando laburo..."));
}

void TestStartup::sectionChange()
{
    Fixture fx;
    // STATS has a key block, EMPTY an empty one, MISSING none, and TWICE two blocks; the Section
    // list keeps this order, indexes 0 to 3.
    QByteArray ini = crlf({"[VELMORA_INIT]", "CHRPath=\\charfile\\", "CHRExt=chr", "[CHRProto1]", "STATS", "EMPTY",
                           "MISSING", "TWICE", "[END]", "[CHRProto2]", "[STATS]", "[TODO]", "ELV", "[END]", "[EMPTY]",
                           "[END]", "[TWICE]", "First", "[END]", "[TWICE]", "Second", "[END]"});
    fx.write("velmora.ini", ini);
    // The character folder exists so start-up shows no missing-folder message.
    QDir(fx.path()).mkpath("charfile");
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    QCOMPARE(entries(controls(w).Key), (QStringList{"[TODO]", "ELV"}));

    controls(w).Section->setCurrentIndex(1);
    // Section_Click is called directly after each index change to load that section's keys.
    searchPane(w).Section_Click();
    // An empty key block gives kError and clears the key list.
    QCOMPARE(messages.messages, QStringList{kError});
    QCOMPARE(controls(w).Key->count(), 0);

    controls(w).Section->setCurrentIndex(2);
    searchPane(w).Section_Click();
    // A section with no key block gives the same error again.
    QCOMPARE(messages.messages, (QStringList{kError, kError}));

    controls(w).Section->setCurrentIndex(3);
    searchPane(w).Section_Click();
    // Of the two blocks for TWICE, only the first is read, and no message is added.
    QCOMPARE(entries(controls(w).Key), QStringList{"First"});
    QCOMPARE(messages.messages.size(), 2);

    // The key list block is read anew at every choice.
    fx.write("velmora.ini", QByteArray(ini).replace("First", "Changed"));
    searchPane(w).Section_Click();
    QCOMPARE(entries(controls(w).Key), QStringList{"Changed"});
}

void TestStartup::defaultButtonRule()
{
    Fixture fx;
    fx.standard();
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    QSignalSpy fileBus(controls(w).cmdFileBus, &QPushButton::clicked);
    QSignalSpy busDel(controls(w).cmdBusDel, &QPushButton::clicked);
    // Typing into a box makes that box's button the default, so Return presses cmdFileBus and no
    // other button.
    QTest::keyClicks(controls(w).txtFileBus, "alfa");
    QCOMPARE(w.shared().defaultButton.current(), controls(w).cmdFileBus);
    QVERIFY(controls(w).cmdFileBus->isDefault());
    QVERIFY(!controls(w).btnSearch->isDefault());
    QTest::keyClick(controls(w).txtFileBus, Qt::Key_Return);
    QCOMPARE(fileBus.count(), 1);
    QCOMPARE(busDel.count(), 0);

    QTest::keyClicks(controls(w).txtNewFile, "x");
    // Each box has its own button; typing in txtNewFile moves the default to cmdAddToRes.
    QCOMPARE(w.shared().defaultButton.current(), controls(w).cmdAddToRes);

    // txtVal's button is disabled until a row is loaded: Enter presses nothing.
    QSignalSpy guardar(controls(w).btnGuardar, &QPushButton::clicked);
    QTest::keyClicks(controls(w).txtVal, "5");
    QCOMPARE(w.shared().defaultButton.current(), controls(w).btnGuardar);
    QTest::keyClick(controls(w).txtVal, Qt::Key_Return);
    QCOMPARE(guardar.count(), 0);
}

void TestStartup::searchEnablingRules()
{
    Fixture fx;
    fx.standard();
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());

    // Typing into replaceText while searchText is empty changes nothing.
    controls(w).replaceText->setText("x");
    QVERIFY(!controls(w).btnSerRep->isEnabled());
    controls(w).replaceText->clear();

    // btnSearch follows searchText being non-empty and stays the default while disabled.
    controls(w).searchText->setText("5");
    QVERIFY(controls(w).btnSearch->isEnabled());
    QCOMPARE(w.shared().defaultButton.current(), controls(w).btnSearch);
    controls(w).searchText->clear();
    QVERIFY(!controls(w).btnSearch->isEnabled());
    QCOMPARE(w.shared().defaultButton.current(), controls(w).btnSearch);
    controls(w).searchText->setText("5");

    // Under Cambiar, index 0, btnSerRep needs text in both boxes and becomes the default.
    controls(w).replaceText->setText("7");
    QVERIFY(controls(w).btnSerRep->isEnabled());
    QCOMPARE(w.shared().defaultButton.current(), controls(w).btnSerRep);
    QCOMPARE(controls(w).cmbBusOpts->currentIndex(), 0);
    controls(w).replaceText->clear();   // emptied under "Cambiar": disabled again
    QVERIFY(!controls(w).btnSerRep->isEnabled());

    // Under Eliminar, index 1, no replacement is needed: btnSerRep enables and replaceText is
    // disabled.
    controls(w).cmbBusOpts->setCurrentIndex(1);
    searchPane(w).cmbBusOpts_Click();
    QVERIFY(controls(w).btnSerRep->isEnabled());
    QVERIFY(!controls(w).replaceText->isEnabled());

    // Back under Cambiar with replaceText empty, btnSerRep is disabled and replaceText editable
    // again.
    controls(w).cmbBusOpts->setCurrentIndex(0);
    searchPane(w).cmbBusOpts_Click();
    QVERIFY(!controls(w).btnSerRep->isEnabled());
    QVERIFY(controls(w).replaceText->isEnabled());

    controls(w).searchText->clear();   // editing searchText never changes btnSerRep
    controls(w).cmbBusOpts->setCurrentIndex(1);
    searchPane(w).cmbBusOpts_Click();
    QVERIFY(controls(w).btnSerRep->isEnabled());
}

void TestStartup::stopAndQuit()
{
    Fixture fx;
    fx.standard();
    TerminateCatcher ends;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    // Command1 only sets the stop flag and ends nothing.
    QTest::mouseClick(controls(w).Command1, Qt::LeftButton);
    QVERIFY(w.shared().bStop);
    QVERIFY(ends.codes.isEmpty());
    // btnQuit ends once with code 0 and sets bQuit.
    QTest::mouseClick(controls(w).btnQuit, Qt::LeftButton);
    QCOMPARE(ends.codes, QList<int>{0});
    QVERIFY(w.shared().bQuit);
    // Closing the window ends once more with 0, so quit followed by close records two ends.
    w.close();
    QCOMPARE(ends.codes, (QList<int>{0, 0}));
}

void TestStartup::noCharacterFolderSetting_data()
{
    QTest::addColumn<QByteArray>("line");   // in place of CHRPath's
    QTest::newRow("empty") << QByteArray("CHRPath=");
    QTest::newRow("blank") << QByteArray("CHRPath=  ");
    QTest::newRow("missing") << QByteArray();
}

// No CHRPath would make the program folder's own path the pattern: a file
// beside that folder named like it must not be listed, and start-up ends
// naming the setting.
void TestStartup::noCharacterFolderSetting()
{
    QFETCH(QByteArray, line);
    Fixture fx;
    // The CHRPath line with its CRLF is replaced by the row's line plus CRLF, or by nothing for
    // the missing row.
    QByteArray replacement = line;
    if (!line.isEmpty())
        replacement += "\r\n";
    fx.write("juego/velmora.ini", standardSettings().replace("CHRPath=\\charfile\\\r\n", replacement));
    fx.write("juego/charfile/A.chr", "");
    // The window's folder is juego, so this file lies beside the program folder, not in it.
    fx.write("juego-viejo.chr", "");
    MessageCatcher messages;
    frmMain w(fx.path() + "/juego");
    QVERIFY(!w.Form_Load());
    QCOMPARE(messages.messages,
             QStringList{kExiting + '\n' + QDir(fx.path()).filePath("juego/velmora.ini")
                         + ": CHRPath está vacío o falta en [VELMORA_INIT], así que no dice cuál es la carpeta de "
                           "personajes (por ejemplo CHRPath=\\charfile\\)."});
    // A failed start lists no files, so juego-viejo.chr is not shown.
    QCOMPARE(rows(controls(w).lvwFiles), QStringList());
}

void TestStartup::quietPeriodFromSettings_data()
{
    QTest::addColumn<QByteArray>("line");   // in [VELMORA_INIT]; empty for none
    QTest::addColumn<qint64>("ms");
    // No Reposo line gives the default of 2000 ms.
    QTest::newRow("unset") << QByteArray() << qint64(2000);
    QTest::newRow("whole seconds") << QByteArray("Reposo=1") << qint64(1000);
    // Seconds to milliseconds: 0.25 times 1000 is 250.
    QTest::newRow("decimal point") << QByteArray("Reposo=0.25") << qint64(250);
    // Blanks are trimmed and a comma is read as the decimal point: 1,5 gives 1500 ms.
    QTest::newRow("decimal comma, blanks") << QByteArray("Reposo= 1,5 ") << qint64(1500);
    // Zero is kept, which turns the quiet period off.
    QTest::newRow("off") << QByteArray("Reposo=0") << qint64(0);
    // Negative, non-numeric and empty values fall back to 2000 ms.
    QTest::newRow("negative") << QByteArray("Reposo=-3") << qint64(2000);
    QTest::newRow("no number") << QByteArray("Reposo=dos") << qint64(2000);
    QTest::newRow("empty") << QByteArray("Reposo=") << qint64(2000);
    // 600 seconds is capped at 60000 ms.
    QTest::newRow("past a minute") << QByteArray("Reposo=600") << qint64(60000);
}

// How long a file saved moments ago is left alone, as the settings say at start-up.
void TestStartup::quietPeriodFromSettings()
{
    QFETCH(QByteArray, line);
    QFETCH(qint64, ms);
    // The quiet period belongs to the whole process, so it is saved before the start-up that
    // changes it.
    const qint64 before = platform::quietPeriod();
    Fixture fx;
    fx.standard();
    // The row's line goes right after the section header, inside [VELMORA_INIT].
    fx.write("velmora.ini", standardSettings().replace("[VELMORA_INIT]\r\n", "[VELMORA_INIT]\r\n" + line + "\r\n"));
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    const qint64 set = platform::quietPeriod();
    // Restored before QCOMPARE, which returns on failure and would otherwise leave the changed
    // value for later rows.
    platform::setQuietPeriod(before);
    QCOMPARE(set, ms);
    QVERIFY(messages.messages.isEmpty());
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
