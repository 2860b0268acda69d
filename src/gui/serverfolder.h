#pragma once
// The server folder of a window started without one, as from the desktop
// menu: the program's own folder where velmora.ini is beside the program,
// else the folder opened last so, else one the operator chooses now with a
// folder chooser. The folder chosen is remembered for the next start in a
// file of the user's own (velmora/carpeta under the user's configuration
// folder), a line of UTF-8 that only the window writes.
#include <QString>

#include <functional>

class QWidget;

// The folder to open; empty when the operator chose none.
QString serverFolderToOpen(const QString& programFolder);

// Asks for a server folder until one holds velmora.ini or the operator
// gives up (empty), and remembers it.
QString chooseServerFolder(QWidget* parent, const QString& startAt);

// The folder remembered; empty for none.
QString rememberedServerFolder();
// The file it is remembered in.
QString rememberedServerFolderFile();

// A folder that holds a velmora.ini.
bool isServerFolder(const QString& folder);

// Tests put a function here in place of the folder chooser: it gets the
// folder to start at and gives the folder chosen, empty for none.
std::function<QString(const QString& startAt)>& folderChooserHook();
