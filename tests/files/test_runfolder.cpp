// A bulk run's folder of kept files: what it holds, when it is made, and
// which old run folders go.
#include "files/runfolder.h"
#include "platform/fsys.h"

#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// Run details in the order run.txt writes them: the Comando, Sección, Clave, Condición and Valor
// nuevo lines.
const RunFolder::Run kChange{QStringLiteral("Buscar y Cambiar"), QStringLiteral("STATS"), QStringLiteral("ELV"),
                             QStringLiteral("<5"), QStringLiteral("9")};

// Names of the folders under respaldo, sorted by name so that older run names come first; the list
// is empty if respaldo doesn't exist.
QStringList runsIn(const Fixture& fx)
{
    return QDir(fx.file("respaldo")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Reads run.txt as Latin-1 and splits it on CRLF, dropping empty lines; an unreadable file gives
// an empty list, which makes the contains checks fail.
QStringList runText(const QString& folder)
{
    QFile f(fsys::nativePath(folder) + "/run.txt");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromLatin1(f.readAll());
    return text.split("\r\n", Qt::SkipEmptyParts);
}

}  // namespace

class TestRunFolder : public QObject {
    Q_OBJECT
private slots:
    void changeKeepsTheOldBytes();
    void deletionMovesTheFile();
    void refusedDeletionsAreNotKept();
    void nothingKeptWithKeepZero();
    void madeOnlyWhenAFileIsTouched();
    void runsOfTheSameSecond();
    void oldRunsGo();
    void noFolderNoTouch();
    void keepSetting_data();
    void keepSetting();
};

void TestRunFolder::changeKeepsTheOldBytes()
{
    Fixture fx;
    fx.write("charfile/a.chr", "old bytes");
    const QString path = fx.path() + "\\charfile\\a.chr";
    // The stamp is taken before the run, so it holds the old file's modification time; dividing by
    // 1000000 turns nanoseconds into milliseconds, and the result is the last column of the file's
    // line in run.txt.
    const qint64 modified = fsys::stamp(path).modifiedNs;
    QString folder;
    {
        RunFolder run(fx.path(), kChange, 20);
        const fsys::FileStamp before = fsys::stamp(path);
        // A present, non-empty keeping folder means keeping is on and the run folder could be
        // made.
        const std::optional<QString> keepIn = run.keepingFolder();
        QVERIFY(keepIn && !keepIn->isEmpty());
        // The atomic write is given the keeping folder, and the old bytes end up there as a.chr,
        // which the read of kept below confirms.
        QVERIFY(fsys::writeFileAtomic(path, "new bytes", &before, *keepIn));
        run.changed("a.chr", before);
        folder = run.folder();
        run.end(RunFolder::End::Finished);
    }
    // The RunFolder is destroyed by this point, so run.txt holds everything it writes.
    QCOMPARE(runsIn(fx).size(), 1);
    QCOMPARE(QFileInfo(fsys::nativePath(folder)).fileName(), runsIn(fx).front());
    // Run folder names are eight digits, a dash and six digits.
    QVERIFY(QRegularExpression("^\\d{8}-\\d{6}$").match(runsIn(fx).front()).hasMatch());
    QFile kept(fsys::nativePath(folder) + "/a.chr");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old bytes"));
    const QStringList text = runText(folder);
    QVERIFY(text.contains("Comando: Buscar y Cambiar"));
    QVERIFY(text.contains(QString::fromLatin1("Secci\xf3n: STATS")));
    QVERIFY(text.contains("Clave: ELV"));
    QVERIFY(text.contains(QString::fromLatin1("Condici\xf3n: <5")));
    QVERIFY(text.contains("Valor nuevo: 9"));
    // The 9 column matches the nine bytes of the kept contents, here and in the deletion test.
    QVERIFY(text.contains("a.chr\tcambiado\t9\t"
                          + QDateTime::fromMSecsSinceEpoch(modified / 1000000).toString("yyyy-MM-dd hh:mm:ss")));
    // The Inicio and Fin lines are each written exactly once.
    QVERIFY(text.filter(QRegularExpression("^Inicio: ")).size() == 1);
    QVERIFY(text.filter(QRegularExpression("^Fin: ")).size() == 1);
    QCOMPARE(text.last(), "Resultado: terminada");
}

void TestRunFolder::deletionMovesTheFile()
{
    Fixture fx;
    fx.write("charfile/a.chr", "a's bytes");
    QString folder;
    {
        // A Run with only a command has no Sección line in run.txt.
        RunFolder run(fx.path(), {QStringLiteral("Eliminar Sel")}, 20);
        QCOMPARE(run.remove(fx.path() + "\\charfile\\a.chr", "a.chr"), RunFolder::Removal::Removed);
        folder = run.folder();
    }   // never ended: a failed run
    // remove moved the file into the run folder, so the original is gone and its bytes are kept.
    QVERIFY(!fx.exists("charfile/a.chr"));
    QFile kept(fsys::nativePath(folder) + "/a.chr");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("a's bytes"));
    const QStringList text = runText(folder);
    QVERIFY(text.filter(QRegularExpression("^a\\.chr\teliminado\t9\t")).size() == 1);
    QVERIFY(!text.filter(QRegularExpression("^Secci")).size());
    // Leaving scope without end records the failed result as the last line.
    QCOMPARE(text.last(), QString::fromLatin1("Resultado: fall\xf3"));
}

