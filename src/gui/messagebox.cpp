#include "messagebox.h"

#include <QMessageBox>

std::function<void(const QString&)>& msgBoxHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

void MsgBox(QWidget* parent, const QString& text)
{
    if (msgBoxHook()) {
        msgBoxHook()(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Velmora"), text, QMessageBox::Ok, parent);
    box.exec();
}
