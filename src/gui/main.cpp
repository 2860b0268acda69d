#include "platform/instance.h"
#include "frmMain.h"
#include "messagebox.h"
#include "startfolder.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    const StartFolder start = chooseStartFolder(app.arguments().mid(1), QCoreApplication::applicationDirPath());
    if (!start.error.isEmpty()) {
        MsgBox(nullptr, start.error);
        return 2;
    }
    claimInstance(start.folder);
    frmMain window(start.folder);
    if (!window.Form_Load())
        return 1;
    return app.exec();
}
