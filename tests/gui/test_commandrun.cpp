// A run keeps what it started with, and one command runs at a time: on a
// real folder, each command is run as started and again with the window
// used halfway through; what it leaves must be the same.
#include "frmMain.h"
#include "reportview.h"
#include "namelists.h"

#include "window.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace {

constexpr int kFiles = 30;

QString fileName(int i)
{
    return QStringLiteral("c%1.chr").arg(i, 2, 10, QLatin1Char('0'));
}

QByteArray character(int i)
{
    return crlf({"[INIT]", "Genero=Hombre", "", "[STATS]", "ELV=" + QByteArray::number(i % 10),
                 "GLD=" + QByteArray::number(i * 7 % 13), "EXP=0", "", "[FLAGS]", "Muerto=" + QByteArray::number(i % 2)});
}

enum Command { Listing, ChangeRun, DeletionRun, FindByName, FindAndDelete, Options, DeleteSelected, Save, AddToResults };

const char* const kCommandNames[] = {"Buscar",     "Buscar y Cambiar", "Buscar y Eliminar", "Buscar por nombre",
                                     "y Eliminar", "Opciones",         "Eliminar Sel",      "Guardar",
                                     "Add"};

// What a run leaves behind, to compare two runs.
struct Left {
    QStringList results;
    std::map<QString, QByteArray> files;   // every character file there
    QString status;
    QStringList messages;
    QStringList kept;   // each run folder's files and run.txt, times left out
};

// A started window on kFiles character files, every command ready to run:
// STATS / ELV "<5" with the new value 9, names with "c1", the editor on the
// GLD row of c00.chr with a new value typed, five rows selected, a name
// typed for the results.
struct Loaded {
    Loaded()
    {
        fx.standard();
        for (int i = 0; i < kFiles; ++i)
            fx.write("charfile/" + fileName(i), character(i));
        loaded = w.Form_Load();
        controls(w).Section->setCurrentIndex(controls(w).Section->findText("STATS"));
        searchPane(w).Section_Click();
        controls(w).Key->setCurrentIndex(controls(w).Key->findText("ELV"));
        controls(w).searchText->setText("<5");
        controls(w).replaceText->setText("9");
        controls(w).txtFileBus->setText("c1");
        controls(w).txtNewFile->setText("zz");
        reportPane(w).Reporter(fileName(0));
        reportPane(w).FileReport_ItemClick(reportRow(controls(w).FileReport, "GLD"));
        controls(w).txtVal->setText("12345");
        for (int row = 25; row < kFiles; ++row)
            selectRow(controls(w).lvwFiles, row);
    }

    void chooseMode(int position)
    {
        controls(w).cmbBusOpts->setCurrentIndex(position);
        searchPane(w).cmbBusOpts_Click();
    }

    // Runs a command to its end; `meanwhile` is called once while it goes:
    // at its first yield on the window's thread, right after its click for
    // one that goes on a worker (inside the options window for that one).
    void run(Command command, const std::function<void()>& meanwhile = {})
    {
        if (command == Options) {
            opened = whileModal([&] { controls(w).cmdOpcion->click(); }, [&](QWidget*) {
                if (meanwhile)
                    meanwhile();
            });
            return;
        }
        const auto called = std::make_shared<bool>(false);
        const auto once = [called, meanwhile] {
            if (meanwhile && !std::exchange(*called, true))
                meanwhile();
        };
        QTimer::singleShot(0, &w, once);
        click(command);
        if (w.shared().runInProgress())
            once();
        QVERIFY(commandEnds(w));
    }

    void click(Command command)
    {
        switch (command) {
        case Listing:
            controls(w).btnSearch->click();
            break;
        case ChangeRun:
        case DeletionRun:
            chooseMode(command == ChangeRun ? 0 : 1);
            controls(w).btnSerRep->click();
            break;
        case FindByName:
            controls(w).cmdFileBus->click();
            break;
        case FindAndDelete:
            controls(w).cmdBusDel->click();
            break;
        default:
            QFAIL("not a command that runs");
        }
    }

    QPushButton* button(Command command) const
    {
        switch (command) {
        case Listing:
            return controls(w).btnSearch;
        case ChangeRun:
        case DeletionRun:
            return controls(w).btnSerRep;
        case FindByName:
            return controls(w).cmdFileBus;
        case FindAndDelete:
            return controls(w).cmdBusDel;
        case Options:
            return controls(w).cmdOpcion;
        case DeleteSelected:
            return controls(w).cmdDelSel;
        case Save:
            return controls(w).btnGuardar;
        case AddToResults:
            return controls(w).cmdAddToRes;
        }
        return nullptr;
    }

