/*
 * Checks the readers that split settings text into items and pick out list blocks. ItemReader
 * gives one item per call to next until the text runs out. readSectionList finds the block opened
 * by a [CHRProto1] item and closed by [END]. readKeyList finds, after a [CHRProto2] item, the
 * group headed by the section's bracketed name. Each block reader returns a ListBlock whose ok
 * flag and items are checked separately, since items can be kept even when ok is false.
 */
#include "settings/listblocks.h"

#include "fixture.h"

#include <QtTest>

using Items = QList<QByteArray>;

class TestListBlocks : public QObject {
    Q_OBJECT
private slots:
    void items_data();
    void items();
    void sectionList_data();
    void sectionList();
    void keyList_data();
    void keyList();
};

void TestListBlocks::items_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Items>("expected");
    // Items end at a comma or a line end; a line end right after an item adds nothing, so
    // "a\r\nb\r\n" gives two items, not three.
    QTest::newRow("one per line") << QByteArray("a\r\nb\r\n") << Items{"a", "b"};
    QTest::newRow("commas") << QByteArray("a,b,c\r\n") << Items{"a", "b", "c"};
    // A comma just before a line end leaves an empty item, and so does a line with nothing on it.
    QTest::newRow("trailing comma") << QByteArray("a,\r\nb\r\n") << Items{"a", "", "b"};
    QTest::newRow("empty line") << QByteArray("a\r\n\r\nb\r\n") << Items{"a", "", "b"};
    // Double quotes keep commas inside one item and are then removed, wherever they sit in the
    // item.
    QTest::newRow("quotes protect commas") << QByteArray("\"a,b\",c\r\n") << Items{"a,b", "c"};
    QTest::newRow("quotes dropped") << QByteArray("x\"y\"z\r\n") << Items{"xyz"};
    // Unquoted blanks and tabs around an item are trimmed and inner ones are kept; quoted blanks
    // survive.
    QTest::newRow("blanks around") << QByteArray("  a b \t,\t c \r\n") << Items{"a b", "c"};
    QTest::newRow("quoted blanks kept") << QByteArray("\" a \"\r\n") << Items{" a "};
    // CRLF, LF and a lone CR each end a line, and the last item needs no line end.
    QTest::newRow("lf and cr ends") << QByteArray("a\nb\rc") << Items{"a", "b", "c"};
    QTest::newRow("no final line end") << QByteArray("a\r\nb") << Items{"a", "b"};
    // An unclosed quote stops protecting at the line end, so the comma it covered stays in the
    // item and c starts a new one.
    QTest::newRow("unclosed quote ends at line end") << QByteArray("\"a,b\r\nc\r\n") << Items{"a,b", "c"};
    QTest::newRow("empty text") << QByteArray() << Items{};
    // A NUL byte is an ordinary byte inside an item, hence the explicit lengths 5 and 3.
    QTest::newRow("nul byte") << QByteArray("a\0b\r\n", 5) << Items{QByteArray("a\0b", 3)};
    // 4 << 20 is 4194304 blanks before b; they are trimmed like any leading blanks, so the item is
    // just b.
    QTest::newRow("item of megabytes") << "a\r\n" + QByteArray(4 << 20, ' ') + 'b' << Items{"a", "b"};
}

void TestListBlocks::items()
{
    QFETCH(QByteArray, text);
    QFETCH(Items, expected);
    settings::ItemReader reader(text);
    Items got;
    QByteArray item;
    while (reader.next(item))
        got.append(item);
    QCOMPARE(got, expected);
    QVERIFY(!reader.next(item));   // reading at the end keeps failing
}

void TestListBlocks::sectionList_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<Items>("expected");
    // Only items between [CHRProto1] and [END] are listed; lines before and after, such as a=1 and
    // B, are ignored.
    QTest::newRow("plain") << crlf({"[X]", "a=1", "[CHRProto1]", "INIT", "STATS", "[END]", "B"}) << true << Items{"INIT", "STATS"};
    // Blank items and repeats stay in the list as read, in order.
    QTest::newRow("blank, comma, repeat") << crlf({"[CHRProto1]", "A", "", "B,C", "A", "[END]"}) << true
                                          << Items{"A", "", "B", "C", "A"};
    // Markers are matched as items, not lines: a comma piece equal to [CHRProto1] opens the block,
    // and y after [END] is left out.
    QTest::newRow("marker as comma piece") << crlf({"x,[CHRProto1]", "A", "[END],y"}) << true << Items{"A"};
    // Text before the marker in the same item makes a different item, so no block is found.
    QTest::newRow("text before marker") << crlf({"x [CHRProto1]", "A", "[END]"}) << false << Items{};
    QTest::newRow("marker case matters") << crlf({"[chrproto1]", "A", "[END]"}) << false << Items{};
    // Without [END] the block is not ok but keeps the items it read; an empty block is not ok
    // either.
    QTest::newRow("no end") << crlf({"[CHRProto1]", "A"}) << false << Items{"A"};
    QTest::newRow("empty list") << crlf({"[CHRProto1]", "[END]"}) << false << Items{};
    QTest::newRow("no block") << crlf({"[VELMORA_INIT]", "CHRExt=chr"}) << false << Items{};
}

void TestListBlocks::sectionList()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(Items, expected);
    const settings::ListBlock block = settings::readSectionList(text);
    QCOMPARE(block.ok, ok);
    QCOMPARE(block.items, expected);
}

void TestListBlocks::keyList_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<Items>("expected");
    const QByteArray ini = crlf({"[STATS]", "[CHRProto2]", "[INIT]", "[TODO]", "Genero", "[END]", "[STATS]", "ELV",
                                 "", "GLD", "[END]", "[STATS]", "Other", "[END]", "[EMPTY]", "[END]"});
    // The first [STATS] group after the marker wins, its blank item included.
    QTest::newRow("group after marker") << ini << QByteArray("STATS") << true << Items{"ELV", "", "GLD"};
    QTest::newRow("first group") << ini << QByteArray("INIT") << true << Items{"[TODO]", "Genero"};
    // A group with no keys is not ok, like a missing one.
    QTest::newRow("empty group") << ini << QByteArray("EMPTY") << false << Items{};
    QTest::newRow("missing group") << ini << QByteArray("REP") << false << Items{};
    QTest::newRow("case matters") << ini << QByteArray("stats") << false << Items{};
    QTest::newRow("no marker") << crlf({"[STATS]", "ELV", "[END]"}) << QByteArray("STATS") << false << Items{};
    QTest::newRow("no end keeps keys") << crlf({"[CHRProto2]", "[REP]", "Nobles", "Plebe"}) << QByteArray("REP") << false
                                       << Items{"Nobles", "Plebe"};
    // Searching for the marker's own name matches the marker item, so the keys after it form the
    // group.
    QTest::newRow("header is the marker") << crlf({"[CHRProto2]", "K", "[END]"}) << QByteArray("CHRProto2") << true
                                          << Items{"K"};
}

void TestListBlocks::keyList()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, section);
    QFETCH(bool, ok);
    QFETCH(Items, expected);
    const settings::ListBlock block = settings::readKeyList(text, section);
    QCOMPARE(block.ok, ok);
    QCOMPARE(block.items, expected);
}

QTEST_GUILESS_MAIN(TestListBlocks)
#include "test_listblocks.moc"
