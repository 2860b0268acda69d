// "Deshacer la última corrida": the newest run put back from the window, as
// velmora-cli restaurar puts it back, once the operator has said yes.
#include "frmMain.h"
#include "namelists.h"
#include "runundo.h"

#include "window.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

QByteArray character(const QByteArray& elv)
{
    return crlf({"[INIT]", "Genero=Hombre", "[STATS]", "ELV=" + elv, "GLD=0"});
}

// Three files on STATS / ELV; a change or deletion of ELV "<5" acts on a
// and c.
struct Loaded {
    Loaded()
    {
        fx.standard({{"a.chr", character("1")}, {"b.chr", character("20")}, {"c.chr", character("2")}});
        QVERIFY(w.Form_Load());
        w.Section->setCurrentIndex(w.Section->findText("STATS"));
        w.Section_Click();
        w.Key->setCurrentIndex(w.Key->findText("ELV"));
    }
    void run(int mode)
    {
        w.searchText->setText("<5");
        w.replaceText->setText("9");
        w.cmbBusOpts->setCurrentIndex(mode);
        w.cmbBusOpts_Click();
        w.btnSerRep->click();
    }
    QStringList runs() const
    {
        return QDir(fx.file("respaldo")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The run's start as its run.txt tells it.
    QString started(const QString& run) const
    {
        const QStringList lines = QString::fromUtf8(fx.read("respaldo/" + run + "/run.txt")).split("\r\n");
        return lines.filter(QRegularExpression("^Inicio: ")).value(0).mid(8);
    }
    QByteArray bytes(const QString& name) const { return fx.read("charfile/" + name); }
    bool exists(const QString& name) const { return fx.exists("charfile/" + name); }
    bool greyed(const QString& name) const { return w.lvwFiles->isDeleted(w.lvwFiles->rowOf(name)); }

    Fixture fx;
    MessageCatcher messages;
    frmMain w{fx.path()};
};

const QString kUndone = QStringLiteral("Corrida deshecha: volvieron %1 archivo(s) ... Esperando laburo...");

}  // namespace

class TestUndo : public QObject {
    Q_OBJECT
private slots:
    void undoLastRun_data();
    void undoLastRun();
    void answeredNo();
    void nothingToUndo();
    void theNewestRunIsUndone();
    void fromTheKeyboardAndTheResultsMenu();
};

void TestUndo::undoLastRun_data()
{
    QTest::addColumn<int>("mode");            // 0 change, 1 deletion
    QTest::addColumn<bool>("savedSince");     // c.chr saved by the server after the run
    QTest::addColumn<QString>("counts");      // in the question
    QTest::addColumn<QStringList>("left");    // lines for the files left
    QTest::newRow("change run") << 0 << false << "Cambió 2 archivo(s) y eliminó 0." << QStringList();
    QTest::newRow("deletion run") << 1 << false << "Cambió 0 archivo(s) y eliminó 2." << QStringList();
    QTest::newRow("change run, a file saved since is left and named")
        << 0 << true << "Cambió 2 archivo(s) y eliminó 0."
        << QStringList{"c.chr: cambió (o se eliminó) después de la corrida."};
    QTest::newRow("deletion run, a file made again since is left and named")
        << 1 << true << "Cambió 0 archivo(s) y eliminó 2."
        << QStringList{"c.chr: se eliminó en la corrida y hay otra vez un archivo con ese nombre."};
}

void TestUndo::undoLastRun()
{
    QFETCH(int, mode);
    QFETCH(bool, savedSince);
    QFETCH(QString, counts);
    QFETCH(QStringList, left);
    Loaded t;
    t.run(mode);
    QCOMPARE(t.runs().size(), 1);
    const QString run = t.runs().front();
    QCOMPARE(t.exists("a.chr"), mode == 0);
    QCOMPARE(t.greyed("a.chr"), mode == 1);
    if (savedSince)
        t.fx.write("charfile/c.chr", character("3"));
    t.w.lblFileName->setText("a.chr");   // on screen: read again once back

    QuestionCatcher asked(true);
    t.w.runUndo->undoLastRun();
    QCOMPARE(asked.questions.size(), 1);
    const QString& question = asked.questions.front();
    for (const QString& part : {QStringLiteral("«Buscar y %1»").arg(mode == 0 ? "Cambiar" : "Eliminar"),
                                QStringLiteral("del %1 (respaldo %2)").arg(t.started(run), run), counts})
        QVERIFY2(question.contains(part), qPrintable(question + "\nlacks: " + part));

    QCOMPARE(t.bytes("a.chr"), character("1"));
    QCOMPARE(t.bytes("b.chr"), character("20"));
    QCOMPARE(t.bytes("c.chr"), savedSince ? character("3") : character("2"));
    QVERIFY(!t.greyed("a.chr"));
    // A file the undo left keeps its greyed row: the window deleted it.
    QCOMPARE(t.greyed("c.chr"), mode == 1 && savedSince);
    QCOMPARE(t.w.lblStatus->text(), kUndone.arg(2 - left.size()));
    QCOMPARE(rows(t.w.FileReport).value(1), QStringLiteral("Genero"));
    // The outcome names the files left, and the run that kept what the undo replaced.
    QCOMPARE(t.messages.messages.size(), 1);
    const QString& outcome = t.messages.messages.front();
    QVERIFY2(outcome.startsWith(QStringLiteral("Se deshizo la corrida %1: volvieron %2 archivo(s).")
                                    .arg(run).arg(2 - left.size())),
             qPrintable(outcome));
    for (const QString& line : left)
        QVERIFY2(outcome.contains("\n" + line + "\n"), qPrintable(outcome));
    QCOMPARE(outcome.contains("velmora-cli restaurar " + run + " --forzar"), !left.isEmpty());
    const QStringList after = t.runs();
    QCOMPARE(after.size(), mode == 0 ? 2 : 1);   // a rewrite keeps what it replaced
    if (mode == 0)
        QVERIFY2(outcome.contains("quedó en respaldo " + after.back()), qPrintable(outcome));
}

void TestUndo::answeredNo()
{
    Loaded t;
    t.run(0);
    QuestionCatcher asked(false);
    t.w.lblStatus->setText("antes");
    t.w.runUndo->undoLastRun();
    QCOMPARE(asked.questions.size(), 1);
    QCOMPARE(t.bytes("a.chr"), character("9"));
    QCOMPARE(t.runs().size(), 1);
    QCOMPARE(t.messages.messages, QStringList());
    QCOMPARE(t.w.lblStatus->text(), QStringLiteral("antes"));
}

void TestUndo::nothingToUndo()
{
    Loaded t;
    QuestionCatcher asked(true);
    t.w.runUndo->undoLastRun();
    QCOMPARE(asked.questions, QStringList());
    QCOMPARE(t.messages.messages, QStringList{"No hay ninguna corrida guardada en respaldo para deshacer."});
}

// Two runs: the second is undone, the first stays as it is.
void TestUndo::theNewestRunIsUndone()
{
    Loaded t;
    t.run(0);   // a and c to 9
    t.w.Key->setCurrentIndex(t.w.Key->findText("ELV"));
    t.w.searchText->setText("=9");
    t.w.replaceText->setText("7");
    t.w.cmbBusOpts->setCurrentIndex(0);
    t.w.btnSerRep->click();   // a and c to 7
    QCOMPARE(t.runs().size(), 2);
    QuestionCatcher asked(true);
    t.w.runUndo->undoLastRun();
    QVERIFY(asked.questions.value(0).contains(t.runs().at(1)));
    QCOMPARE(t.bytes("a.chr"), character("9"));
    QCOMPARE(t.bytes("c.chr"), character("9"));
}

// Ctrl+Z in the window and the results' right-click menu undo the last run;
// in a text box Ctrl+Z stays the box's own.
void TestUndo::fromTheKeyboardAndTheResultsMenu()
{
    Loaded t;
    t.run(0);
    t.w.show();
    QApplication::setActiveWindow(&t.w);
    QVERIFY(QTest::qWaitForWindowActive(&t.w));
    QuestionCatcher asked(false);

    t.w.txtFileBus->setFocus();
    QTest::keyClicks(t.w.txtFileBus, "ab");
    QTest::keyClick(t.w.txtFileBus, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(asked.questions.size(), 0);
    QCOMPARE(t.w.txtFileBus->text(), QString());

    t.w.lvwFiles->setFocus();
    QTest::keyClick(t.w.lvwFiles, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(asked.questions.size(), 1);

    QCOMPARE(t.w.ResFiles->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(t.w.ResFiles->actions().size(), 1);
    QAction* menuEntry = t.w.ResFiles->actions().front();
    QCOMPARE(menuEntry->text(), QStringLiteral("Deshacer la última corrida"));
    QCOMPARE(menuEntry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    menuEntry->trigger();
    QCOMPARE(asked.questions.size(), 2);
    QCOMPARE(t.bytes("a.chr"), character("9"));
}

QTEST_MAIN(TestUndo)
#include "test_undo.moc"
