// What each bulk command keeps in its run folder, on a real folder: the
// files it changed or deleted, and run.txt with how the run ended; what the
// window tells of it, and how it undoes the last run.
#include "frmMain.h"
#include "namelists.h"
#include "reportview.h"
#include "runundo.h"
#include "runs/singleedit.h"

#include "window.h"
#include "fulldisk.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <utility>

namespace {

QByteArray character(const QByteArray& elv)
{
    return crlf({"[INIT]", "Genero=Hombre", "[STATS]", "ELV=" + elv, "GLD=0", "EXP=0"});
}

enum Command { ChangeRun, DeletionRun, FindAndDelete, DeleteSelected, Listing, FindByName };

struct Loaded {
    // `initLines` go first into [VELMORA_INIT].
    explicit Loaded(const QByteArray& initLines = {})
    {
        fx.standard({{"a.chr", character("1")}, {"b.chr", character("20")}, {"c.chr", character("2")}});
        fx.write("velmora.ini", standardSettings().replace("[VELMORA_INIT]\r\n", "[VELMORA_INIT]\r\n" + initLines));
        QVERIFY(w.Form_Load());
        controls(w).Section->setCurrentIndex(controls(w).Section->findText("STATS"));
        searchPane(w).Section_Click();
        controls(w).Key->setCurrentIndex(controls(w).Key->findText("ELV"));
    }

    // Acts on a.chr and c.chr, whichever the command.
    void run(Command command)
    {
        switch (command) {
        case ChangeRun:
        case DeletionRun:
            controls(w).searchText->setText("<5");
            controls(w).replaceText->setText("9");
            controls(w).cmbBusOpts->setCurrentIndex(command == ChangeRun ? 0 : 1);
            searchPane(w).cmbBusOpts_Click();
            controls(w).btnSerRep->click();
            QVERIFY(commandEnds(w));
            break;
        case FindAndDelete:
            controls(w).txtFileBus->setText("a.chr");
            controls(w).cmdBusDel->click();
            QVERIFY(commandEnds(w));
            controls(w).txtFileBus->setText("c.chr");
            controls(w).cmdBusDel->click();
            QVERIFY(commandEnds(w));
            break;
        case DeleteSelected:
            selectRow(controls(w).lvwFiles, 0);
            selectRow(controls(w).lvwFiles, 2);
            controls(w).cmdDelSel->click();
            QVERIFY(commandEnds(w));
            break;
        case Listing:
            controls(w).searchText->setText("<5");
            controls(w).btnSearch->click();
            QVERIFY(commandEnds(w));
            break;
        case FindByName:
            controls(w).txtFileBus->setText("c.chr");
            controls(w).cmdFileBus->click();
            QVERIFY(commandEnds(w));
            break;
        }
    }

