#include "keyboardopen.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QAbstractItemView>

#include <utility>

KeyboardOpen::KeyboardOpen(QAbstractItemView* list, std::function<void(const QModelIndex&)> open)
    : QObject(list), m_list(list), m_open(std::move(open))
{
    list->installEventFilter(this);
}

bool KeyboardOpen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_list || event->type() != QEvent::KeyPress || m_handing)
        return false;
    // The list acts on the key first (moving the cursor, selecting), so that
    // the entry opened is the one the key left under the cursor.
    const QModelIndex before = m_list->currentIndex();
    m_handing = true;
    QCoreApplication::sendEvent(m_list, event);
    m_handing = false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool openKey = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    const QModelIndex now = m_list->currentIndex();
    if (now.isValid() && (now != before || openKey))
        m_open(now);
    // Delivered whole above, to the list and to whatever it passed the key on to.
    event->accept();
    return true;
}
