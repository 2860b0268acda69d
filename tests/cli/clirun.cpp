/*
 * Runs the command-line program as a child process and reads its output lines as JSON.
 */
#include "clirun.h"

#include <QJsonDocument>

QList<QJsonObject> CliRun::objects() const
{
    QList<QJsonObject> found;
    // A line that is not a JSON object gives an empty object, so there is one entry per line.
    for (const QString& line : lines())
        found.append(QJsonDocument::fromJson(line.toUtf8()).object());
    return found;
}

CliRun runCli(const QStringList& arguments, const QString& workingFolder, const QString& program)
{
    return {runProgram(program, arguments, workingFolder)};
}
