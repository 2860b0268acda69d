#pragma once
// The commands of velmora-cli and what they share. Each takes the words of
// its line as its usage names them (checked before it runs) and gives the
// exit status.
#include "arguments.h"
#include "output.h"
#include "settings/appsettings.h"

#include <QString>

namespace cli {

enum Exit { Done = 0, NothingMatched = 1, Failed = 2 };

struct Context {
    const Invocation& invocation;
    const AppSettings& settings;
    Output& out;

    const QString& argument(int i) const { return invocation.arguments.at(i); }
    // Bad input: says what is wrong.
    int fail(const QString& message) const;
};

// Why the file `name` of the character folder could not be read, right
// after the read failed.
QString readFailure(const QString& name);

int listFiles(const Context& c);     // listar
int showReport(const Context& c);    // ver
int readValue(const Context& c);     // leer
int searchContent(const Context& c); // buscar
int searchNames(const Context& c);   // buscar-nombre
int listBackups(const Context& c);   // respaldos
int writeValue(const Context& c);    // escribir
int restoreRun(const Context& c);    // restaurar

}  // namespace cli
