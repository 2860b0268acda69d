// velmora-cli: the character folder's listing, reports and searches from a
// terminal, for servers without a desktop and for scheduled jobs.
#include "arguments.h"
#include "clitexts.h"
#include "commands.h"
#include "output.h"
#include "setup.h"
#include "platform/terminal.h"

#include <QCoreApplication>

#include <vector>

namespace {

using namespace cli;

struct Command {
    QString name;
    QStringList arguments;   // as its usage names them
    QStringList options;     // its own, beside those of every command
    bool readsCharacters;    // needs the character folder
    int (*run)(const Context&);
    bool changesFiles = false;   // writes or deletes: on one key only
};

const std::vector<Command>& commands()
{
    const QString file = QStringLiteral("ARCHIVO");
    const QString section = QStringLiteral("SECCION");
    const QString key = QStringLiteral("CLAVE");
    static const std::vector<Command> list = {
        {QStringLiteral("listar"), {}, {}, true, listFiles},
        {QStringLiteral("ver"), {file}, {}, true, showReport},
        {QStringLiteral("leer"), {file, section, key}, {}, true, readValue},
        {QStringLiteral("buscar"), {section, key, QStringLiteral("CONDICION")},
         {QStringLiteral("--todas"), QStringLiteral("--valores"), QStringLiteral("--y")}, true, searchContent},
        {QStringLiteral("resumen"), {section, key}, {QStringLiteral("--top"), QStringLiteral("--y")}, true, summarizeKey},
        {QStringLiteral("buscar-nombre"), {QStringLiteral("TEXTO")}, {}, true, searchNames},
        {QStringLiteral("respaldos"), {}, {}, false, listBackups},
        {QStringLiteral("cambiar"), {section, key, QStringLiteral("CONDICION"), QStringLiteral("VALOR")},
         {QStringLiteral("--prueba"), QStringLiteral("--todas"), QStringLiteral("--y"), QStringLiteral("--escribir")},
         true, changeValues, true},
        {QStringLiteral("eliminar"), {section, key, QStringLiteral("CONDICION")},
         {QStringLiteral("--prueba"), QStringLiteral("--todas"), QStringLiteral("--todos"), QStringLiteral("--y")}, true,
         deleteByValue, true},
        {QStringLiteral("eliminar-nombre"), {QStringLiteral("TEXTO")},
         {QStringLiteral("--prueba"), QStringLiteral("--todos")}, true, deleteByName, true},
        {QStringLiteral("escribir"), {file, section, key, QStringLiteral("VALOR")}, {}, true, writeValue},
        {QStringLiteral("restaurar"), {QStringLiteral("CORRIDA")},
         {QStringLiteral("--forzar"), QStringLiteral("--prueba")}, true, restoreRun},
    };
    return list;
}

const Command* commandNamed(const QString& name)
{
    for (const Command& command : commands())
        if (command.name == name)
            return &command;
    return nullptr;
}

// What is wrong with the line for this command; empty when nothing.
QString lineError(const Command& command, const Invocation& in)
{
    for (const QString& option : in.commandOptions)
        if (!command.options.contains(option))
            return clitexts::optionNotOfCommand(option, command.name);
    if (in.all && command.changesFiles)
        return clitexts::oneKeyToChange(command.name);
    QStringList names = command.arguments;
    if (in.all)   // every key of the section's list stands for CLAVE
        names.removeAll(QStringLiteral("CLAVE"));
    if (in.writeTo)   // the value comes with the key it is written to
        names.removeAll(QStringLiteral("VALOR"));
    if (in.arguments.size() < names.size())
        return clitexts::missingArgument(names[in.arguments.size()], command.name);
    if (in.arguments.size() > names.size())
        return clitexts::extraArgument(in.arguments[names.size()], command.name);
    return {};
}

int run(const QStringList& words)
{
    const ParsedLine parsed = parseArguments(words);
    const Invocation& in = parsed.invocation;
    Output out(in.json);
    if (!parsed.error.isEmpty()) {
        out.message(parsed.error);
        return Failed;
    }
    if (in.version) {
        out.text(clitexts::versionLine(QStringLiteral(VELMORA_VERSION)));
        return out.finish() ? Done : Failed;
    }
    if (in.command.isEmpty()) {
        if (!in.help) {
            out.message(clitexts::noCommand());
            return Failed;
        }
        out.text(clitexts::programHelp());
        return out.finish() ? Done : Failed;
    }
    const Command* command = commandNamed(in.command);
    if (!command) {
        QStringList names;
        for (const Command& known : commands())
            names.append(known.name);
        out.message(clitexts::unknownCommand(in.command, names));
        return Failed;
    }
    if (in.help) {
        out.text(clitexts::commandHelp(command->name));
        return out.finish() ? Done : Failed;
    }
    if (const QString error = lineError(*command, in); !error.isEmpty()) {
        out.message(error);
        return Failed;
    }
    std::optional<settings::AppSettings> settings = chosenSettings(in, out);
    if (!settings || (command->readsCharacters && !characterFolderExists(*settings, out)))
        return Failed;
    if (command->readsCharacters && !(settings = repairedAtStart(*settings, out)))
        return Failed;
    const int status = command->run(Context{in, *settings, out});
    if (!out.finish())
        return Failed;
    // Its reader went away before the end: stopped, as by Ctrl-C.
    return out.readerGone() ? Stopped : status;
}

}  // namespace

int main(int argc, char* argv[])
{
    // A reader of the results that goes away (`| head -1`) stops a run as
    // Ctrl-C does, instead of ending the program in the middle of a file.
    platform::terminal::surviveClosedPipes();
    QCoreApplication app(argc, argv);
    return run(app.arguments().mid(1));
}