    QStringList runs() const
    {
        return QDir(fx.file("respaldo")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    QStringList runText(const QString& run) const
    {
        return QString::fromUtf8(fx.read("respaldo/" + run + "/run.txt")).split("\r\n", Qt::SkipEmptyParts);
    }
    QByteArray bytes(const QString& name) const { return fx.read("charfile/" + name); }
    bool greyed(const QString& name) const { return controls(w).lvwFiles->isDeleted(controls(w).lvwFiles->rowOf(name)); }

    Fixture fx;
    MessageCatcher messages;
    frmMain w{fx.path()};
};

const QString kOldRun = QStringLiteral("20000101-000000");

}  // namespace

class TestRuns : public QObject {
    Q_OBJECT
private slots:
    void everyBulkCommandKeepsWhatItTouches_data();
    void everyBulkCommandKeepsWhatItTouches();
    void stoppedAndQuitRuns_data();
    void stoppedAndQuitRuns();
    void noneKeptWithRespaldosZero();
    void noCopyNoChange_data();
    void noCopyNoChange();
    void deletingTwiceKeepsTheRunThatHoldsTheFile();
    void refusedDeletionsPushNoRunOut_data();
    void refusedDeletionsPushNoRunOut();
    void countsBelowTheResults_data();
    void countsBelowTheResults();
    void undoLastRun_data();
    void undoLastRun();
    void undoAnsweredNo();
    void nothingToUndo();
    void theNewestRunIsUndone();
    void theRunThatEndedLastIsUndone_data();
    void theRunThatEndedLastIsUndone();
    void undoFromTheKeyboardAndTheResultsMenu();
};

void TestRuns::everyBulkCommandKeepsWhatItTouches_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("done");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("runs");
    QTest::newRow("change run") << int(ChangeRun) << "cambiado" << "Comando: Buscar y Cambiar" << 1;
    QTest::newRow("deletion run") << int(DeletionRun) << "eliminado" << "Comando: Buscar y Eliminar" << 1;
    QTest::newRow("find and delete") << int(FindAndDelete) << "eliminado"
                                     << "Comando: y Eliminar (por nombre de archivo)" << 2;
    QTest::newRow("delete selected") << int(DeleteSelected) << "eliminado" << "Comando: Eliminar Sel" << 1;
}

void TestRuns::everyBulkCommandKeepsWhatItTouches()
{
    QFETCH(int, command);
    QFETCH(QString, done);
    QFETCH(QString, heading);
    QFETCH(int, runs);
    Loaded t;
    t.run(Command(command));
    QCOMPARE(t.messages.messages, QStringList());
    QCOMPARE(t.runs().size(), runs);
    QStringList kept;
    QStringList lines;
    for (const QString& run : t.runs()) {
        kept += QDir(t.fx.file("respaldo/" + run)).entryList(QDir::Files, QDir::Name);
        const QStringList text = t.runText(run);
        QCOMPARE(text.value(1), "Formato: 2");
        QCOMPARE(text.value(2), heading);
        QCOMPARE(text.last(), "Resultado: terminada");
        lines += text.filter(QRegularExpression("^[a-c]\\.chr\t"));
    }
    kept.removeAll("run.txt");
    QCOMPARE(kept, (QStringList{"a.chr", "c.chr"}));
    QCOMPARE(lines.size(), 2);
    for (const QString& line : lines)
        QCOMPARE(line.section('\t', 1, 2), done + "\t" + QString::number(character("1").size()));
    const QString first = t.runs().front();
    QCOMPARE(t.fx.read("respaldo/" + first + "/a.chr"), character("1"));
    if (command == ChangeRun)
        QCOMPARE(t.fx.read("charfile/a.chr"), character("9"));
    else
        QVERIFY(!t.fx.exists("charfile/a.chr"));
    QCOMPARE(t.fx.read("charfile/b.chr"), character("20"));
}

void TestRuns::stoppedAndQuitRuns_data()
{
    QTest::addColumn<bool>("quit");
    QTest::newRow("stopped") << false;
    QTest::newRow("quit") << true;
}

void TestRuns::stoppedAndQuitRuns()
{
    QFETCH(bool, quit);
    Loaded t;
    TerminateCatcher ends;
    // Clicked while the worker is held at the first change, which goes on then.
    HeldAtReplace held("a.chr");
    bool clicked = false;
    QTimer atHold;
    QObject::connect(&atHold, &QTimer::timeout, [&] {
        if (held.reached() && !std::exchange(clicked, true))
            (quit ? controls(t.w).btnQuit : controls(t.w).Command1)->click();
    });
    atHold.start(0);
    t.run(ChangeRun);
    QVERIFY(clicked);
    QCOMPARE(ends.codes.size(), quit ? 1 : 0);
    QCOMPARE(t.runs().size(), 1);
    QCOMPARE(t.runText(t.runs().front()).last(), "Resultado: detenida");
    QCOMPARE(t.runText(t.runs().front()).filter("Resultado").size(), 1);
}

void TestRuns::noneKeptWithRespaldosZero()
{
    Loaded t("Respaldos=0\r\n");
    t.run(DeletionRun);
    QVERIFY(!t.fx.exists("charfile/a.chr"));
    QVERIFY(!t.fx.exists("respaldo"));
}

void TestRuns::noCopyNoChange_data()
{
    everyBulkCommandKeepsWhatItTouches_data();
}

void TestRuns::noCopyNoChange()
{
    QFETCH(int, command);
    Loaded t;
    t.fx.write("respaldo", "a file where the run folders go");
    t.run(Command(command));
    QVERIFY(!t.messages.messages.isEmpty());
    QVERIFY(t.messages.messages.front().startsWith(
        "Error al procesa directiva!\na.chr: no se pudo guardar su copia en respaldo"));
    QCOMPARE(t.fx.read("charfile/a.chr"), character("1"));
    QCOMPARE(t.fx.read("charfile/c.chr"), character("2"));
}

// The second press finds nothing to delete: it makes no run folder, and
// with one run kept the run holding the file stays.
void TestRuns::deletingTwiceKeepsTheRunThatHoldsTheFile()
{
    Loaded t("Respaldos=1\r\n");
    selectRow(controls(t.w).lvwFiles, 0);
    controls(t.w).cmdDelSel->click();
    QVERIFY(commandEnds(t.w));
    controls(t.w).cmdDelSel->click();
    QVERIFY(commandEnds(t.w));
    QCOMPARE(t.messages.messages, QStringList());
    QCOMPARE(t.runs().size(), 1);
    QCOMPARE(t.fx.read("respaldo/" + t.runs().front() + "/a.chr"), character("1"));
    QVERIFY(!t.fx.exists("charfile/a.chr"));
}

// A folder that takes no deletion: nothing is deleted, the operator is told
// why, and no run folder is left to push the kept run out.
void TestRuns::refusedDeletionsPushNoRunOut_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("message");
    QTest::newRow("deletion run") << int(DeletionRun)
                                  << "Error al procesa directiva!\na.chr: no hay permiso para eliminarlo.";
    QTest::newRow("find and delete") << int(FindAndDelete) << "No se pudo eliminar 1 archivo:\na.chr";
    QTest::newRow("delete selected") << int(DeleteSelected) << "No se pudieron eliminar 2 archivos:\na.chr\nc.chr";
}

