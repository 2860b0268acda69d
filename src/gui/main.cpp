/*
 * Builds the application and asks startWindow for the main window. With no window made, the event
 * loop never runs and the exit code startWindow set is returned.
 */
#include "frmMain.h"
#include "startwindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    int exitCode = 0;
    const std::unique_ptr<frmMain> window =
        startWindow(app.arguments().mid(1), QCoreApplication::applicationDirPath(), exitCode);
    return window ? app.exec() : exitCode;
}
