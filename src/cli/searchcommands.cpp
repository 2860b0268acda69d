// The searches: buscar on the files' values, buscar-nombre on their names.
#include "commands.h"

#include "clitexts.h"
#include "files/failuretext.h"
#include "files/namerules.h"
#include "platform/listing.h"
#include "search/condition.h"
#include "search/foldersearch.h"

#include <optional>

namespace cli {
namespace {

const QString kAllKeys = QStringLiteral("[TODO]");

}  // namespace

std::optional<search::Condition> lineCondition(const Context& c, const QString& text)
{
    search::TypedCondition read = search::readCondition(text);
    switch (read.reading) {
    case search::TypedCondition::Accepted:
        return std::move(read.condition);
    case search::TypedCondition::LoneBang:
        c.fail(clitexts::bareNotEqual());
        break;
    case search::TypedCondition::NoNumber:
        // The message repeats the typed text together with the comparison sign taken from the
        // partly read condition's kind.
        c.fail(clitexts::comparisonWithoutNumber(text, search::comparisonSign(read.condition.kind)));
        break;
    case search::TypedCondition::NotWhole:
        c.fail(clitexts::conditionNotWhole(text, search::conditionText(read.condition)));
        break;
    }
    return std::nullopt;
}

namespace {

// The section's key list, whole; nothing after a message.
const settings::KeyList* sectionKeys(const Context& c, const QString& section)
{
    const settings::KeyList* list = c.settings.keyList(section);
    if (!list) {
        c.fail(clitexts::unknownSection(section, c.settings.sections));
        return nullptr;
    }
    if (!list->ok) {
        c.fail(clitexts::badKeyList(section));
        return nullptr;
    }
    return list;
}

std::optional<QString> keyOfList(const Context& c, const settings::KeyList& list, const QString& section, const QString& key)
{
    // The marker is wrapped in a one-name list so indexOfName matches it the way it matches keys.
    // A key equal to it is refused before the section's list is searched.
    if (settings::indexOfName({kAllKeys}, key) == 0) {   // also as a key of the list, case aside
        c.fail(clitexts::allKeysAsKey());
        return std::nullopt;
    }
    // The key returned is the list's own spelling at the found index, not the typed one.
    const qsizetype at = settings::indexOfName(list.keys, key);
    if (at < 0) {
        QStringList named = list.keys;
        // The marker is dropped from the key names the message offers, since it can never be asked
        // for.
        named.removeAll(kAllKeys);
        c.fail(clitexts::unknownKey(key, section, named));
        return std::nullopt;
    }
    return list.keys.at(at);
}

}  // namespace

std::optional<QString> listedKey(const Context& c, const QString& section, const QString& key)
{
    const settings::KeyList* list = sectionKeys(c, section);
    return list ? keyOfList(c, *list, section, key) : std::nullopt;
}

std::optional<QStringList> testedKeys(const Context& c, const QString& section, const QString& key)
{
    const settings::KeyList* list = sectionKeys(c, section);
    if (!list)
        return std::nullopt;
    // With the all-keys flag, the marker must be the first name of the list; an empty list fails
    // this check as well.
    if (c.invocation.all) {
        // "[TODO]" heads the list; every key after it is tested.
        if (list->keys.value(0) != kAllKeys) {
            c.fail(clitexts::noAllKeys(section));
            return std::nullopt;
        }
        // mid(1) returns every key after the marker, so a list holding only the marker gives no
        // keys at all.
        return list->keys.mid(1);
    }
    if (!keyOfList(c, *list, section, key))
        return std::nullopt;
    return QStringList{key};
}

namespace {

// Which keys matched is only looked up when it is shown.
bool showsKeys(const Invocation& in)
{
    // Keys and values are gathered only when shown: with values asked for, or for JSON output
    // covering all keys.
    return in.values || (in.json && in.all);
}

// One line for each match the window lists: the name once for every key
// that meets the condition.
void listMatches(const Context& c, const search::FolderMatch& file, const QString& section)
{
    const Invocation& in = c.invocation;
    const QString& name = file.name;
    // Here one record is printed for each matching key. clave is shown only when both all and
    // values are set, and valor is Absent unless values are asked for.
    if (showsKeys(in)) {
        for (const search::KeyMatch& match : file.keys)
            c.out.record({{QStringLiteral("archivo"), name},
                          {QStringLiteral("seccion"), section, false},
                          {QStringLiteral("clave"), match.key, in.all && in.values},
                          {QStringLiteral("valor"), match.value, true, in.values ? Field::Text : Field::Absent}});
        return;
    }
    // Otherwise file.matches identical records are printed; a file with matches 3 gives three
    // lines. clave is the typed key, or empty with the all-keys flag.
    const QString key = in.all ? QString() : c.argument(1);
    for (int m = 0; m < file.matches; ++m)
        c.out.record({{QStringLiteral("archivo"), name},
                      {QStringLiteral("seccion"), section, false},
                      {QStringLiteral("clave"), key, false}});
}

}  // namespace

int searchContent(const Context& c)
{
    const bool all = c.invocation.all;
    const QString& section = c.argument(0);
    // The argument positions shift with the all-keys flag: section then condition, instead of
    // section, key, condition.
    const std::optional<search::Condition> condition = lineCondition(c, c.argument(all ? 1 : 2));
    if (!condition)
        return Failed;
    const std::optional<QStringList> keys = testedKeys(c, section, all ? QString() : c.argument(1));
    if (!keys)
        return Failed;
    const std::optional<std::vector<runs::FurtherCondition>> also = furtherConditions(c, false);
    if (!also)
        return Failed;

    // A snapshot: each file as it was when it was read, the matches printed
    // once all are read (search::searchFolder).
    Progress progress(c.out, 0);
    // The keys option mirrors showsKeys, so per-key matches are collected only when listMatches
    // will print them. Each progress call resets the total to the files listed so far.
    const search::FolderSearchResult found = search::searchFolder(
        c.settings.chrPath, c.settings.characterPattern(), search::fileTest(section, *keys, *condition, keyConditions(*also)),
        {.keys = showsKeys(c.invocation)}, [&](const search::FolderSearchProgress& now) {
            progress.setTotal(now.listed);
            progress.update(now.done, now.matches);
        });
    int matched = 0;
    for (const search::FolderMatch& file : found.matched) {
        // The exit code rests on the sum of matches. Unreadable files are reported after the
        // listing but do not change that code.
        matched += file.matches;
        listMatches(c, file, section);
    }
    if (!found.unreadable.isEmpty())
        c.out.message(files::notReadText(found.unreadable));
    return matched > 0 ? Done : NothingMatched;
}

int searchNames(const Context& c)
{
    const QString& text = c.argument(0);
    int found = 0;
    for (const QString& name : platform::listMatching(c.settings.characterPattern())) {
        // Each file that the character pattern lists is tested by name alone; no file is opened.
        if (files::nameMatches(text, name)) {
            c.out.record({{QStringLiteral("archivo"), name}});
            ++found;
        }
    }
    return found > 0 ? Done : NothingMatched;
}

}  // namespace cli