void TestRuns::refusedDeletionsPushNoRunOut()
{
    QFETCH(int, command);
    QFETCH(QString, message);
    Loaded t("Respaldos=1\r\n");
    t.fx.write("respaldo/" + kOldRun + "/run.txt", "Velmora\r\nResultado: terminada\r\n");
    t.fx.write("respaldo/" + kOldRun + "/z.chr", "z");
    const ImmutableFolder immutable(t.fx.file("charfile"));
    if (!immutable.set())
        QSKIP("this file system takes no immutable folders");
    t.run(Command(command));
    QVERIFY(!t.messages.messages.isEmpty());
    QCOMPARE(t.messages.messages.front(), message);
    QCOMPARE(t.runs(), QStringList{kOldRun});
    QCOMPARE(t.fx.read("respaldo/" + kOldRun + "/z.chr"), QByteArray("z"));
    QCOMPARE(t.fx.read("charfile/a.chr"), character("1"));
    QCOMPARE(t.fx.read("charfile/c.chr"), character("2"));
}

void TestRuns::countsBelowTheResults_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("counts");   // the line's first line
    QTest::addColumn<bool>("runFolder");   // named on its second line
    QTest::newRow("listing") << int(Listing) << "Coinciden 2 de 3" << false;
    QTest::newRow("find by name") << int(FindByName) << "Coinciden 1 de 3" << false;
    QTest::newRow("change run") << int(ChangeRun) << "Coinciden 2 de 3; cambiados 2" << true;
    QTest::newRow("deletion run") << int(DeletionRun) << "Coinciden 2 de 3; eliminados 2" << true;
    QTest::newRow("find and delete, the second find") << int(FindAndDelete) << "Coinciden 1 de 3; eliminados 1" << true;
    QTest::newRow("delete selected") << int(DeleteSelected) << "Eliminados 2 de 2 elegidos" << true;
}

// Once a command ends, a line of its own below the results tells what it
// matched and did, and the run folder that kept what it did, whole in the
// tooltip; the results list keeps its place and size.
void TestRuns::countsBelowTheResults()
{
    QFETCH(int, command);
    QFETCH(QString, counts);
    QFETCH(bool, runFolder);
    Loaded t;
    t.w.show();
    const QRect results = controls(t.w).ResFiles->geometry();
    const QLabel* line = controls(t.w).ResFiles->counts();
    QVERIFY(!line->isVisible());
    t.run(Command(command));
    QCOMPARE(t.messages.messages, QStringList());
    const QString run = runFolder ? t.runs().back() : QString();
    QCOMPARE(line->text(), runFolder ? counts + "\nRespaldo " + run : counts);
    if (runFolder)
        QVERIFY2(line->toolTip().contains(QDir::toNativeSeparators(t.fx.file("respaldo/" + run))),
                 qPrintable(line->toolTip()));
    QVERIFY(line->isVisible());
    QCOMPARE(controls(t.w).ResFiles->geometry(), results);
    // Inside the list's frame, below its entries, every line of it in view.
    const QRect drawn(line->mapTo(controls(t.w).ResFiles, QPoint(0, 0)), line->size());
    QVERIFY(controls(t.w).ResFiles->rect().contains(drawn));
    QVERIFY(drawn.top() > controls(t.w).ResFiles->viewport()->geometry().bottom());
    QVERIFY(line->height() >= line->heightForWidth(line->width()));
    // The next command starts without it.
    controls(t.w).searchText->setText(">100");
    controls(t.w).btnSearch->click();
    QVERIFY(commandEnds(t.w));
    QCOMPARE(line->text(), QStringLiteral("Coinciden 0 de 3"));
}

