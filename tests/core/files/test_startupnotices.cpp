/*
 * Checks that files::startUpNotice builds each start-up notice as the heading for its kind, then
 * each given name on a line of its own. The data rows pair every notice kind with its exact
 * heading text. The test body then checks the result with two names and with one name.
 */
#include "files/startupnotices.h"

#include <QTest>

class TestStartUpNotices : public QObject {
    Q_OBJECT
private slots:
    void headingThenOneNameALine_data();
    void headingThenOneNameALine();
};

void TestStartUpNotices::headingThenOneNameALine_data()
{
    // The kind is kept as an int in the table and turned back into the enum in the test body.
    QTest::addColumn<int>("notice");
    QTest::addColumn<QString>("heading");
    using N = files::StartUpNotice;
    // Each expected heading must match the notice's text exactly, so a change of wording has to be
    // made here too.
    QTest::newRow("runs cut off") << int(N::RunsInterrupted)
                                  << QString::fromUtf8("Velmora se cerró en medio de estas corridas; su carpeta de "
                                                       "respaldo quedó marcada como interrumpida y guarda los archivos "
                                                       "que llegó a cambiar o eliminar:");
    QTest::newRow("writes undone") << int(N::WritesRestored)
                                   << QString::fromUtf8("Velmora se cerró mientras escribía estos archivos; quedaron "
                                                        "como estaban antes:");
    QTest::newRow("bytes set aside") << int(N::WritesLeftAside)
                                     << QString::fromUtf8("Velmora se cerró mientras cambiaba o eliminaba unos "
                                                          "archivos: lo que no pudo volver a su lugar (lo que tenían "
                                                          "antes, o un guardado más viejo) quedó aparte, sin borrarse, "
                                                          "en:");
    QTest::newRow("records not acted on") << int(N::WriteRecordsIgnored)
                                          << QString::fromUtf8("Se dejaron sin tocar estos registros de escrituras "
                                                               "interrumpidas: no son de esta cuenta, otros pueden "
                                                               "cambiarlos o nombran un archivo fuera de las carpetas "
                                                               "de Velmora:");
}

void TestStartUpNotices::headingThenOneNameALine()
{
    QFETCH(int, notice);
    QFETCH(QString, heading);
    const auto kind = files::StartUpNotice(notice);
    // Two names give heading, "\n", the first name, "\n", the second name, with no newline after
    // the last.
    QCOMPARE(files::startUpNotice(kind, {"/srv/juego/charfile/a.chr", "/srv/juego/velmora.ini"}),
             heading + "\n/srv/juego/charfile/a.chr\n/srv/juego/velmora.ini");
    // A single relative name comes out unchanged, after one "\n".
    QCOMPARE(files::startUpNotice(kind, {"b.chr"}), heading + "\nb.chr");
}

QTEST_GUILESS_MAIN(TestStartUpNotices)
#include "test_startupnotices.moc"
