#pragma once
// What start-up does with the side files cut-off writes and deletions left.
#include <QString>
#include <QStringList>

namespace platform {

// What start-up did with the files that cut-off writes and deletions left
// beside the files of a folder, by what their names prove they hold
// (docs/write-protocol.md); a file a running copy holds is left to it.
struct LeftFiles {
    int removed = 0;        // new bytes never given a path, and names of files kept under another
    QStringList putBack;    // files claimed for deletion, back at their path
    QStringList setAside;   // old bytes or saves that could not go back: <name>.guardado-<time>
};
LeftFiles tidyLeftFiles(const QString& folder);

}  // namespace platform
