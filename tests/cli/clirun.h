#pragma once
// velmora-cli run as a process, as the command-line tests run it.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

struct CliRun {
    int exit = -1;   // -1: it did not start, did not end, or crashed
    QByteArray out;
    QByteArray err;
    // Standard output's lines, and each as a JSON object.
    QStringList lines() const;
    QList<QJsonObject> objects() const;
};

CliRun runCli(const QStringList& arguments, const QString& workingFolder = QString(),
              const QString& program = QStringLiteral(VELMORA_CLI));
