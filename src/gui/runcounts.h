#pragma once
// What a command of the main window went through, matched, changed or
// deleted, as the line below the results tells it once the command ends.
#include <QString>

class ResultListView;

struct RunCounts {
    enum class Of { Nothing, Matches, Changes, Deletions, SelectedDeletions };
    Of of = Of::Nothing;
    int lookedAt = 0;    // files gone through
    int matched = 0;     // files that met the condition or the name
    int acted = 0;       // files changed or deleted
    QString runFolder;   // the run folder that kept them; empty where none was made
};

// Nothing takes the line away.
void showCounts(ResultListView* results, const RunCounts& counts);
