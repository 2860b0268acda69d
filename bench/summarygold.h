#pragma once
// The spread of the generated files' gold (STATS GLD), in one pass on the
// search pipeline, as the summary of a key makes it; apart from the search
// benchmark, whose function is named as the core's namespace.
#include <QString>
#include <QStringList>

// The number of files whose gold is a number.
int summarizeGold(const QString& folder, const QStringList& names);
