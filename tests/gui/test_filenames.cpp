// A character file whose name holds Windows-1252 bytes, as copied from a
// Windows server: listed in its Windows-1252 reading and worked on by its
// own bytes, like any other file.
#include "frmMain.h"
#include "reportview.h"
#include "namelists.h"

#include "window.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString kShown = QString::fromUtf8("Niño.chr");
// The same name as its raw bytes, which are not valid UTF-8.
const QByteArray kOwnBytes = "Ni\xF1o.chr";

QByteArray character(const QByteArray& elv)
{
    return crlf({"[INIT]", "Genero=Mujer", "[STATS]", "ELV=" + elv, "GLD=0", "EXP=0"});
}

#ifdef Q_OS_UNIX
// The name's bytes as they are, which no QString path would give.
bool writeRaw(const QString& folder, const QByteArray& name, const QByteArray& content)
{
    // Only the folder goes through encodeName; the name's bytes are appended unchanged.
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool ok = fd >= 0 && ::write(fd, content.constData(), size_t(content.size())) == content.size();
    // Fails on a failed open, a short write or a failed close; close still runs after a failed
    // write.
    return fd >= 0 && ::close(fd) == 0 && ok;
}

QList<QByteArray> rawNames(const QString& folder)
{
    QList<QByteArray> names;
    // On Unix, native() is the name's bytes with no conversion.
    for (const auto& entry : std::filesystem::directory_iterator(QFile::encodeName(folder).toStdString()))
        names.append(QByteArray::fromStdString(entry.path().filename().native()));
    // Byte order: N (0x4E) sorts before a (0x61) and r, so kOwnBytes comes first in the later
    // comparisons.
    std::sort(names.begin(), names.end());
    return names;
}

QByteArray readRaw(const QString& folder, const QByteArray& name)
{
    QByteArray content;
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_RDONLY);
    char buffer[4096];
    // Reads until end of file or an error; a file that cannot be opened gives empty content.
    for (ssize_t got; fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        content.append(buffer, got);
    if (fd >= 0)
        ::close(fd);
    return content;
}
#endif

}  // namespace

class TestFileNames : public QObject {
    Q_OBJECT
private slots:
    void windows1252NameThroughEveryCommand();
};

void TestFileNames::windows1252NameThroughEveryCommand()
{
#ifdef Q_OS_UNIX
    Fixture fx;
    fx.standard({{"a.chr", character("50")}});
    const QString folder = fx.file("charfile");
    if (!writeRaw(folder, kOwnBytes, character("1")))
        QSKIP("this file system takes no such names");
    // If the listing already shows the Windows-1252 reading, the file system converted the name,
    // and the test would prove nothing.
    if (QDir(folder).entryList(QDir::Files).contains(kShown))
        QSKIP("this file system changes such names itself");
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    QCOMPARE(rows(controls(w).lvwFiles), (QStringList{"a.chr", kShown}));

    reportPane(w).Reporter(kShown);
    QCOMPARE(messages.messages, QStringList());
    QVERIFY(reportRow(controls(w).FileReport, "ELV").isValid());

    controls(w).Section->setCurrentIndex(controls(w).Section->findText("STATS"));
    searchPane(w).Section_Click();
    controls(w).Key->setCurrentIndex(controls(w).Key->findText("ELV"));
    // Matches the file with ELV 1 but not a.chr with ELV 50.
    controls(w).searchText->setText("<5");
    controls(w).btnSearch->click();
    QVERIFY(commandEnds(w));
    QCOMPARE(entries(controls(w).ResFiles), QStringList{kShown});

    controls(w).replaceText->setText("7");
    controls(w).cmbBusOpts->setCurrentIndex(0);
    searchPane(w).cmbBusOpts_Click();
    controls(w).btnSerRep->click();
    QVERIFY(commandEnds(w));
    QCOMPARE(messages.messages, QStringList());
    // The file is found by its own bytes and rewritten with ELV 7.
    QCOMPARE(readRaw(folder, kOwnBytes), character("7"));
    QCOMPARE(rawNames(folder), (QList<QByteArray>{kOwnBytes, "a.chr"}));   // no twin under a UTF-8 name
    // Kept in the run folder under its own bytes, to be copied back as it was.
    const QString run = fx.file("respaldo/") + QDir(fx.file("respaldo")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
    QCOMPARE(rawNames(run), (QList<QByteArray>{kOwnBytes, "run.txt"}));
    // The run folder keeps the content from before the replacement.
    QCOMPARE(readRaw(run, kOwnBytes), character("1"));

    controls(w).searchText->setText("=7");
    controls(w).cmbBusOpts->setCurrentIndex(1);
    searchPane(w).cmbBusOpts_Click();
    controls(w).btnSerRep->click();
    QVERIFY(commandEnds(w));
    QCOMPARE(messages.messages, QStringList());
    // After the run with the second option, only a.chr is left: the file with the odd name is
    // deleted by its own bytes.
    QCOMPARE(rawNames(folder), QList<QByteArray>{"a.chr"});
#else
    QSKIP("names are UTF-16 here: every name is valid");
#endif
}

QTEST_MAIN(TestFileNames)
#include "test_filenames.moc"
