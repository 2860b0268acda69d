#pragma once
// Every message of the program: caption "Velmora", an OK button only.
#include <QString>

#include <functional>

class QWidget;

void MsgBox(QWidget* parent, const QString& text);

// Tests put a function here to take the messages without a modal loop.
std::function<void(const QString&)>& msgBoxHook();
