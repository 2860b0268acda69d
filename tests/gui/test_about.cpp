/*
 * Tests the about box: its design-time texts, colours and geometry, the captions Form_Load writes,
 * the process facts behind those captions, its opening and closing from the main window, and the
 * server-folder frame that changes the remembered folder. Probe runs the instance_probe program as
 * a separate process, so the previous-instance check is tested across real copies that register in
 * a folder, report their flag on standard output and end when their standard input closes.
 */
#include "frmAbout.h"
#include "frmMain.h"
#include "platform/process.h"
#include "serverfolder.h"

#include "window.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Splits on CRLF, the separator the info caption uses; a trailing CRLF would add an empty fifth
// line, which formLoadCaptions rules out.
QStringList infoLines(const frmAbout& w)
{
    return w.lblInfo->text().split(QStringLiteral("\r\n"));
}

// A running copy of the probe program: registers in `folder` and prints its flag.
class Probe {
public:
    // The probe is given the folder as its only argument; with any other argument count it exits
    // with code 2 without printing a flag.
    explicit Probe(const QString& folder)
    {
        m_process.start(QStringLiteral(INSTANCE_PROBE), {folder});
    }
    // Kills a probe still running when a test returns early, so that no probe outlives its test.
    ~Probe()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Waits in steps of up to 10 s until a whole line is buffered; if a wait times out, readLine
    // returns what is there, possibly nothing, and the comparison fails.
    QString flag()
    {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        return QString::fromLatin1(m_process.readLine()).trimmed();
    }
    // Closing the write channel gives the probe end of file on its standard input, which ends its
    // read loop so it returns 0; this is true only if that happens within 10 s.
    bool end()
    {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(10000) && m_process.exitCode() == 0;
    }
    // Killing the probe keeps it from returning normally, so whatever it does on a normal exit is
    // skipped.
    void crash()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

}  // namespace

class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void designTexts();
    void formLoadCaptions();
    void runTimeFacts();
    void openedFromMainWindow();
    void previousInstance();
    void namesTheFolderAndChangesIt_data();
    void namesTheFolderAndChangesIt();
};