    // The command's handler itself, as if its disabled button were pressed.
    // True when a window of its own opened.
    bool call(Command command)
    {
        switch (command) {
        case Listing:
            searchPane(w).btnSearch_Click();
            break;
        case ChangeRun:
        case DeletionRun:
            searchPane(w).btnSerRep_Click();
            break;
        case FindByName:
            filesPane(w).cmdFileBus_Click();
            break;
        case FindAndDelete:
            filesPane(w).cmdBusDel_Click();
            break;
        case Options:
            return whileModal([&] { programPane(w).cmdOpcion_Click(); }, [](QWidget*) {});
        case DeleteSelected:
            filesPane(w).cmdDelSel_Click();
            break;
        case Save:
            reportPane(w).btnGuardar_Click();
            break;
        case AddToResults:
            filesPane(w).cmdAddToRes_Click();
            break;
        }
        return false;
    }

    Left left() const
    {
        Left out{entries(controls(w).ResFiles), {}, controls(w).lblStatus->text(), messages.messages, {}};
        const QDir characters(fx.file("charfile"));
        for (const QString& name : characters.entryList(QDir::Files, QDir::Name))
            out.files[name] = fx.read("charfile/" + name);
        const QDir runs(fx.file("respaldo"));
        for (const QString& run : runs.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString folder = "respaldo/" + run + "/";
            out.kept += QDir(fx.file(folder)).entryList(QDir::Files, QDir::Name);
            for (const QString& line : QString::fromLatin1(fx.read(folder + "run.txt")).split("\r\n")) {
                if (!line.startsWith("Inicio: ") && !line.startsWith("Fin: "))
                    out.kept.append(line.section('\t', 0, 2));   // the file's time differs between fixtures
            }
        }
        return out;
    }

    Fixture fx;
    MessageCatcher messages;
    frmMain w{fx.path()};
    bool loaded = false;
    bool opened = false;
};

void compareLeft(const Left& actual, const Left& expected)
{
    QCOMPARE(actual.results, expected.results);
    QCOMPARE(actual.files.size(), expected.files.size());
    for (const auto& [name, bytes] : expected.files) {
        QVERIFY2(actual.files.count(name), qPrintable(name + " is gone"));
        QVERIFY2(actual.files.at(name) == bytes, qPrintable(name + " changed"));
    }
    QCOMPARE(actual.status, expected.status);
    QCOMPARE(actual.messages, expected.messages);
    QCOMPARE(actual.kept, expected.kept);
}

// Every control a run may lock, and whether it is enabled.
std::map<QString, bool> enabledStates(const frmMain& w)
{
    const WindowControls c = controls(w);
    const std::pair<const char*, QWidget*> lockable[] = {
        {"Section", c.Section},       {"Key", c.Key},           {"searchText", c.searchText},
        {"replaceText", c.replaceText}, {"cmbBusOpts", c.cmbBusOpts}, {"btnSearch", c.btnSearch},
        {"btnSerRep", c.btnSerRep},   {"txtFileBus", c.txtFileBus}, {"cmdFileBus", c.cmdFileBus},
        {"cmdBusDel", c.cmdBusDel},   {"cmdDelSel", c.cmdDelSel}, {"cmdAddToRes", c.cmdAddToRes},
        {"btnGuardar", c.btnGuardar}, {"cmdOpcion", c.cmdOpcion}, {"Command1", c.Command1},
        {"btnQuit", c.btnQuit}};
    std::map<QString, bool> states;
    for (const auto& [name, control] : lockable)
        states[QString::fromLatin1(name)] = control->isEnabled();
    return states;
}

enum Control { Mode, KeyChosen, SectionChosen, NewValue, SearchText };

}  // namespace

class TestCommandRun : public QObject {
    Q_OBJECT
private slots:
    void runKeepsWhatItStartedWith_data();
    void runKeepsWhatItStartedWith();
    void oneCommandAtATime_data();
    void oneCommandAtATime();
    void controlsLockedWhileRunning_data();
    void controlsLockedWhileRunning();
    void editorLoadedDuringARun();
};

void TestCommandRun::runKeepsWhatItStartedWith_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("control");
    const std::pair<Control, const char*> controls[] = {
        {Mode, "mode"}, {KeyChosen, "key"}, {SectionChosen, "section"}, {NewValue, "value"}, {SearchText, "search text"}};
    for (Command command : {Listing, ChangeRun, DeletionRun, FindByName, FindAndDelete})
        for (const auto& [control, name] : controls)
            QTest::addRow("%s, %s changed", kCommandNames[command], name) << int(command) << int(control);
}

