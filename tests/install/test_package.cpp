// The Debian package: made by CPack from this build into a temporary folder,
// its contents and dependencies listed, unpacked into a temporary root, and
// its programs run from there on a fixture folder.
#include "fixture.h"
#include "programrun.h"

#include <QDir>
#include <QtTest>

class TestPackage : public QObject {
    Q_OBJECT
private slots:
    void packageBuiltListedAndRun();
};

void TestPackage::packageBuiltListedAndRun()
{
    const QTemporaryDir out;
    const ProgramRun made = runProgram(QStringLiteral("cpack"),
                                       {QStringLiteral("--config"), QStringLiteral(VELMORA_BUILD_DIR "/CPackConfig.cmake"),
                                        QStringLiteral("-B"), out.path()});
    QVERIFY2(made.exit == 0, made.out + made.err);
    const ProgramRun arch = runProgram(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    const QString deb = out.filePath(QStringLiteral("velmora_" VELMORA_VERSION "_") + QString::fromUtf8(arch.out.trimmed())
                                     + QStringLiteral(".deb"));
    QVERIFY2(QFileInfo::exists(deb), qPrintable(QDir(out.path()).entryList().join(u' ')));

    // The two programs in /usr/bin and nothing else there; the desktop
    // entry, the icon and the compressed manual pages.
    QStringList files;
    for (const QString& line : runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb}).lines())
        if (!line.endsWith(u'/'))
            files.append(line.section(u' ', -1));
    files.sort();
    QCOMPARE(files, (QStringList{"./usr/bin/velmora", "./usr/bin/velmora-cli",
                                 "./usr/share/applications/velmora.desktop",
                                 "./usr/share/icons/hicolor/scalable/apps/velmora.svg",
                                 "./usr/share/man/man1/velmora-cli.1.gz", "./usr/share/man/man1/velmora.1.gz"}));
    const QString depends =
        QString::fromUtf8(runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Depends")}).out);
    for (const char* package : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "qt6-qpa-plugins", "libc6"})
        QVERIFY2(depends.contains(QLatin1String(package)), qPrintable(depends));

    const QTemporaryDir root;
    QCOMPARE(runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root.path()}).exit, 0);
    // A folder is opened only when the operator picks Velmora for it: the
    // entry takes one (%f) and claims no type of file.
    QFile entry(root.filePath("usr/share/applications/velmora.desktop"));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QByteArray desktop = entry.readAll();
    QVERIFY2(desktop.contains("\nExec=velmora %f\n") && !desktop.contains("MimeType="), desktop.constData());
    const ProgramRun page = runProgram(QStringLiteral("gzip"), {QStringLiteral("-dc"), root.filePath("usr/share/man/man1/velmora.1.gz")});
    QVERIFY(page.out.startsWith(".TH VELMORA 1"));

    Fixture fx;
    fx.standard({{"Aldara.chr", "[INIT]\r\nNivel=1\r\n"}, {"Brakus.chr", "[INIT]\r\nNivel=2\r\n"}});
    const QTemporaryDir elsewhere;
    const ProgramRun listed = runProgram(root.filePath("usr/bin/velmora-cli"),
                                         {QStringLiteral("listar"), QStringLiteral("--carpeta"), fx.path()}, elsewhere.path());
    QCOMPARE(listed.exit, 0);
    QCOMPARE(listed.lines(), (QStringList{"Aldara.chr", "Brakus.chr"}));
    QVERIFY(windowStartsOn(root.filePath("usr/bin/velmora"), {QStringLiteral("--carpeta"), fx.path()}, elsewhere.path(),
                           fx.file("charfile")));
}

QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
