#pragma once
// The run folders kept under respaldo\ beside velmora.ini, as a listing
// shows them: read only, and never through a link. A name in respaldo\ may
// have been planted by another account: a link, to a folder or in place of
// a run.txt, is named and never followed.
#include "runs/runrecordtext.h"

#include <QString>

#include <vector>

namespace runs {

struct RunRecord {
    enum class Record { Read, Link, Unreadable };
    QString name;   // yyyymmdd-hhmmss, with -n for runs of the same second
    Record record = Record::Unreadable;
    // What run.txt tells: empty where it says nothing. A run without its
    // end lines was cut off or is still going on.
    RecordText text;
};

struct RunList {
    enum class Folder { Listed, Missing, Link, Unreadable };
    Folder folder = Folder::Missing;
    std::vector<RunRecord> runs;   // oldest first, as the runs are numbered
};

// The folders of respaldo\ in `appFolder` whose name is a run's and that
// hold a run.txt.
RunList listRuns(const QString& appFolder);

}  // namespace runs
