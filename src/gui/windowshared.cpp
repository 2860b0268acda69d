#include "windowshared.h"

#include "namelists.h"
#include "runcounts.h"
#include "taskrunner.h"
#include "platform/quietperiod.h"

#include <QLabel>
#include <QWidget>

WindowShared::WindowShared(QWidget& window, const QString& appFolder)
    : m_window(window), m_appFolder(appFolder), m_tasks(new TaskRunner(&window))
{
}

void WindowShared::apply(const settings::AppSettings& now)
{
    appSettings = now;
    sDATPath = now.datPath;
    sDATExt = now.datExt;
    platform::setQuietPeriod(now.quietMs);
    keyColumns.setBudget(now.keyColumnsBytes);
}

// Each locked control keeps its own state for the end; the search frame is
// locked as one, its controls inside it.
bool WindowShared::lockForCommand()
{
    if (m_command)
        return false;
    Command& command = m_command.emplace();
    QWidget* const focus = m_window.focusWidget();
    for (QWidget* control : m_lockable) {
        if (focus && (focus == control || control->isAncestorOf(focus)))
            command.focus = focus;
        command.locked.emplace_back(control, control->isEnabled());
        control->setEnabled(false);
    }
    command.focusMovedTo = m_window.focusWidget();
    return true;
}

void WindowShared::unlockAfterCommand()
{
    for (const auto& [control, enabled] : m_command->locked)
        control->setEnabled(enabled);
    const QPointer<QWidget> focus = m_command->focus;
    const QPointer<QWidget> focusMovedTo = m_command->focusMovedTo;
    m_command.reset();
    // Back where the operator left it, unless they moved it meanwhile.
    if (focus && focus->isEnabled() && m_window.focusWidget() == focusMovedTo)
        focus->setFocus();
}

// A locked control's own rule changed its state: kept for the end.
void WindowShared::setCommandEnabled(QWidget* control, bool enabled)
{
    if (m_command) {
        for (auto& [locked, state] : m_command->locked) {
            if (locked == control) {
                state = enabled;
                return;
            }
        }
    }
    control->setEnabled(enabled);
}

void WindowShared::listInResults(const QStringList& names, const QString& status)
{
    ResFiles->clear();
    showCounts(ResFiles, {});
    ResFiles->addItems(names);
    lblStatus->setText(status);
}
