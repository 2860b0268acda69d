#pragma once
// The files of a run: a folder and the names in it, in row order. A path is
// joined only when its file is read, on the thread that reads it: a million
// joins before the first read would hold up the start.
#include "platform/fsys.h"

#include <QString>
#include <QStringList>

namespace search {

struct FileList {
    QString folder;
    QStringList names;

    int size() const { return int(names.size()); }
    QString path(int row) const { return platform::filePath(folder, names.at(row)); }
};

}  // namespace search
