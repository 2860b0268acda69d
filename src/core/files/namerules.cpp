#include "files/namerules.h"

namespace files {

bool nameMatches(const QString& searchText, const QString& rowText)
{
    // Compared case-blind in place: no lower-cased copies for every row.
    return rowText.contains(searchText, Qt::CaseInsensitive);
}

QString handEntryName(const QString& text)
{
    const QString suffix = QStringLiteral(".chr");
    return text.endsWith(suffix) ? text : text + suffix;
}

}  // namespace files
