// The command guard: one command that writes, deletes or walks the file
// list at a time, the controls that define a run locked while it lives.
#include "frmMain.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

frmMain::CommandRun::CommandRun(frmMain& window) : m_window(window), m_started(!window.m_command)
{
    if (!m_started)
        return;
    m_window.m_command = this;
    // The search frame holds the section, key, texts, mode and both search
    // commands: disabled as one, each keeps its own state for the end.
    QWidget* const locked[] = {window.Frame1,    window.txtFileBus, window.cmdFileBus, window.cmdBusDel,
                               window.cmdDelSel, window.cmdAddToRes, window.btnGuardar, window.cmdOpcion};
    QWidget* const focus = window.focusWidget();
    for (QWidget* control : locked) {
        if (focus && (focus == control || control->isAncestorOf(focus)))
            m_focus = focus;
        m_locked.emplace_back(control, control->isEnabled());
        control->setEnabled(false);
    }
    m_focusMovedTo = window.focusWidget();
}

frmMain::CommandRun::~CommandRun()
{
    if (!m_started)
        return;
    for (const auto& [control, enabled] : m_locked)
        control->setEnabled(enabled);
    m_window.m_command = nullptr;
    // Back where the operator left it, unless they moved it meanwhile.
    if (m_focus && m_focus->isEnabled() && m_window.focusWidget() == m_focusMovedTo)
        m_focus->setFocus();
}

bool frmMain::CommandRun::keep(QWidget* control, bool enabled)
{
    for (auto& [locked, state] : m_locked) {
        if (locked == control) {
            state = enabled;
            return true;
        }
    }
    return false;
}

void frmMain::setCommandEnabled(QWidget* control, bool enabled)
{
    if (!m_command || !m_command->keep(control, enabled))
        control->setEnabled(enabled);
}
