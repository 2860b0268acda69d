// The character file report, the value editor and the bookmarks.
#include "app/frmMain.h"

void frmMain::wireReport()
{
}
