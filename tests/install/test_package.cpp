// The Debian package: made by CPack from this build into a temporary folder,
// its contents and dependencies listed, unpacked into a temporary root, and
// its programs run from there on a fixture folder.
#include "fixture.h"
#include "programrun.h"

#include <QDir>
#include <QStandardPaths>
#include <QtTest>

class TestPackage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void packageBuiltListedAndRun();
    void debianFindsNoFault();

private:
    QTemporaryDir m_out;
    QString m_deb;
};

void TestPackage::initTestCase()
{
    const ProgramRun made = runProgram(QStringLiteral("cpack"),
                                       {QStringLiteral("--config"), QStringLiteral(VELMORA_BUILD_DIR "/CPackConfig.cmake"),
                                        QStringLiteral("-B"), m_out.path()});
    QVERIFY2(made.exit == 0, made.out + made.err);
    const ProgramRun arch = runProgram(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    m_deb = m_out.filePath(QStringLiteral("velmora_" VELMORA_VERSION "_") + QString::fromUtf8(arch.out.trimmed())
                           + QStringLiteral(".deb"));
    QVERIFY2(QFileInfo::exists(m_deb), qPrintable(QDir(m_out.path()).entryList().join(u' ')));
}

void TestPackage::packageBuiltListedAndRun()
{
    const QString& deb = m_deb;
    // The two programs in /usr/bin and nothing else there; the desktop
    // entry, the icon, the compressed manual pages, the copyright and the
    // changelog.
    QStringList files;
    for (const QString& line : runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb}).lines())
        if (!line.endsWith(u'/'))
            files.append(line.section(u' ', -1));
    files.sort();
    QCOMPARE(files, (QStringList{"./usr/bin/velmora", "./usr/bin/velmora-cli",
                                 "./usr/share/applications/velmora.desktop", "./usr/share/doc/velmora/changelog.gz",
                                 "./usr/share/doc/velmora/copyright",
                                 "./usr/share/icons/hicolor/scalable/apps/velmora.svg",
                                 "./usr/share/man/man1/velmora-cli.1.gz", "./usr/share/man/man1/velmora.1.gz"}));
    const auto field = [&](const char* name) {
        return QString::fromUtf8(runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QLatin1String(name)}).out);
    };
    const QString depends = field("Depends");
    for (const char* package : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "qt6-qpa-plugins", "libc6"})
        QVERIFY2(depends.contains(QLatin1String(package)), qPrintable(depends));
    // The fonts the window is laid out for.
    QCOMPARE(field("Recommends").trimmed(), QStringLiteral("fonts-wine"));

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
    // velmora-cli's page is the one written from its help (test_manualpage).
    QFile written(QStringLiteral(VELMORA_BUILD_DIR "/packaging/velmora-cli.1"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(runProgram(QStringLiteral("gzip"), {QStringLiteral("-dc"), root.filePath("usr/share/man/man1/velmora-cli.1.gz")}).out,
             written.readAll());
    // The changelog's first entry is this version.
    QVERIFY(runProgram(QStringLiteral("gzip"), {QStringLiteral("-dc"), root.filePath("usr/share/doc/velmora/changelog.gz")})
                .out.startsWith("velmora (" VELMORA_VERSION ") "));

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

// Debian's own checks of a package: no error, no warning.
void TestPackage::debianFindsNoFault()
{
    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
        QSKIP("lintian is not installed (apt-get install lintian): the package is not checked");
    const ProgramRun checked = runProgram(QStringLiteral("lintian"), {QStringLiteral("--no-cfg"), m_deb});
    QStringList faults;
    for (const QString& line : checked.lines())
        if (line.startsWith(QLatin1String("E: ")) || line.startsWith(QLatin1String("W: ")))
            faults.append(line);
    QVERIFY2(checked.exit == 0 && faults.isEmpty(), qPrintable(faults.join(u'\n') + u'\n' + QString::fromUtf8(checked.err)));
}

QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
