#pragma once
// The content search of a whole folder as one look at it, as the command
// line makes it: the files are read and tested while the folder is still
// being listed, in the listing's own order, by several threads at once; only
// the files that matched are put in the window's order at the end. A file is
// read once, and again only when the read failed (what made it fail may
// have passed); a save after that read is not looked for. The window's
// search (Pipeline) hands over every row in order and looks again at a file
// saved meanwhile, as its rows stay on the screen to be edited; a snapshot
// printed at once needs neither, and saves the sort of every name before
// the first read, the hand-over of each row and a look at the change
// notices for each.
#include "search/filetest.h"
#include "search/matchedkeys.h"
#include "search/pipeline.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace search {

struct FolderMatch {
    QString name;
    int matches = 0;              // as matchCount counts them
    std::vector<KeyMatch> keys;   // which keys matched, when they were asked for
};

struct FolderSearchResult {
    // In platform::listMatching's order, as the window lists its rows.
    std::vector<FolderMatch> matched;
    QStringList unreadable;   // files there that could not be read, in the same order
};

// How far a search has come: the files listed so far (all there are once
// `listed`), those read and tested, and the matches among them.
struct FolderSearchProgress {
    int listed = 0;
    bool allListed = false;
    int done = 0;
    int matches = 0;
};

struct FolderSearchOptions {
    bool keys = false;   // tell which keys matched, with their values (matchedKeys)
    int reads = PipelineOptions().reads;   // threads that read, each with one read in flight
};

// Searches the files of `folder` that match `pattern` (the folder and a mask,
// as platform::listMatching takes it); a file missing by the time it is read (or
// a folder in its place) is passed over. `progress` is called on the calling
// thread now and then, and once at the end.
FolderSearchResult searchFolder(const QString& folder, const QString& pattern, const FileTest& test,
                                FolderSearchOptions options,
                                const std::function<void(const FolderSearchProgress&)>& progress);

}  // namespace search
