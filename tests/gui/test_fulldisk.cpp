// Every kind of write of the program on a file system with no room left:
// the file stays as it was and the failure is told, never a success.
#include "frmMain.h"
#include "reportview.h"
#include "namelists.h"
#include "frmOptions.h"

#include "window.h"
#include "fulldisk.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

const QString kError = QStringLiteral("Error al procesa directiva!");
const QByteArray kCharacter = crlf({"[INIT]", "Desc=" + QByteArray(600, 'd'), "[STATS]", "ELV=3", "GLD=10"});

// The program's folder, its settings and two characters on a full file system.
struct FullProgramFolder {
    FullProgramFolder()
    {
        if (!disk.mounted())
            return;
        put("velmora.ini", standardSettings());
        QDir(disk.path()).mkpath("charfile");
        QDir(disk.path()).mkpath("dat");
        put("charfile/a.chr", kCharacter);
        put("charfile/b.chr", kCharacter);
        disk.fill();
    }
    void put(const QString& name, const QByteArray& content) const
    {
        QFile f(disk.path() + '/' + name);
        // Old saves, as the fixture's: past any quiet period.
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.flush()
            || !f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime))
            qFatal("cannot set up the full file system");
    }
    QByteArray read(const QString& name) const
    {
        QFile f(disk.path() + '/' + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    FullDisk disk;
};

// A change (mode 0) or deletion (mode 1) run on STATS / ELV "<5".
void runOnElv(frmMain& w, int mode)
{
    controls(w).Section->setCurrentIndex(controls(w).Section->findText("STATS"));
    searchPane(w).Section_Click();
    controls(w).Key->setCurrentIndex(controls(w).Key->findText("ELV"));
    controls(w).searchText->setText("<5");
    controls(w).replaceText->setText("9");
    controls(w).cmbBusOpts->setCurrentIndex(mode);
    searchPane(w).cmbBusOpts_Click();
    controls(w).btnSerRep->click();
    QVERIFY(commandEnds(w));
}

}  // namespace

class TestFullDisk : public QObject {
    Q_OBJECT
private slots:
    void saveOfOneValue();
    void changeRun();
    void optionsWindow();
    void runFolderOnAFullDisk_data();
    void runFolderOnAFullDisk();
};

void TestFullDisk::saveOfOneValue()
{
    const FullProgramFolder folder;
    if (!folder.disk.mounted())
        QSKIP("this account may not mount a file system");
    MessageCatcher messages;
    frmMain w(folder.disk.path());
    QVERIFY(w.Form_Load());
    reportPane(w).Reporter("a.chr");
    const QModelIndex elv = reportRow(controls(w).FileReport, "ELV");
    QVERIFY(elv.isValid());
    reportPane(w).FileReport_ItemClick(elv);
    controls(w).txtVal->setText("99");
    reportPane(w).btnGuardar_Click();
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(messages.messages.front().startsWith(kError));
    QVERIFY(!controls(w).lblStatus->text().startsWith("Valores guardados"));
    QCOMPARE(folder.read("charfile/a.chr"), kCharacter);
}

void TestFullDisk::changeRun()
{
    const FullProgramFolder folder;
    if (!folder.disk.mounted())
        QSKIP("this account may not mount a file system");
    MessageCatcher messages;
    frmMain w(folder.disk.path());
    QVERIFY(w.Form_Load());
    runOnElv(w, 0);
    // The run ends at the first file it cannot write.
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(messages.messages.front().startsWith(kError));
    QCOMPARE(folder.read("charfile/a.chr"), kCharacter);
    QCOMPARE(folder.read("charfile/b.chr"), kCharacter);
    QCOMPARE(entries(controls(w).ResFiles), QStringList{"a.chr"});
}

void TestFullDisk::optionsWindow()
{
    const FullProgramFolder folder;
    if (!folder.disk.mounted())
        QSKIP("this account may not mount a file system");
    MessageCatcher messages;
    frmOptions w(folder.disk.path() + "\\velmora.ini");
    QVERIFY(w.Form_Load());
    w.show();
    w.setSettingsText(w.settingsText() + QStringLiteral("[NEW]\r\n"));
    w.cmdExitSave->click();
    QCOMPARE(messages.messages, QStringList{"No se pudo guardar el archivo velmora.ini."});
    QVERIFY(w.isVisible());
    QCOMPARE(folder.read("velmora.ini"), standardSettings());
}

void TestFullDisk::runFolderOnAFullDisk_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("change run") << 0;
    QTest::newRow("deletion run") << 1;
}

// The run folders on a full file system of their own, the characters on
// another: no copy can be made, so the run stops before the first file.
void TestFullDisk::runFolderOnAFullDisk()
{
    QFETCH(int, mode);
    const FullDisk disk;
    if (!disk.mounted())
        QSKIP("this account may not mount a file system");
    disk.fill();
    Fixture fx;
    fx.standard({{"a.chr", kCharacter}, {"b.chr", kCharacter}});
    QVERIFY(QFile::link(disk.path(), fx.file("respaldo")));
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    runOnElv(w, mode);
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(messages.messages.front().startsWith(kError + "\na.chr: no se pudo guardar su copia en respaldo"));
    QCOMPARE(fx.read("charfile/a.chr"), kCharacter);
    QCOMPARE(fx.read("charfile/b.chr"), kCharacter);
}

QTEST_MAIN(TestFullDisk)
#include "test_fulldisk.moc"
