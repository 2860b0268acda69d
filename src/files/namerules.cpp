/*
 * Case-insensitive substring matching of file names, plus the .chr suffix for a typed name lacking
 * it.
 */
#include "files/namerules.h"

namespace files {

bool nameMatches(const QString& searchText, const QString& rowText)
{
    return rowText.toLower().contains(searchText.toLower());
}

QString handEntryName(const QString& text)
{
    const QString suffix = QStringLiteral(".chr");
    return text.endsWith(suffix) ? text : text + suffix;
}

}  // namespace files
