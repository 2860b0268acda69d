// The README as a new operator reads it: the tasks first, each with its
// command, the promises below them; its two commands there as CI and a
// newcomer run them; no link that leads nowhere.
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString readme()
{
    QFile file(QStringLiteral(VELMORA_SOURCE "/README.md"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no README.md");
    return QString::fromUtf8(file.readAll());
}

// The text of the "## " section under the heading, its own "### " ones
// included, up to the next "## ".
QString sectionOf(const QString& text, const QString& heading)
{
    const qsizetype at = text.indexOf(u'\n' + heading + u'\n');
    if (at < 0)
        return {};
    const qsizetype next = text.indexOf(QStringLiteral("\n## "), at + 1);
    return text.mid(at + 1, (next < 0 ? text.size() : next) - at - 1);
}

// A heading's anchor as GitHub makes it.
QString anchorOf(const QString& heading)
{
    QString anchor = heading.toLower();
    anchor.remove(QRegularExpression(QStringLiteral("[^\\w\\- ]"), QRegularExpression::UseUnicodePropertiesOption));
    return anchor.replace(u' ', u'-');
}

}  // namespace

class TestReadme : public QObject {
    Q_OBJECT
private slots:
    void leadsWithTheOperatorsTasks_data();
    void leadsWithTheOperatorsTasks();
    void keepsItsTwoCommands_data();
    void keepsItsTwoCommands();
    void promisesBelowTheTasks();
    void linksLeadSomewhere();
};

void TestReadme::leadsWithTheOperatorsTasks_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("command");
    QTest::newRow("open the folder") << "## Open the server's folder" << "velmora --carpeta /srv/juego";
    QTest::newRow("search") << "## Search" << "velmora-cli buscar ";
    QTest::newRow("change") << "## Change or delete" << "velmora-cli cambiar ";
    QTest::newRow("undo a run") << "## Undo a run" << "velmora-cli restaurar ";
}

// Each task a short section of its own, with its command, before any
// section of reference.
void TestReadme::leadsWithTheOperatorsTasks()
{
    QFETCH(QString, heading);
    QFETCH(QString, command);
    const QString text = readme();
    const QString section = sectionOf(text, heading);
    QVERIFY2(!section.isEmpty(), qPrintable(heading));
    QVERIFY2(section.contains(QStringLiteral("```sh\n")) && section.contains(command), qPrintable(section));
    QVERIFY2(section.count(u'\n') <= 25, qPrintable(heading + " is no short section"));
    QVERIFY(text.indexOf(heading) < text.indexOf(QStringLiteral("\n## Conditions\n")));
}

void TestReadme::keepsItsTwoCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("build and open the demo") << "bash scripts/run.sh";
    QTest::newRow("build and run every test") << "bash scripts/test.sh";
}

void TestReadme::keepsItsTwoCommands()
{
    QFETCH(QString, command);
    QVERIFY(readme().contains(QStringLiteral("```sh\n") + command + QStringLiteral("\n```\n")));
    QVERIFY(QFileInfo(QStringLiteral(VELMORA_SOURCE "/") + command.section(u' ', 1)).isFile());
}

// The promises and their limits in a section of their own, after the
// tasks, with the write protocol's page named there.
void TestReadme::promisesBelowTheTasks()
{
    const QString text = readme();
    const qsizetype promises = text.indexOf(QStringLiteral("\n## On a live server's folder"));
    QVERIFY(promises > text.indexOf(QStringLiteral("\n## Undo a run\n")));
    const QString heading = text.mid(promises + 1, text.indexOf(u'\n', promises + 1) - promises - 1);
    const QString section = sectionOf(text, heading);
    QVERIFY(section.contains(QStringLiteral("(docs/write-protocol.md)")));
    QVERIFY(section.contains(QStringLiteral("### What is not promised\n")));
}

// Files named by a link are there; an anchor is a heading's.
void TestReadme::linksLeadSomewhere()
{
    const QString text = readme();
    QStringList anchors;
    static const QRegularExpression heading(QStringLiteral("^#+ (.*)$"), QRegularExpression::MultilineOption);
    for (auto m = heading.globalMatch(text); m.hasNext();)
        anchors.append(anchorOf(m.next().captured(1)));
    static const QRegularExpression link(QStringLiteral("\\]\\(([^)\\s]+)\\)"));
    int links = 0;
    for (auto m = link.globalMatch(text); m.hasNext(); ++links) {
        const QString target = m.next().captured(1);
        if (target.startsWith(u'#'))
            QVERIFY2(anchors.contains(target.mid(1)), qPrintable(target));
        else
            QVERIFY2(QFileInfo::exists(QStringLiteral(VELMORA_SOURCE "/") + target), qPrintable(target));
    }
    QVERIFY(links > 5);
}

QTEST_GUILESS_MAIN(TestReadme)
#include "test_readme.moc"
