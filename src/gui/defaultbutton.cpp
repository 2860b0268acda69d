/*
 * Keeps at most one button flagged default, clearing the old flag before setting the new one.
 * Enter in an attached line edit clicks it only while it is enabled.
 */
#include "defaultbutton.h"

#include <QLineEdit>
#include <QPushButton>

void DefaultButtonRule::setDefault(QPushButton* button)
{
    if (m_current == button)
        return;
    if (m_current)
        m_current->setDefault(false);
    m_current = button;
    if (m_current)
        m_current->setDefault(true);
}

void DefaultButtonRule::attach(QLineEdit* edit)
{
    // The edit is the connection's context, so the connection goes with the edit.
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [this] { press(); });
}

void DefaultButtonRule::press()
{
    if (m_current && m_current->isEnabled())
        m_current->click();
}
