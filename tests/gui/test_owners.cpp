// Every write of the program leaves a file with the owner, group and mode
// it had: a character or settings file of the server's account stays the
// server's, whoever runs Velmora.
#include "frmMain.h"
#include "reportview.h"
#include "frmOptions.h"

#include "window.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The same number is used as both the user and the group by giveToServer and stillTheServers.
constexpr uint kServer = 65534;   // an account and group the test is not

#ifdef Q_OS_UNIX
// This needs effective user 0, because only then may chown give the file away. For any other user
// it changes nothing and returns false, and the test then skips.
bool giveToServer(const QString& path)
{
    const QByteArray os = QFile::encodeName(path);
    // The mode is set to 0640 so that a write which resets permissions can be told apart.
    return ::geteuid() == 0 && ::chown(os.constData(), kServer, kServer) == 0 && ::chmod(os.constData(), 0640) == 0;
}

// A failed stat counts as not the server's. The mask 07777 also compares the setuid, setgid and
// sticky bits, so the mode must be exactly 0640.
bool stillTheServers(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == kServer && st.st_gid == kServer
        && (st.st_mode & 07777) == 0640;
}
#endif

}  // namespace

class TestOwners : public QObject {
    Q_OBJECT
private slots:
    void everyWriteKeepsTheOwner_data();
    void everyWriteKeepsTheOwner();
};

// One row for each of the program's write paths: the value editor, a search-and-replace run, and
// the options window.
void TestOwners::everyWriteKeepsTheOwner_data()
{
    QTest::addColumn<QString>("write");
    QTest::newRow("value editor") << "save";
    QTest::newRow("change run") << "change";
    QTest::newRow("options window") << "options";
}

void TestOwners::everyWriteKeepsTheOwner()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, write);
    Fixture fx;
    // a.chr starts with ELV=3 and GLD=10. Each path must change only ELV, or only the settings
    // file.
    const QByteArray before = crlf({"[STATS]", "ELV=3", "GLD=10"});
    fx.standard({{"a.chr", before}});
    const QString target = write == "options" ? fx.file("velmora.ini") : fx.file("charfile/a.chr");
    if (!giveToServer(target))
        QSKIP("only an administrator may give a file to another account");
    MessageCatcher messages;
    if (write == "options") {
        frmOptions options(fx.path() + "\\velmora.ini");
        QVERIFY(options.Form_Load());
        options.show();
        options.setSettingsText(options.settingsText() + "[NUEVA]\r\n");
        options.cmdExitSave->click();
        QVERIFY(fx.read("velmora.ini").endsWith("[NUEVA]\r\n"));
    } else {
        frmMain w(fx.path());
        QVERIFY(w.Form_Load());
        // Row 1 of the report is ELV=3. Saving 9 in the editor rewrites that line.
        if (write == "save") {
            reportPane(w).Reporter("a.chr");
            reportPane(w).FileReport_ItemClick(controls(w).FileReport->row(1));
            controls(w).txtVal->setText("9");
            reportPane(w).btnGuardar_Click();
        } else {
            controls(w).Section->setCurrentIndex(controls(w).Section->findText("STATS"));
            searchPane(w).Section_Click();
            controls(w).Key->setCurrentIndex(controls(w).Key->findText("ELV"));
            // The expected bytes show that only ELV=3 matches "<5". GLD=10 is left as it was.
            controls(w).searchText->setText("<5");
            controls(w).replaceText->setText("9");
            controls(w).btnSerRep->click();
            QVERIFY(commandEnds(w));
        }
        QCOMPARE(fx.read("charfile/a.chr"), crlf({"[STATS]", "ELV=9", "GLD=10"}));
    }
    QCOMPARE(messages.messages, QStringList());
    // Checked after the write: the file still has the server's owner, group and mode 0640.
    QVERIFY(stillTheServers(target));
#else
    QSKIP("the platform's replace keeps owners and settings here");
#endif
}

QTEST_MAIN(TestOwners)
#include "test_owners.moc"
