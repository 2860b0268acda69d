#include "clirun.h"

#include <QJsonDocument>
#include <QProcess>

QStringList CliRun::lines() const
{
    QStringList found = QString::fromUtf8(out).split(QLatin1Char('\n'));
    if (!found.isEmpty() && found.last().isEmpty())
        found.removeLast();
    return found;
}

QList<QJsonObject> CliRun::objects() const
{
    QList<QJsonObject> found;
    for (const QString& line : lines())
        found.append(QJsonDocument::fromJson(line.toUtf8()).object());
    return found;
}

CliRun runCli(const QStringList& arguments, const QString& workingFolder, const QString& program)
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    CliRun run;
    if (!process.waitForStarted(30000) || !process.waitForFinished(60000))
        return run;
    run.exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
