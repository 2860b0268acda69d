/*
 * Checks the messages listing files that could not be deleted or read. Each message is a heading
 * whose verb and noun agree with the count, then the names one per line in the order given, at
 * most twenty, and a closing "y N más." line for any beyond twenty. Each row builds its count of
 * names and compares the whole text.
 */
#include "files/failuretext.h"

#include <QtTest>

class TestFailureText : public QObject {
    Q_OBJECT
private slots:
    void namedFiles_data();
    void namedFiles();
};

void TestFailureText::namedFiles_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("tail");   // after the names shown
    QTest::newRow("one not deleted") << true << 1 << "No se pudo eliminar 1 archivo:" << "";
    QTest::newRow("two not deleted") << true << 2 << "No se pudieron eliminar 2 archivos:" << "";
    QTest::newRow("twenty not deleted") << true << 20 << "No se pudieron eliminar 20 archivos:" << "";
    QTest::newRow("twenty-one not deleted") << true << 21 << "No se pudieron eliminar 21 archivos:"
                                            << QString::fromUtf8("\ny 1 más.");
    QTest::newRow("one not read") << false << 1
                                  << QString::fromUtf8("No se pudo leer 1 archivo; la búsqueda lo pasó por alto:") << "";
    QTest::newRow("hundred not read")
        << false << 100 << QString::fromUtf8("No se pudieron leer 100 archivos; la búsqueda los pasó por alto:")
        << QString::fromUtf8("\ny 80 más.");
}

// The names stand one a line under the heading, in the order given, at most twenty.
void TestFailureText::namedFiles()
{
    QFETCH(bool, deleting);
    QFETCH(int, count);
    QFETCH(QString, heading);
    QFETCH(QString, tail);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("Pj %1.chr").arg(count - i));
    const QString text = deleting ? files::notDeletedText(names) : files::notReadText(names);
    // For 100 names the expected text is the heading, the first twenty names and "y 80 más."; for
    // 20 names or fewer the tail is empty.
    QCOMPARE(text, heading + '\n' + names.mid(0, 20).join('\n') + tail);
}

QTEST_GUILESS_MAIN(TestFailureText)
#include "test_failuretext.moc"
