#pragma once
// What both programs tell the operator at start-up about what a run or a
// write cut off left behind, word for word the same in each.
#include <QString>
#include <QStringList>

namespace files {

enum class StartUpNotice {
    RunsInterrupted,       // run folders marked as cut off
    WritesRestored,        // files put back as they were before a cut-off write
    WritesLeftAside,       // bytes that could not go back, kept beside the files
    WriteRecordsIgnored,   // records of cut-off writes that were not acted on
};

// The notice's heading, then the names, one a line.
QString startUpNotice(StartUpNotice notice, const QStringList& names);

}  // namespace files
