#pragma once
// The character files of a folder, by a pattern, and the order they are listed in.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace platform {

// Lists the files matching a pattern "folder\mask" where the mask may hold
// "*" and "?". Names compare without regard to case; a mask ending in "."
// also takes names without any dot. Only files (and links to files) are
// listed. Sorted by name, case-blind.
QStringList listMatching(const QString& pattern);
// The same files, each handed to `found` as the folder's listing comes to
// it, in the folder's own order: a caller that reads them need not wait for
// the whole folder, nor for its sort.
void forEachMatching(const QString& pattern, const std::function<void(QString&& name)>& found);
// Where each of `names` goes in listMatching's order: the positions of the
// names, first to last.
std::vector<qsizetype> nameOrder(const QStringList& names);

// The wildcard rule used by listMatching, on its own for tests.
bool maskMatches(const QString& mask, const QString& name);

}  // namespace platform