void TestRuns::undoLastRun_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("savedSince");     // c.chr saved by the server after the run
    QTest::addColumn<QString>("counts");      // in the question
    QTest::addColumn<QStringList>("left");    // lines for the files left
    QTest::newRow("change run") << int(ChangeRun) << false << "Cambió 2 archivo(s) y eliminó 0." << QStringList();
    QTest::newRow("deletion run") << int(DeletionRun) << false << "Cambió 0 archivo(s) y eliminó 2." << QStringList();
    QTest::newRow("change run, a file saved since is left and named")
        << int(ChangeRun) << true << "Cambió 2 archivo(s) y eliminó 0."
        << QStringList{"c.chr: cambió (o se eliminó) después de la corrida."};
    QTest::newRow("deletion run, a file made again since is left and named")
        << int(DeletionRun) << true << "Cambió 0 archivo(s) y eliminó 2."
        << QStringList{"c.chr: se eliminó en la corrida y hay otra vez un archivo con ese nombre."};
}

// "Deshacer la última corrida" asks, naming the run, its start and what it
// did, then puts the run back as velmora-cli restaurar does: a file saved
// since is left and named.
void TestRuns::undoLastRun()
{
    QFETCH(int, command);
    QFETCH(bool, savedSince);
    QFETCH(QString, counts);
    QFETCH(QStringList, left);
    const bool deletion = command == DeletionRun;
    Loaded t;
    reportPane(t.w).Reporter("a.chr");   // on screen: read again once back
    t.run(Command(command));
    QCOMPARE(t.runs().size(), 1);
    const QString run = t.runs().front();
    QCOMPARE(t.fx.exists("charfile/a.chr"), !deletion);
    QCOMPARE(t.greyed("a.chr"), deletion);
    if (savedSince)
        t.fx.write("charfile/c.chr", character("3"));
    controls(t.w).FileReport->rows().clear();   // the table read again fills it

    QuestionCatcher asked(true);
    runUndo(t.w).undoLastRun();
    // a.chr was written moments ago: the restore waits out its quiet period
    // on a worker, the window's commands held meanwhile.
    QVERIFY(t.w.shared().runInProgress());
    QVERIFY(!controls(t.w).btnSerRep->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!t.w.shared().runInProgress(), 20000);
    QCOMPARE(asked.questions.size(), 1);
    const QString& question = asked.questions.front();
    const QString started = t.runText(run).filter(QRegularExpression("^Inicio: ")).value(0).mid(8);
    for (const QString& part : {QStringLiteral("«Buscar y %1»").arg(deletion ? "Eliminar" : "Cambiar"),
                                QStringLiteral("del %1 (respaldo %2)").arg(started, run), counts})
        QVERIFY2(question.contains(part), qPrintable(question + "\nlacks: " + part));

    QCOMPARE(t.bytes("a.chr"), character("1"));
    QCOMPARE(t.bytes("b.chr"), character("20"));
    QCOMPARE(t.bytes("c.chr"), savedSince ? character("3") : character("2"));
    QVERIFY(!t.greyed("a.chr"));
    // A file the undo left keeps its greyed row: the window deleted it.
    QCOMPARE(t.greyed("c.chr"), deletion && savedSince);
    QCOMPARE(controls(t.w).lblStatus->text(),
             QStringLiteral("Corrida deshecha: volvieron %1 archivo(s) ... Esperando laburo...").arg(2 - left.size()));
    QCOMPARE(rows(controls(t.w).FileReport).value(1), QStringLiteral("Genero"));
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
    QCOMPARE(after.size(), deletion ? 1 : 2);   // a rewrite keeps what it replaced
    if (!deletion)
        QVERIFY2(outcome.contains("quedó en respaldo " + after.back()), qPrintable(outcome));
}

void TestRuns::undoAnsweredNo()
{
    Loaded t;
    t.run(ChangeRun);
    QuestionCatcher asked(false);
    controls(t.w).lblStatus->setText("antes");
    runUndo(t.w).undoLastRun();
    QTRY_VERIFY_WITH_TIMEOUT(!t.w.shared().runInProgress(), 20000);   // the files were written moments ago
    QCOMPARE(asked.questions.size(), 1);
    QCOMPARE(t.bytes("a.chr"), character("9"));
    QCOMPARE(t.runs().size(), 1);
    QCOMPARE(t.messages.messages, QStringList());
    QCOMPARE(controls(t.w).lblStatus->text(), QStringLiteral("antes"));
}

