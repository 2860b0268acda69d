#pragma once
// velmora-cli run as a process, as the command-line tests run it.
#include "programrun.h"

#include <QJsonObject>
#include <QList>

struct CliRun : ProgramRun {
    // Standard output's lines, each as a JSON object.
    QList<QJsonObject> objects() const;
};

CliRun runCli(const QStringList& arguments, const QString& workingFolder = QString(),
              const QString& program = QStringLiteral(VELMORA_CLI));
