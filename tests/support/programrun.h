#pragma once
// The tests' programs run as processes: the window, velmora-cli, scripts.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct ProgramRun {
    int exit = -1;   // -1: did not start, did not end in time, or crashed
    QByteArray out;
    QByteArray err;
    // Standard output's lines, without the last line end.
    QStringList lines() const;
};

ProgramRun runProgram(const QString& program, const QStringList& arguments, const QString& workingFolder = QString());

// Starts the window program with `arguments` in `workingFolder` and tells
// whether its start-up took its settings from the folder meant: a temporary
// file a cut-off write left in `characterFolder`, the one that folder's
// velmora.ini names, goes at start-up. The program is ended afterwards (its
// instance locks go in a temporary folder of its own).
bool windowStartsOn(const QString& program, const QStringList& arguments, const QString& workingFolder,
                    const QString& characterFolder);
