// Started as root on a folder the game's account owns, the window acts as
// that account and says so in its status line.
#include "fixture.h"
#include "gameaccount.h"
#include "programrun.h"

#include <QFile>
#include <QtTest>

class TestStartAccount : public QObject {
    Q_OBJECT
private slots:
    void saysTheAccountInTheStatusLine();
};

void TestStartAccount::saysTheAccountInTheStatusLine()
{
    GameAccount game;
    if (!game.made())
        QSKIP("needs root to make a second account");
    Fixture f;
    QVERIFY(QFile::setPermissions(f.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
    f.write("srv/velmora.ini", standardSettings());
    f.write("srv/charfile/a.chr", crlf({"[STATS]", "ELV=1"}));
    QVERIFY(game.own(f.file("srv")));
    const ProgramRun run = runProgram(QStringLiteral(STATUS_PROBE), {QStringLiteral("--carpeta"), f.file("srv")});
    QCOMPARE(run.exit, 0);
    const QString status = QString::fromUtf8(run.out);
    // The status line says the account; its tooltip says why.
    const QStringList said = status.split('\n');
    QCOMPARE(said.size(), 2);
    QVERIFY2(said[0].contains("Actúa como «" + game.name() + "»."), qPrintable(status));
    QVERIFY2(said[1].contains("Actúa como la cuenta «" + game.name() + "» (dueña de " + f.file("srv") + ")"),
             qPrintable(status));
}

QTEST_MAIN(TestStartAccount)
#include "test_startaccount.moc"
