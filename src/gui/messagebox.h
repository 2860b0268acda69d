#pragma once
// Every message of the program: caption "Velmora", an OK button only; and
// the one kind of question, with two answers.
#include <QString>

#include <functional>

class QWidget;

void MsgBox(QWidget* parent, const QString& text);

// Tests put a function here to take the messages without a modal loop.
std::function<void(const QString&)>& msgBoxHook();

// True for `yes`. The other answer is the default: Enter or Escape alone
// never says yes.
bool Ask(QWidget* parent, const QString& text, const QString& yes, const QString& no);

// Tests answer the questions here, without a modal loop.
std::function<bool(const QString&)>& askHook();
