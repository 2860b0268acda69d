// The options window, the about box and the banner, as the main window opens
// and drives them.
#include "app/frmMain.h"

void frmMain::wireOptionsAndAbout()
{
}
