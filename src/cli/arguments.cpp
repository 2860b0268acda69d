#include "arguments.h"

#include "clitexts.h"

namespace cli {

ParsedLine parseArguments(const QStringList& words)
{
    ParsedLine parsed;
    Invocation& in = parsed.invocation;
    const QString folderOption = QStringLiteral("--carpeta");
    const auto setFolder = [&](const QString& folder) {
        if (in.folder)
            parsed.error = clitexts::optionTwice(folderOption);
        in.folder = folder;
    };
    bool optionsEnded = false;
    for (qsizetype i = 0; i < words.size() && parsed.error.isEmpty(); ++i) {
        const QString& word = words[i];
        if (optionsEnded || word.size() < 2 || !word.startsWith(QLatin1Char('-'))) {
            if (in.command.isEmpty())
                in.command = word;
            else
                in.arguments.append(word);
        } else if (word == QLatin1String("--")) {
            optionsEnded = true;
        } else if (word == folderOption) {
            if (i + 1 == words.size())
                parsed.error = clitexts::optionNeedsValue(folderOption);
            else
                setFolder(words[++i]);
        } else if (word.startsWith(folderOption + QLatin1Char('='))) {
            setFolder(word.sliced(folderOption.size() + 1));
        } else if (word == QLatin1String("-v")) {
            in.verbose = true;
        } else if (word == QLatin1String("--json")) {
            in.json = true;
        } else if (word == QLatin1String("-h") || word == QLatin1String("--help")) {
            in.help = true;
        } else if (word == QLatin1String("--todas") || word == QLatin1String("--valores")) {
            in.commandOptions.append(word);
            (word == QLatin1String("--todas") ? in.all : in.values) = true;
        } else if (word == QLatin1String("--forzar") || word == QLatin1String("--prueba")) {
            in.commandOptions.append(word);
            (word == QLatin1String("--forzar") ? in.force : in.trial) = true;
        } else if (word == QLatin1String("--todos")) {
            in.commandOptions.append(word);
            in.everyFile = true;
        } else {
            parsed.error = clitexts::unknownOption(word);
        }
    }
    return parsed;
}

}  // namespace cli
