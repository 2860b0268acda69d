#pragma once
// What a run of the main window does, taken from its controls once, at the
// click that starts it. The run's loops hold every file to it, whatever the
// controls show later, and run.txt tells it. It reads no widget: a run can
// be described without a window.
#include "runs/runfolder.h"

#include <QString>
#include <QStringList>

struct RunDescription {
    enum class Mode { List, Change, Delete };

    QString command;      // as run.txt names it
    Mode mode = Mode::List;
    QString section;      // empty for the finds by name
    QStringList keys;     // the key; for the all-keys listing every key of the section's list
    bool allKeys = false; // "[TODO]" was chosen: keys holds the section's list, maybe none
    QString condition;    // the search text as typed, or the text a find by name looks for
    QString newValue;     // what a change run writes

    // The head of run.txt for a run that keeps what it touches.
    RunFolder::Run record() const
    {
        return {command, section, keys.value(0), condition, mode == Mode::Change ? newValue : QString()};
    }
};
