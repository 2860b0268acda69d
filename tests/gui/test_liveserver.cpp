// Velmora beside a server that saves the same files, as a second process:
// no save of the server's is ever lost or undone, and no file is ever built
// from a save half made, whether the server saves in place (in pieces with
// pauses between) or by a new file renamed in, and whether Velmora replaces
// files or writes into them.
#include "frmMain.h"
#include "platform/faults.h"
#include "platform/quietperiod.h"
#include "platform/writejournal.h"
#include "profile/profilevalues.h"

#include "window.h"
#include "serversaver.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <unistd.h>

namespace {

constexpr int kFiles = 120;
constexpr int kSaved = 30;
constexpr int kRounds = 3;
constexpr uint kServerAccount = 65534;

QString name(int i)
{
    return QStringLiteral("Char%1.chr").arg(i, 4, 10, QLatin1Char('0'));
}

// A character file of some length, so that a save in pieces takes a while.
QByteArray character(int i)
{
    QList<QByteArray> lines{"[INIT]", "Nombre=PJ" + QByteArray::number(i), "", "[STATS]", "ELV=1", "GLD=100", ""};
    lines.append("[HECHIZOS]");
    for (int h = 1; h <= 40; ++h)
        lines += "H" + QByteArray::number(h) + "=" + QByteArray::number(h * 7);
    lines << "" << "[REP]" << "Nobles=10" << "Plebe=20";
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text;
}

// The server saving some of the files until told to stop.
class Server {
public:
    Server(const Fixture& fx, const QString& mode, int seed) : m_fx(fx)
    {
        QStringList files;
        for (int i = 0; i < kSaved; ++i)
            files.append(name(i * kFiles / kSaved));
        m_process.start(serverSaverProgram(),
                        {"--folder", fx.file("charfile"), "--files", files.join(','), "--mode", mode, "--saves", "0",
                         "--stop-file", fx.file("stop"), "--lines", "8", "--pause", "5-20", "--writers", "4", "--seed",
                         QString::number(seed), "--log", fx.file("saver.log")});
        m_ready = m_process.waitForReadyRead(30000) && m_process.readLine() == "ready\n";
    }
    bool ready() const { return m_ready; }
    // Stops it and checks the folder against its log.
    serversaver::Check stop(const serversaver::ValueEdit& edit)
    {
        QFile(m_fx.file("stop")).open(QIODevice::WriteOnly);
        m_process.waitForFinished(60000);
        return serversaver::check(m_fx.file("charfile"), m_fx.file("saver.log"), edit);
    }

private:
    const Fixture& m_fx;
    QProcess m_process;
    bool m_ready = false;
};

// The files as the server's account's, so that Velmora, refused the change of
// owner as a plain account is, writes into them.
bool giveToTheServer(const Fixture& fx)
{
    if (::geteuid() != 0)
        return false;
    for (int i = 0; i < kFiles; ++i)
        if (::chown(QFile::encodeName(fx.file("charfile/" + name(i))).constData(), kServerAccount, kServerAccount) != 0)
            return false;
    platform::faults::setOwnerChangeRefused(true);
    return true;
}

}  // namespace

class TestLiveServer : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        platform::faults::clear();
        platform::setJournalFolder({});
    }
    void changeRunBesideASavingServer_data();
    void changeRunBesideASavingServer();
    void valueSavesBesideASavingServer_data();
    void valueSavesBesideASavingServer();
};

void TestLiveServer::changeRunBesideASavingServer_data()
{
    QTest::addColumn<QString>("serverMode");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("server saves in place, files replaced") << "inplace" << false;
    QTest::newRow("server saves in place, files written into") << "inplace" << true;
    QTest::newRow("server renames saves in, files replaced") << "rename" << false;
    QTest::newRow("server renames saves in, files written into") << "rename" << true;
}

void TestLiveServer::changeRunBesideASavingServer()
{
    QFETCH(QString, serverMode);
    QFETCH(bool, inPlace);
    for (int round = 0; round < kRounds; ++round) {
        Fixture fx;
        fx.standard();
        // A short quiet period, still far longer than the server's pauses.
        fx.write("velmora.ini", standardSettings().replace("[VELMORA_INIT]\r\n", "[VELMORA_INIT]\r\nReposo=0.3\r\n"));
        for (int i = 0; i < kFiles; ++i)
            fx.write("charfile/" + name(i), character(i));
        if (inPlace && !giveToTheServer(fx))
            QSKIP("only an administrator may give files to another account");
        MessageCatcher messages;
        frmMain w(fx.path());
        QVERIFY(w.Form_Load());
        Server server(fx, serverMode, round + 1);
        QVERIFY(server.ready());
        controls(w).Section->setCurrentIndex(controls(w).Section->findText("STATS"));
        searchPane(w).Section_Click();
        controls(w).Key->setCurrentIndex(controls(w).Key->findText("ELV"));
        controls(w).searchText->setText(">-1");
        controls(w).replaceText->setText("77");
        controls(w).cmbBusOpts->setCurrentIndex(0);
        searchPane(w).cmbBusOpts_Click();
        controls(w).btnSerRep->click();
        QVERIFY(commandEnds(w));
        const serversaver::Check check = server.stop({"STATS", "ELV", "77"});
        QCOMPARE(check.error, QString());
        QVERIFY(check.saves > 0);
        QCOMPARE(check.lost, QStringList());
        QCOMPARE(check.torn, QStringList());
        // Every file the server left alone was changed; none ended the run.
        for (int i = 0; i < kFiles; ++i)
            if (i % (kFiles / kSaved) != 0)
                QVERIFY2(fx.read("charfile/" + name(i)).contains("ELV=77\r\n"), qPrintable(name(i)));
        for (const QString& message : messages.messages)
            QVERIFY2(!message.contains("Error al procesa directiva!"), qPrintable(message));
        platform::faults::clear();
    }
}

void TestLiveServer::valueSavesBesideASavingServer_data()
{
    changeRunBesideASavingServer_data();
}

// The value editor's save, made again and again on files the server saves.
void TestLiveServer::valueSavesBesideASavingServer()
{
    QFETCH(QString, serverMode);
    QFETCH(bool, inPlace);
    Fixture fx;
    fx.standard();
    for (int i = 0; i < kFiles; ++i)
        fx.write("charfile/" + name(i), character(i));
    if (inPlace && !giveToTheServer(fx))
        QSKIP("only an administrator may give files to another account");
    platform::setJournalFolder(fx.path());
    platform::setQuietPeriod(300);
    Server server(fx, serverMode, 7);
    QVERIFY(server.ready());
    int saved = 0;
    for (int n = 0; n < 3 * kSaved; ++n) {
        const QString file = fx.path() + "\\charfile\\" + name((n % kSaved) * kFiles / kSaved);
        saved += profile::ReplaceVar(file, "STATS", "GLD", "5000") ? 1 : 0;
    }
    platform::setQuietPeriod(0);
    const serversaver::Check check = server.stop({"STATS", "GLD", "5000"});
    QCOMPARE(check.error, QString());
    QVERIFY(check.saves > 0);
    QVERIFY(saved > 0);
    QCOMPARE(check.lost, QStringList());
    QCOMPARE(check.torn, QStringList());
    QCOMPARE(QDir(fx.path()).entryList({".velmora-keep-*"}, QDir::Files | QDir::Hidden), QStringList());
}

QTEST_MAIN(TestLiveServer)
#include "test_liveserver.moc"
