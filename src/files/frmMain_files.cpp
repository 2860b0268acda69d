// The file-name operations of the main window.
#include "app/frmMain.h"

void frmMain::wireFiles()
{
}
