#include "messagebox.h"

#include "windowtexts.h"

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
    QMessageBox box(QMessageBox::NoIcon, windowtexts::programName(), text, QMessageBox::Ok, parent);
    box.exec();
}