// Whatever the controls are made to show once a run has begun, the run
// does what it would have done as started, and run.txt tells that.
void TestCommandRun::runKeepsWhatItStartedWith()
{
    QFETCH(int, command);
    QFETCH(int, control);
    Loaded asStarted;
    QVERIFY(asStarted.loaded);
    asStarted.run(Command(command));

    Loaded changed;
    QVERIFY(changed.loaded);
    frmMain& w = changed.w;
    bool done = false;
    changed.run(Command(command), [&] {
        switch (Control(control)) {
        case Mode:
            changed.chooseMode(1 - controls(w).cmbBusOpts->currentIndex());
            break;
        case KeyChosen:
            controls(w).Key->setCurrentIndex(controls(w).Key->findText("GLD"));
            break;
        case SectionChosen:
            controls(w).Section->setCurrentIndex(controls(w).Section->findText("FLAGS"));
            searchPane(w).Section_Click();
            break;
        case NewValue:
            controls(w).replaceText->setText("7");   // also chooses "Cambiar"
            break;
        case SearchText:
            controls(w).searchText->setText(">5");
            controls(w).txtFileBus->setText("c2");
            break;
        }
        done = true;
    });
    QVERIFY(done);
    compareLeft(changed.left(), asStarted.left());
}

void TestCommandRun::oneCommandAtATime_data()
{
    QTest::addColumn<int>("running");
    QTest::addColumn<int>("second");
    for (Command running : {Listing, ChangeRun, DeletionRun, FindByName, FindAndDelete, Options})
        for (Command second :
             {Listing, ChangeRun, FindByName, FindAndDelete, DeleteSelected, Save, Options, AddToResults})
            QTest::addRow("%s, then %s", kCommandNames[running], kCommandNames[second]) << int(running) << int(second);
}

// While a command runs, every other command that writes, deletes or walks
// the file list is disabled, and refused even when its handler is called:
// the run leaves what it leaves alone, and nothing more changes.
void TestCommandRun::oneCommandAtATime()
{
    QFETCH(int, running);
    QFETCH(int, second);
    Loaded alone;
    QVERIFY(alone.loaded);
    alone.run(Command(running));

    Loaded both;
    QVERIFY(both.loaded);
    bool tried = false;
    bool secondEnabled = true;
    bool secondOpened = false;
    both.run(Command(running), [&] {
        secondEnabled = both.button(Command(second))->isEnabled();
        secondOpened = both.call(Command(second));
        tried = true;
    });
    QVERIFY(tried);
    compareLeft(both.left(), alone.left());
    QVERIFY(!secondOpened);
    QCOMPARE(both.opened, alone.opened);
    QVERIFY(!secondEnabled);
}

void TestCommandRun::controlsLockedWhileRunning_data()
{
    QTest::addColumn<int>("command");
    for (Command command : {Listing, ChangeRun, DeletionRun, FindByName, FindAndDelete, Options})
        QTest::addRow("%s", kCommandNames[command]) << int(command);
}

// Stop and Quit stay usable; everything else that defines or starts a run
// is disabled while one goes, and as it was once it ends.
void TestCommandRun::controlsLockedWhileRunning()
{
    QFETCH(int, command);
    Loaded t;
    QVERIFY(t.loaded);
    if (command == DeletionRun)
        t.chooseMode(1);
    const std::map<QString, bool> before = enabledStates(t.w);
    std::map<QString, bool> during;
    bool running = false;
    t.run(Command(command), [&] {
        during = enabledStates(t.w);
        running = t.w.shared().runInProgress();
    });
    QVERIFY(running);
    QVERIFY(!t.w.shared().runInProgress());
    for (const auto& [name, enabled] : during)
        QVERIFY2(enabled == (name == "Command1" || name == "btnQuit"), qPrintable(name));
    QVERIFY(before == enabledStates(t.w));
}

// The value editor's save follows its own rule once the run is over: a row
// loaded during a run can be saved after it, an editor emptied cannot.
void TestCommandRun::editorLoadedDuringARun()
{
    Loaded t;
    QVERIFY(t.loaded);
    reportPane(t.w).undefine("singmod");
    bool lockedWhenLoaded = false;
    t.run(Listing, [&] {
        reportPane(t.w).FileReport_ItemClick(reportRow(controls(t.w).FileReport, "ELV"));
        lockedWhenLoaded = !controls(t.w).btnGuardar->isEnabled();
    });
    QVERIFY(lockedWhenLoaded);
    QVERIFY(controls(t.w).btnGuardar->isEnabled());

    t.run(FindByName, [&] { reportPane(t.w).FileReport_ItemClick(controls(t.w).FileReport->row(0)); });   // a section header
    QVERIFY(!controls(t.w).btnGuardar->isEnabled());
}

QTEST_MAIN(TestCommandRun)
#include "test_commandrun.moc"
