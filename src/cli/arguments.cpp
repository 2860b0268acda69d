/*
 * Turns command-line words into an Invocation. The first word that is not an option becomes the
 * command and later ones become arguments; options set fields, and command options are also
 * recorded in commandOptions in the order seen. The loop stops at the first error, which is
 * returned in parsed.error next to whatever was parsed up to then.
 */
#include "arguments.h"

#include "clitexts.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace cli {

ParsedLine parseArguments(const QStringList& words)
{
    ParsedLine parsed;
    Invocation& in = parsed.invocation;
    // The options that take a value, as "--carpeta DIR" or "--carpeta=DIR".
    const std::pair<QString, std::optional<QString>*> valued[] = {
        {QStringLiteral("--carpeta"), &in.folder},
        {QStringLiteral("--cuenta"), &in.account},
    };
    // A repeated option records an error but still takes the new value; the loop condition then
    // ends the scan.
    const auto set = [&](const QString& option, std::optional<QString>& value, const QString& given) {
        if (value)
            parsed.error = clitexts::optionTwice(option);
        value = given;
    };
    bool optionsEnded = false;
    for (qsizetype i = 0; i < words.size() && parsed.error.isEmpty(); ++i) {
        const QString& word = words[i];
        // A lone "-" and any word not starting with "-" are positional, as is every word after
        // "--".
        if (optionsEnded || word.size() < 2 || !word.startsWith(QLatin1Char('-'))) {
            if (in.command.isEmpty())
                in.command = word;
            else
                in.arguments.append(word);
        } else if (word == QLatin1String("--")) {
            optionsEnded = true;
        } else if (const auto option = std::find_if(std::begin(valued), std::end(valued),
                                                    [&](const auto& o) {
                                                        // Matches the exact name or the name followed by
                                                        // "="; "--carpetax" falls through to the
                                                        // unknown-option error.
                                                        return word == o.first || word.startsWith(o.first + u'=');
                                                    });
                   option != std::end(valued)) {
            const auto& [name, value] = *option;
            // "--cuenta=x" is longer than the name, so the value is sliced after the "=" to give
            // "x"; "--cuenta=" gives an empty value.
            if (word.size() > name.size())
                set(name, *value, word.sliced(name.size() + 1));
            else if (i + 1 == words.size())
                parsed.error = clitexts::optionNeedsValue(name);
            else
                set(name, *value, words[++i]);
        } else if (word == QLatin1String("-v")) {
            in.verbose = true;
        } else if (word == QLatin1String("--json")) {
            in.json = true;
        } else if (word == QLatin1String("-h") || word == QLatin1String("--help")) {
            in.help = true;
        } else if (word == QLatin1String("--version")) {
            in.version = true;
        } else if (word == QLatin1String("--todas") || word == QLatin1String("--valores")) {
            // The conditional picks which flag to set, because both branches are lvalues.
            in.commandOptions.append(word);
            (word == QLatin1String("--todas") ? in.all : in.values) = true;
        } else if (word == QLatin1String("--forzar") || word == QLatin1String("--prueba")) {
            in.commandOptions.append(word);
            (word == QLatin1String("--forzar") ? in.force : in.trial) = true;
        } else if (word == QLatin1String("--todos")) {
            in.commandOptions.append(word);
            in.everyFile = true;
        } else if (word == QLatin1String("--y") || word == QLatin1String("--escribir")) {
            // Three words, taken as they are: a value may begin with "-",
            // but an option is never one ("--prueba" written as a value
            // would make a trial a real run).
            const QStringList names = word == QLatin1String("--y") ? clitexts::furtherConditionWords()
                                                                   : clitexts::writtenKeyWords();
            const auto option = [](const QString& w) {
                return w.startsWith(QLatin1String("--")) || w == QLatin1String("-v") || w == QLatin1String("-h");
            };
            // Needs names.size() more words: at i = 3 with three names, words must hold at least
            // 7, giving words 4 to 6.
            if (i + names.size() >= words.size()
                || std::any_of(words.begin() + i + 1, words.begin() + i + 1 + names.size(), option)) {
                parsed.error = clitexts::optionNeedsWords(word, names);
                break;
            }
            const QStringList taken = words.mid(i + 1, names.size());
            i += names.size();
            // --y may repeat, each time adding its words to also, but is recorded only once in
            // commandOptions.
            if (!in.commandOptions.contains(word))
                in.commandOptions.append(word);
            if (word == QLatin1String("--y"))
                in.also.append(taken);
            else if (in.writeTo)
                parsed.error = clitexts::optionTwice(word);
            else
                in.writeTo = taken;
        } else if (word == QLatin1String("--top") || word.startsWith(QLatin1String("--top="))) {
            // Recorded on every occurrence; set reports a repeat.
            in.commandOptions.append(QStringLiteral("--top"));
            // "--top=5" has size 7, so the value is sliced from index 6 to give "5"; "--top="
            // gives an empty value.
            if (word.size() > 5)
                set(QStringLiteral("--top"), in.top, word.sliced(6));
            else if (i + 1 == words.size())
                parsed.error = clitexts::optionNeedsWords(word, {QStringLiteral("N")});
            else
                set(word, in.top, words[++i]);
        } else {
            // Any other word of two or more characters that starts with "-", such as "-x", is
            // refused.
            parsed.error = clitexts::unknownOption(word);
        }
    }
    return parsed;
}

}  // namespace cli