void TestRuns::nothingToUndo()
{
    Loaded t;
    QuestionCatcher asked(true);
    runUndo(t.w).undoLastRun();
    QTRY_VERIFY_WITH_TIMEOUT(!t.w.shared().runInProgress(), 20000);   // the files were written moments ago
    QCOMPARE(asked.questions, QStringList());
    QCOMPARE(t.messages.messages, QStringList{"No hay ninguna corrida guardada en respaldo para deshacer."});
}

// Two runs: the second is undone, the first stays as it is.
void TestRuns::theNewestRunIsUndone()
{
    Loaded t;
    t.run(ChangeRun);   // a and c to 9
    controls(t.w).searchText->setText("=9");
    controls(t.w).replaceText->setText("7");
    controls(t.w).btnSerRep->click();   // a and c to 7
    QVERIFY(commandEnds(t.w));
    QCOMPARE(t.runs().size(), 2);
    QuestionCatcher asked(true);
    runUndo(t.w).undoLastRun();
    QTRY_VERIFY_WITH_TIMEOUT(!t.w.shared().runInProgress(), 20000);   // the files were written moments ago
    QVERIFY(asked.questions.value(0).contains(t.runs().at(1)));
    QCOMPARE(t.bytes("a.chr"), character("9"));
    QCOMPARE(t.bytes("c.chr"), character("9"));
}

// A day's folder of single edits is named for its day: undo takes what
// ended last, the edits or a run, whichever came after.
void TestRuns::theRunThatEndedLastIsUndone_data()
{
    QTest::addColumn<bool>("editFirst");
    QTest::newRow("a value saved, then a run") << true;
    QTest::newRow("a run, then a value saved") << false;
}

void TestRuns::theRunThatEndedLastIsUndone()
{
    QFETCH(bool, editFirst);
    Loaded t;
    const auto saveValue = [&] {
        QVERIFY(runs::writeSingleValue(t.fx.path(), 20, {t.w.shared().sCHRPath, "b.chr", "STATS", "GLD", "55"}).written);
    };
    if (editFirst)
        saveValue();
    QTest::qWait(1100);   // ended in another second, as run.txt tells times
    t.run(ChangeRun);     // a and c to 9
    if (!editFirst) {
        QTest::qWait(1100);
        saveValue();
    }
    QCOMPARE(t.runs().size(), 2);
    QuestionCatcher asked(true);
    runUndo(t.w).undoLastRun();
    QTRY_VERIFY_WITH_TIMEOUT(!t.w.shared().runInProgress(), 20000);   // the files were written moments ago
    QCOMPARE(asked.questions.size(), 1);
    // The edit undone, or the run, never the other.
    QCOMPARE(t.bytes("b.chr").contains("GLD=55"), editFirst);
    QCOMPARE(t.bytes("a.chr"), editFirst ? character("1") : character("9"));
}

// Ctrl+Z in the window and the results' right-click menu undo the last run;
// in a text box Ctrl+Z stays the box's own.
void TestRuns::undoFromTheKeyboardAndTheResultsMenu()
{
    Loaded t;
    t.run(ChangeRun);
    t.w.show();
    QApplication::setActiveWindow(&t.w);
    QVERIFY(QTest::qWaitForWindowActive(&t.w));
    QuestionCatcher asked(false);

    controls(t.w).txtFileBus->setFocus();
    QTest::keyClicks(controls(t.w).txtFileBus, "ab");
    QTest::keyClick(controls(t.w).txtFileBus, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(asked.questions.size(), 0);
    QCOMPARE(controls(t.w).txtFileBus->text(), QString());

    controls(t.w).lvwFiles->setFocus();
    QTest::keyClick(controls(t.w).lvwFiles, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(asked.questions.size(), 1);

    QCOMPARE(controls(t.w).ResFiles->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(controls(t.w).ResFiles->actions().size(), 1);
    QAction* menuEntry = controls(t.w).ResFiles->actions().front();
    QCOMPARE(menuEntry->text(), QStringLiteral("Deshacer la última corrida"));
    QCOMPARE(menuEntry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    menuEntry->trigger();
    QCOMPARE(asked.questions.size(), 2);
    QCOMPARE(t.bytes("a.chr"), character("9"));
}

QTEST_MAIN(TestRuns)
#include "test_runs.moc"