void TestRunFolder::refusedDeletionsAreNotKept()
{
    Fixture fx;
    fx.write("charfile/ro.chr", "x");
    QVERIFY(fx.makeReadOnly("charfile/ro.chr"));
    RunFolder run(fx.path(), {QStringLiteral("y Eliminar")}, 20);
    // A read-only file and a missing one are both Refused, and neither is copied into the run
    // folder.
    QCOMPARE(run.remove(fx.path() + "\\charfile\\ro.chr", "ro.chr"), RunFolder::Removal::Refused);
    QCOMPARE(run.remove(fx.path() + "\\charfile\\gone.chr", "gone.chr"), RunFolder::Removal::Refused);
    QVERIFY(fx.exists("charfile/ro.chr"));
    // The folder is still made once a removal is tried, and it holds only run.txt.
    QCOMPARE(QDir(fsys::nativePath(run.folder())).entryList(QDir::Files), QStringList{"run.txt"});
    run.end(RunFolder::End::Stopped);
    QCOMPARE(runText(run.folder()).last(), "Resultado: detenida");
}

void TestRunFolder::nothingKeptWithKeepZero()
{
    Fixture fx;
    fx.write("charfile/a.chr", "a");
    fx.write("charfile/b.chr", "b");
    RunFolder run(fx.path(), kChange, 0);
    // With keep 0 the keeping folder is present but empty: keeping is off, removals still delete,
    // and respaldo is never made.
    QCOMPARE(run.keepingFolder(), QString());
    QCOMPARE(run.remove(fx.path() + "\\charfile\\b.chr", "b.chr"), RunFolder::Removal::Removed);
    run.end(RunFolder::End::Finished);
    QVERIFY(!fx.exists("charfile/b.chr"));
    QVERIFY(!fx.exists("respaldo"));
}

void TestRunFolder::madeOnlyWhenAFileIsTouched()
{
    Fixture fx;
    {
        // A run that touches no file never calls keepingFolder or remove, so no folder is made
        // even when it ends.
        RunFolder run(fx.path(), kChange, 20);
        run.end(RunFolder::End::Finished);
    }
    QVERIFY(!fx.exists("respaldo"));
}

