#pragma once
// What a run of the main window does, taken from its controls once, at the
// click that starts it. The run's loops hold every file to it, whatever the
// controls show later, and run.txt tells it. It reads no widget: a run can
// be described without a window.
#include "runs/runfolder.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace runs {

struct RunDescription {
    enum class Mode { List, Change, Delete };

    QString command;      // as run.txt names it
    Mode mode = Mode::List;
    QString section;      // empty for the finds by name
    QStringList keys;     // the key; for the all-keys listing every key of the section's list
    bool allKeys = false; // "[TODO]" was chosen: keys holds the section's list, maybe none
    QString condition;    // the search text as typed, or the text a find by name looks for
    // Conditions on other keys, as typed, that a file must meet as well.
    std::vector<FurtherCondition> also;
    QString newValue;     // what a change run writes
    // A change run that writes another key than the one it tests: that
    // key's section and name. Empty: it writes the tested key.
    QString writeSection;
    QString writeKey;

    bool writesAnotherKey() const { return !writeKey.isEmpty(); }
    QString writtenSection() const { return writesAnotherKey() ? writeSection : section; }
    QString writtenKey() const { return writesAnotherKey() ? writeKey : keys.value(0); }

    // The head of run.txt for a run that keeps what it touches.
    RunFolder::Run record() const
    {
        const bool change = mode == Mode::Change;
        return {command, section, keys.value(0), condition, change ? newValue : QString(), also,
                change && writesAnotherKey() ? writeSection : QString(), change ? writeKey : QString()};
    }
};

}  // namespace runs