void TestAbout::designTexts()
{
    frmAbout w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Drevanth Online: CHR Analizer"));
    QVERIFY(w.isModal());
    // The server folder's frame below what the box has always shown, which
    // keeps its places.
    QCOMPARE(w.size(), QSize(320, 335));
    QCOMPARE(w.Command1->geometry(), QRect(4, 268, 309, 17));
    // The folder frame must begin below the button and lie wholly inside the box.
    QVERIFY(w.frmFolder->geometry().top() > w.Command1->geometry().bottom());
    QVERIFY(w.rect().contains(w.frmFolder->geometry()));
    QCOMPARE(w.lvlName->text(), QStringLiteral("Velmora"));
    QVERIFY(w.lvlName->font().bold() && w.lvlName->font().italic());
    QCOMPARE(w.lvlName->font().pointSizeF(), 27.75);
    QCOMPARE(w.lblDesc->text(),
             QStringLiteral("Velmora es un pequeño programa interno Server Side creado con el objetivo de poder "
                            "concretar un mejor managment de los archivos .CHR manejados por Drevanth Online."));
    QVERIFY(w.lblDesc->wordWrap());
    // The wrapped description needs no more height than the label has at its width, so no line is
    // cut off.
    QVERIFY(w.lblDesc->heightForWidth(w.lblDesc->width()) <= w.lblDesc->height());
    QCOMPARE(w.lblAdv->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    QCOMPARE(w.lblAdv->palette().color(QPalette::Window), QColor(64, 64, 64));
    QVERIFY(w.shpLabCont->geometry().contains(w.lblAdv->geometry()));
    QCOMPARE(w.frmInfo->title(), QStringLiteral("Información Inútil"));
    QCOMPARE(w.lblInfo->parentWidget(), w.frmInfo);
    QCOMPARE(w.Command1->text(), QStringLiteral("Leesto"));
    QCOMPARE(w.picQavren->pixmap().size(), QSize(45, 44));
    // Until the box loads, the design texts stand.
    QCOMPARE(w.lblVer->text(), QStringLiteral("vX.X"));
    QCOMPARE(w.lblInfo->text(), QStringLiteral("Label1"));
}

void TestAbout::formLoadCaptions()
{
    frmAbout w;
    w.Form_Load();
    QCOMPARE(w.lblVer->text(), QStringLiteral("v1.6 Build 15"));
    const QStringList lines = infoLines(w);
    QCOMPARE(lines.size(), 4);
    // The caption names the running executable, so under test it is the test's own name.
    QCOMPARE(lines[0], QStringLiteral("EXEName: test_about"));
    QVERIFY(lines[1].startsWith(QStringLiteral("hInstance: ")));
    QCOMPARE(lines[2], QStringLiteral("PrevInstance: False"));
    QVERIFY(lines[3].startsWith(QStringLiteral("ThreadID: ")));
    QVERIFY(!w.lblInfo->text().endsWith(QLatin1Char('\n')));

    bool ok = false;
    // mid(11) skips "hInstance: "; the image base is cut to its low 32 bits and read as signed, so
    // a base of 0x80000000 prints as -2147483648.
    const qint32 instance = lines[1].mid(11).toInt(&ok);
    QVERIFY(ok);
    QCOMPARE(instance, qint32(quint32(platform::process::imageBase())));
    // mid(10) skips "ThreadID: "; the check below requires a plain unsigned decimal, with no sign
    // or padding.
    const quint64 thread = lines[3].mid(10).toULongLong(&ok);
    QVERIFY(ok);
    QVERIFY(thread != 0);
    QCOMPARE(lines[3].mid(10), QString::number(thread));
}

void TestAbout::runTimeFacts()
{
    // The load address is the executable's image: its header is there.
    const auto* image = reinterpret_cast<const char*>(platform::process::imageBase());
    QVERIFY(image);
    QVERIFY(std::memcmp(image, "\x7f" "ELF", 4) == 0 || std::memcmp(image, "MZ", 2) == 0);

    // Each thread has its own identifier, steady for the thread.
    const quint64 ui = platform::process::currentThreadId();
    QCOMPARE(platform::process::currentThreadId(), ui);
    quint64 other = 0;
    // The worker stores its own identifier; wait gives it up to 10 s.
    std::unique_ptr<QThread> worker(QThread::create([&] { other = platform::process::currentThreadId(); }));
    worker->start();
    QVERIFY(worker->wait(10000));
    QVERIFY(other != 0);
    QVERIFY(other != ui);
}

// Every opening shows the facts anew, never the design texts, and "Leesto"
// closes the box.
void TestAbout::openedFromMainWindow()
{
    Fixture fx;
    fx.standard();
    MessageCatcher messages;
    frmMain main(fx.path());
    QVERIFY(main.Form_Load());
    QStringList seen;
    for (int opening = 0; opening < 2; ++opening) {
        bool closed = false;
        // The first lambda opens the box; the second runs while the box is modal, clicks the close
        // button and records whether the box is hidden.
        QVERIFY(whileModal([&] { controls(main).btnAbout->click(); }, [&](QWidget* modal) {
            auto* w = dynamic_cast<frmAbout*>(modal);
            QVERIFY(w);
            seen << w->lblVer->text() << w->lblInfo->text();
            w->Command1->click();
            closed = !w->isVisible();
        }));
        QVERIFY(closed);
    }
    // Each opening adds the version and then the info text, so indexes 0 and 2 hold versions and 1
    // and 3 hold info texts.
    QCOMPARE(seen.size(), 4);
    QCOMPARE(seen[0], QStringLiteral("v1.6 Build 15"));
    QCOMPARE(seen[2], seen[0]);
    QVERIFY(seen[1].startsWith(QStringLiteral("EXEName: test_about\r\nhInstance: ")));
    QCOMPARE(seen[3], seen[1]);
    QCOMPARE(messages.messages, QStringList());
}

void TestAbout::previousInstance()
{
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    QVERIFY(folder.isValid() && elsewhere.isValid());

    // The first probe is alone in the folder and reports False; the second sees the first and
    // reports True, while a probe in another folder is unaffected.
    auto first = std::make_unique<Probe>(folder.path());
    QCOMPARE(first->flag(), QStringLiteral("False"));
    auto second = std::make_unique<Probe>(folder.path());
    QCOMPARE(second->flag(), QStringLiteral("True"));
    Probe other(elsewhere.path());
    QCOMPARE(other.flag(), QStringLiteral("False"));

    // The first copy ends; the second still runs.
    QVERIFY(first->end());
    // True although the first copy has ended, because the second is still registered: any live
    // copy in the folder counts.
    auto third = std::make_unique<Probe>(folder.path());
    QCOMPARE(third->flag(), QStringLiteral("True"));
    QVERIFY(second->end());
    QVERIFY(third->end());
    QVERIFY(other.end());

    // None runs now: the next copy is the first again.
    auto fourth = std::make_unique<Probe>(folder.path());
    QCOMPARE(fourth->flag(), QStringLiteral("False"));
    // A copy that dies without cleaning up does not count once it is gone.
    fourth->crash();
    Probe fifth(folder.path());
    QCOMPARE(fifth.flag(), QStringLiteral("False"));
    QVERIFY(fifth.end());
}

void TestAbout::namesTheFolderAndChangesIt_data()
{
    QTest::addColumn<bool>("iniBesideProgram");
    // "@" is replaced with the native form of the chosen folder's path before the message is
    // compared.
    QTest::addColumn<QString>("told");   // "@": the folder chosen
    const QString next = QStringLiteral("Velmora abre @ desde la próxima vez que se inicie sin carpeta (desde el menú).");
    QTest::newRow("nothing beside the program") << false << next;
    QTest::newRow("a velmora.ini beside the program goes first")
        << true << next + "\nOjo: hay un velmora.ini junto al programa, y ese va primero; para abrir @, iniciá Velmora "
                          "con: velmora --carpeta @";
}

// The about box names the version and the folder in use, and changes the
// folder a start without one opens.
void TestAbout::namesTheFolderAndChangesIt()
{
    QFETCH(bool, iniBesideProgram);
    QFETCH(QString, told);
    Fixture fx;
    fx.standard();
    Fixture other;
    other.standard();
    ChooserAnswers chooser({"other"}, {{"other", other.path()}});
    MessageCatcher messages;
    frmAbout w;
    w.Form_Load();
    // Stands for the program's folder: the fixture's folder when the row wants an ini beside the
    // program, otherwise the temporary folder.
    const QString program = iniBesideProgram ? fx.path() : QDir::tempPath();
    w.setServerFolder(fx.path(), program);
    QCOMPARE(w.lblVer->text(), QStringLiteral("v1.6 Build 15"));
    QCOMPARE(w.frmFolder->title(), QStringLiteral("Carpeta del servidor"));
    QCOMPARE(w.lblFolder->toolTip(), QDir::toNativeSeparators(fx.path()));
    // The shown text must fit the label's width; the full native path is in the tooltip.
    QVERIFY(w.lblFolder->fontMetrics().horizontalAdvance(w.lblFolder->text()) <= w.lblFolder->width());
    w.cmdFolder->click();
    // The chooser opens at the folder in use, and the folder it returns becomes the remembered
    // one.
    QCOMPARE(chooser.startedAt, QStringList{fx.path()});
    QCOMPARE(rememberedServerFolder(), other.path());
    // replace changes told itself, and the result must be the only message shown.
    QCOMPARE(messages.messages, QStringList{told.replace("@", QDir::toNativeSeparators(other.path()))});
}

QTEST_MAIN(TestAbout)
#include "test_about.moc"
