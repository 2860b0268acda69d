#pragma once
// The main window's start-up: the program's folder made current, writes cut
// off by the last run put back, velmora.ini read for the character folder
// and the program's settings, and the character files listed. Each problem
// is told to the operator as it is found.
#include <QStringList>

class WindowShared;

struct StartUp {
    bool ok = false;        // false: start-up failed, its message shown, and the program ends
    QStringList sections;   // the sections velmora.ini lists, for the search frame
};

StartUp startUp(WindowShared& shared);
