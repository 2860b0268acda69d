#pragma once
// The commands of velmora-cli and what they share. Each takes the words of
// its line as its usage names them (checked before it runs) and gives the
// exit status.
#include "arguments.h"
#include "output.h"
#include "settings/appsettings.h"

#include "runs/runrecordtext.h"
#include "search/condition.h"
#include "search/filetest.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace cli {

enum Exit { Done = 0, NothingMatched = 1, Failed = 2, Stopped = 3 };

struct Context {
    const Invocation& invocation;
    const settings::AppSettings& settings;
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
int summarizeKey(const Context& c);  // resumen
int searchNames(const Context& c);   // buscar-nombre
int listBackups(const Context& c);   // respaldos
int changeValues(const Context& c);  // cambiar
int deleteByValue(const Context& c); // eliminar
int deleteByName(const Context& c);  // eliminar-nombre
int writeValue(const Context& c);    // escribir
int restoreRun(const Context& c);    // restaurar

// The condition typed on the line, as search::readCondition accepts it;
// nothing after a message, "!" alone included.
std::optional<search::Condition> lineCondition(const Context& c, const QString& text);
// The key of the section as velmora.ini's list spells it, after the checks
// testedKeys makes of a single key; nothing after a message.
std::optional<QString> listedKey(const Context& c, const QString& section, const QString& key);
// The conditions of --y, each held to the rules of the command's own: read
// as lineCondition reads it (refused empty where `emptyRefused`), on a
// section and key of velmora.ini's lists; nothing after a message.
std::optional<std::vector<runs::FurtherCondition>> furtherConditions(const Context& c, bool emptyRefused);
// The same, ready to test.
std::vector<search::KeyCondition> keyConditions(const std::vector<runs::FurtherCondition>& conditions);
// The keys of the section a command tests, as the window's Key list gives
// them (every key of the list with --todas); nothing after a message.
std::optional<QStringList> testedKeys(const Context& c, const QString& section, const QString& key);

}  // namespace cli
