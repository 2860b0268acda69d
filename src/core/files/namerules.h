#pragma once
// The two name rules of the file-name operations, apart from the window.
#include <QString>

namespace files {

// The row matches when the lower-cased search text occurs anywhere in the
// lower-cased row text, extension included; the empty text matches every row.
bool nameMatches(const QString& searchText, const QString& rowText);

// The name the hand entry lists: ".chr" is added unless the text already
// ends in exactly ".chr" (case-sensitive, whatever the settings' extension).
QString handEntryName(const QString& text);

}  // namespace files