void TestRunFolder::runsOfTheSameSecond()
{
    Fixture fx;
    fx.write("charfile/a.chr", "a");
    const QString path = fx.path() + "\\charfile\\a.chr";
    RunFolder first(fx.path(), kChange, 20);
    RunFolder second(fx.path(), kChange, 20);
    RunFolder third(fx.path(), kChange, 20);
    // keepingFolder makes each run's folder; runs started in the same second get -2 and -3 after
    // the first run's name.
    QVERIFY(first.keepingFolder() && second.keepingFolder() && third.keepingFolder());
    const QString name = QFileInfo(fsys::nativePath(first.folder())).fileName();
    QCOMPARE(QFileInfo(fsys::nativePath(second.folder())).fileName(), name + "-2");
    QCOMPARE(QFileInfo(fsys::nativePath(third.folder())).fileName(), name + "-3");
}

void TestRunFolder::oldRunsGo()
{
    Fixture fx;
    QStringList made;
    // Twelve old runs, one second apart, named 20250101-000000 to 20250101-000011.
    for (int i = 0; i < 12; ++i) {
        const QString name = QString("20250101-0000%1").arg(i, 2, 10, QLatin1Char('0'));
        fx.write("respaldo/" + name + "/run.txt", "x");
        made.append(name);
    }
    fx.write("respaldo/20250101-000000-10/run.txt", "x");   // after -2 of the same second
    fx.write("respaldo/20250101-000000-2/run.txt", "x");
    // A folder without run.txt and a folder whose name isn't a run name are not counted, and both
    // stay.
    fx.write("respaldo/20240101-000000/notes.txt", "no run.txt: not a run folder");
    fx.write("respaldo/mine/run.txt", "not a run folder's name");
    fx.write("charfile/a.chr", "a");
    // Keeping 5 counts the new run: the four newest old runs, 000008 to 000011, stay, while 000000
    // to 000007 and both suffixed runs of second 000000 go.
    RunFolder run(fx.path(), kChange, 5);
    QVERIFY(run.keepingFolder());
    const QString latest = QFileInfo(fsys::nativePath(run.folder())).fileName();
    // By name, the new run sorts after the 2025 runs and before mine.
    QCOMPARE(runsIn(fx), (QStringList{"20240101-000000", "20250101-000008", "20250101-000009", "20250101-000010",
                                      "20250101-000011", latest, "mine"}));
}

void TestRunFolder::noFolderNoTouch()
{
    Fixture fx;
    // A file where respaldo should be stops the folder from being made: keepingFolder has no
    // value, remove returns NotKept, and a.chr keeps its bytes.
    fx.write("respaldo", "a file where the folder goes");
    fx.write("charfile/a.chr", "a");
    const QString path = fx.path() + "\\charfile\\a.chr";
    RunFolder run(fx.path(), kChange, 20);
    QVERIFY(!run.keepingFolder());
    QCOMPARE(run.remove(path, "a.chr"), RunFolder::Removal::NotKept);
    QCOMPARE(fx.read("charfile/a.chr"), QByteArray("a"));
}

void TestRunFolder::keepSetting_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("keep");
    QTest::newRow("missing") << QByteArray() << 20;
    QTest::newRow("number") << QByteArray("5") << 5;
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("blanks") << QByteArray(" 7 ") << 7;
    QTest::newRow("not a number") << QByteArray("muchos") << 20;
    QTest::newRow("negative") << QByteArray("-3") << 20;
    QTest::newRow("huge") << QByteArray("99999999999999999999") << 1000;
    QTest::newRow("large") << QByteArray("5000") << 1000;
}

void TestRunFolder::keepSetting()
{
    QFETCH(QByteArray, value);
    QFETCH(int, keep);
    QByteArray settings = "[VELMORA_INIT]\r\nCHRPath=\\charfile\\\r\n";
    if (!value.isNull())
        settings += "Respaldos=" + value + "\r\n";
    // keepSetting reads Respaldos by the same rules as settings::keptRuns: default 20, 0 kept, and
    // a cap of 1000.
    QCOMPARE(RunFolder::keepSetting(settings), keep);
}

QTEST_GUILESS_MAIN(TestRunFolder)
#include "test_runfolder.moc"
