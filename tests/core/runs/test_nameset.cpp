// The set a run keeps of the names it has a line for: every name it was
// given is found, no other is, whatever its bytes and length.
#include "runs/nameset.h"

#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each name set is checked against a QSet<QByteArray> fed the same names, so insert's result, size
// and lookups must agree with it.
class TestNameSet : public QObject {
    Q_OBJECT
private slots:
    void findsWhatWasGiven_data();
    void findsWhatWasGiven();
    void agreesWithAPlainSetOverManyNames();
};

void TestNameSet::findsWhatWasGiven_data()
{
    QTest::addColumn<QByteArrayList>("given");
    QTest::addColumn<QByteArrayList>("absent");
    QTest::newRow("nothing given") << QByteArrayList{} << QByteArrayList{"a.chr", ""};
    QTest::newRow("the empty name") << QByteArrayList{""} << QByteArrayList{"\0"_ba, "a"};
    // Names held in their slot, at the edge, and in the arena.
    QTest::newRow("lengths about the slot's")
        << QByteArrayList{"0123456789abcde", "0123456789abcdef", "0123456789abcdefg", QByteArray(300, 'x')}
        << QByteArrayList{"0123456789abcd", "0123456789abcdeF", "0123456789abcdefgh", QByteArray(299, 'x'),
                          QByteArray(301, 'x')};
    QTest::newRow("bytes of any kind")
        << QByteArrayList{"Jos\xe9.chr", "a\tb\r\n.chr", "nul\0inside.chr"_ba, "\xff\xfe"}
        << QByteArrayList{"Jose.chr", "a\tb\n.chr", "nul", "nul\0inside.chr\0"_ba, "\xff"};
    // The second insert must return false and leave size at 1, and the absent name differs only in
    // case, so lookups must not fold case.
    QTest::newRow("the same name twice") << QByteArrayList{"Aldara.chr", "Aldara.chr"} << QByteArrayList{"aldara.chr"};
}

void TestNameSet::findsWhatWasGiven()
{
    QFETCH(QByteArrayList, given);
    QFETCH(QByteArrayList, absent);
    runs::NameSet set;
    QSet<QByteArray> model;
    for (const QByteArray& name : given) {
        // The expected result of insert comes from the model before the name is added to it: true
        // only the first time a name is seen.
        const bool added = !model.contains(name);
        model.insert(name);
        QCOMPARE(set.insert(name), added);
    }
    QCOMPARE(set.size(), model.size());
    QCOMPARE(set.isEmpty(), model.isEmpty());
    // Failures print the name in hex because names here may hold unprintable bytes or nul.
    for (const QByteArray& name : given)
        QVERIFY2(set.contains(name), name.toHex().constData());
    for (const QByteArray& name : absent)
        QVERIFY2(!set.contains(name), name.toHex().constData());
}

// Through many growths, with names that differ in a byte or in length.
void TestNameSet::agreesWithAPlainSetOverManyNames()
{
    // A fixed seed makes every run try the same names.
    QRandomGenerator random(20261214);
    runs::NameSet set;
    QSet<QByteArray> model;
    QByteArrayList tried;
    for (int i = 0; i < 50000; ++i) {
        // i % 20000 over 50000 turns makes 0 to 9999 come up three times and the rest twice; the
        // random width of 6 to 25 digits decides whether a repeat gives the same name, e.g. 7 at
        // width 9 gives "000000007.chr".
        QByteArray name = QByteArray::number(i % 20000).rightJustified(6 + int(random.bounded(20)), '0') + ".chr";
        // Overwriting one byte with any of 256 values can give nul or a byte that makes two names
        // equal, so duplicates also come from here.
        name[int(random.bounded(int(name.size())))] = char(random.bounded(256));
        tried.append(name);
        const bool added = !model.contains(name);
        model.insert(name);
        QCOMPARE(set.insert(name), added);
    }
    QCOMPARE(set.size(), model.size());
    for (const QByteArray& name : std::as_const(tried)) {
        QVERIFY(set.contains(name));
        QByteArray other = name;
        // Flipping bit 0x20 of the first byte may give a name that was itself inserted, so the
        // answer is taken from the model, not assumed false.
        other[0] = char(other[0] ^ 0x20);
        QCOMPARE(set.contains(other), model.contains(other));
        QCOMPARE(set.contains(name + 'x'), model.contains(name + 'x'));
        QCOMPARE(set.contains(name.chopped(1)), model.contains(name.chopped(1)));
    }
}

QTEST_APPLESS_MAIN(TestNameSet)
#include "test_nameset.moc"
