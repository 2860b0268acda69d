// velmora-cli's manual page, written at build time from the very texts its
// --help shows (clitexts), so that the page and the help never differ: the
// program's help, then each command's without the options every command
// takes, each as a block roff shows line for line.
// Usage: velmora_cli_manual PAGE VERSION
#include "clitexts.h"

#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

// The text in roff, in ASCII: its lines kept, nothing in it read as a
// request or an escape, and a hyphen a hyphen (options are copied from it).
QString roff(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    QString out;
    for (const QString& line : lines) {
        QString escaped;
        for (const char32_t c : line.toUcs4()) {
            if (c == U'\\')
                escaped += QStringLiteral("\\e");
            else if (c == U'-')
                escaped += QStringLiteral("\\-");
            else if (c < 0x80)
                escaped += QChar(c);
            else
                escaped += QStringLiteral("\\[u") + QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper()
                    + QLatin1Char(']');
        }
        if (escaped.startsWith(QLatin1Char('.')) || escaped.startsWith(QLatin1Char('\'')))
            escaped.prepend(QStringLiteral("\\&"));
        out += escaped + QLatin1Char('\n');
    }
    return out;
}

QString block(const QString& text)
{
    return QStringLiteral(".nf\n") + roff(text) + QStringLiteral(".fi\n");
}

QString page(const QString& version)
{
    QString text = QStringLiteral(".TH VELMORA\\-CLI 1 \"\" \"Velmora ") + roff(version).trimmed()
        + QStringLiteral("\" \"Comandos de usuario\"\n"
                         ".SH NOMBRE\n"
                         "velmora\\-cli \\- ")
        + roff(clitexts::programSummary())
        + QStringLiteral(".SH DESCRIPCI\\[u00D3]N\n") + block(clitexts::programHelp())
        + QStringLiteral(".SH COMANDOS\n");
    for (const QString& command : clitexts::commandNames())
        text += QStringLiteral(".SS ") + roff(command) + block(clitexts::commandHelpText(command));
    return text + QStringLiteral(".SH \"V\\[u00C9]ASE TAMBI\\[u00C9]N\"\n"
                                 ".BR velmora (1)\n");
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fputs("usage: velmora_cli_manual PAGE VERSION\n", stderr);
        return 2;
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    const QByteArray bytes = page(QString::fromLocal8Bit(argv[2])).toLatin1();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush()) {
        std::fprintf(stderr, "velmora_cli_manual: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
