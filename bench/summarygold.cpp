/*
 * Summarises STATS GLD over the named files on the search pipeline, with a stop flag that stays
 * false, and returns the count of files whose gold reads as a number.
 */
#include "summarygold.h"

#include "search/keysummary.h"

#include <atomic>

int summarizeGold(const QString& folder, const QStringList& names)
{
    const std::atomic<bool> noStop = false;
    return search::summarize({folder, names}, search::readingTest(QStringLiteral("STATS"), QStringLiteral("GLD")), {},
                             noStop)
        .numeric;
}
