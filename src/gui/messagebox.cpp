/*
 * Shows messages and yes/no questions as modal boxes captioned with the program's name. When a
 * hook function is set, the hook takes the text in place of the box.
 */
#include "messagebox.h"

#include "windowtexts.h"

#include <QMessageBox>
#include <QPushButton>

std::function<void(const QString&)>& msgBoxHook()
{
    // A function-local static: one hook for the whole program, empty until something sets it.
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

std::function<bool(const QString&)>& askHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

bool Ask(QWidget* parent, const QString& text, const QString& yes, const QString& no)
{
    if (askHook())
        return askHook()(text);
    QMessageBox box(QMessageBox::Question, windowtexts::programName(), text, QMessageBox::NoButton, parent);
    QPushButton* yesButton = box.addButton(yes, QMessageBox::AcceptRole);
    QPushButton* noButton = box.addButton(no, QMessageBox::RejectRole);
    box.setDefaultButton(noButton);
    box.setEscapeButton(noButton);
    box.exec();
    // Closing the box any way other than by the yes button, Escape included, returns false.
    return box.clickedButton() == yesButton;
}
