#pragma once
// velmora-cli's command line: the command, its arguments, and the options,
// which may stand anywhere after the program's name. After "--" every word
// is an argument, so that a condition or a name may begin with "-".
#include <QString>
#include <QStringList>

#include <optional>

namespace cli {

struct Invocation {
    QString command;                 // the first word that is no option
    QStringList arguments;           // the words after it that are no option
    std::optional<QString> folder;   // --carpeta
    std::optional<QString> account;  // --cuenta
    bool verbose = false;            // -v
    bool json = false;
    bool help = false;
    bool version = false;            // --version: only the version is told
    // The options of single commands, as given, for the command to accept or refuse.
    QStringList commandOptions;
    bool all = false;                // --todas
    bool values = false;             // --valores
    bool force = false;              // --forzar
    bool trial = false;              // --prueba: tells what would change, touches nothing
    bool everyFile = false;          // --todos: a deletion may remove every file listed
    // --y SECCION CLAVE CONDICION, each its three words, in the order given.
    QList<QStringList> also;
    std::optional<QStringList> writeTo;   // --escribir SECCION CLAVE VALOR
    std::optional<QString> top;           // --top N, as given
};

struct ParsedLine {
    Invocation invocation;
    QString error;   // what is wrong with the line; empty when nothing
};

// `words` without the program's name.
ParsedLine parseArguments(const QStringList& words);

}  // namespace cli
