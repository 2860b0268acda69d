#pragma once
// The folder the window works in, as if the program stood there: the one
// named on the command line (`--carpeta DIR`, `--carpeta=DIR` or a lone
// DIR), else the program's own folder.
#include <QString>
#include <QStringList>

struct StartFolder {
    QString folder;   // absolute, clean; empty when `error` says why
    QString error;    // for the operator, in a message box
    bool named = false;   // on the command line: not the program's folder
};

// `arguments` without the program name.
StartFolder chooseStartFolder(const QStringList& arguments, const QString& programFolder);
