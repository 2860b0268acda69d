// Starts the window as the program does, on the folder given, and prints
// its status line once start-up is done.
#include "frmMain.h"
#include "startwindow.h"
#include "windowcontrols.h"

#include <QApplication>
#include <QLabel>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    int exitCode = 0;
    const std::unique_ptr<frmMain> window =
        startWindow(app.arguments().mid(1), QCoreApplication::applicationDirPath(), exitCode);
    if (!window)
        return exitCode;
    std::fputs((controls(*window).lblStatus->text() + QLatin1Char('\n') + controls(*window).lblStatus->toolTip()).toUtf8().constData(), stdout);
    return 0;
}
