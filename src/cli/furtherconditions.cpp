// --y: the conditions on further keys that buscar, resumen, cambiar and
// eliminar may carry, all of which must hold.
#include "commands.h"

#include "clitexts.h"

#include <utility>

namespace cli {

std::optional<std::vector<runs::FurtherCondition>> furtherConditions(const Context& c, bool emptyRefused)
{
    std::vector<runs::FurtherCondition> conditions;
    for (const QStringList& words : c.invocation.also) {
        const QString& section = words.at(0);
        const QString& condition = words.at(2);
        if (emptyRefused && condition.isEmpty()) {
            c.fail(clitexts::emptyFurtherCondition(section, words.at(1)));
            return std::nullopt;
        }
        if (!lineCondition(c, condition))
            return std::nullopt;
        if (!listedKey(c, section, words.at(1)))
            return std::nullopt;
        conditions.push_back({section, words.at(1), condition});
    }
    return conditions;
}

std::vector<search::KeyCondition> keyConditions(const std::vector<runs::FurtherCondition>& conditions)
{
    std::vector<search::KeyCondition> tested;
    for (const runs::FurtherCondition& condition : conditions)
        tested.push_back(search::keyCondition(condition.section, condition.key,
                                              *search::parseCondition(condition.condition)));
    return tested;
}

}  // namespace cli
