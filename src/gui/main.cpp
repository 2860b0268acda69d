#include "platform/instance.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    claimInstance(QCoreApplication::applicationDirPath());
    frmMain window;
    if (!window.Form_Load())
        return 1;
    return app.exec();
}
