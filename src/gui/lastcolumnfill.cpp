#include "lastcolumnfill.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

LastColumnFill::LastColumnFill(QTreeView* view)
    : QObject(view), m_view(view), m_viewport(view->viewport()),
      m_madeWidth(view->header()->sectionSize(view->header()->count() - 1))
{
    m_viewport->installEventFilter(this);
}

bool LastColumnFill::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_viewport)
        fill();
    return false;
}

void LastColumnFill::fill()
{
    QHeaderView* header = m_view->header();
    const int last = header->count() - 1;
    const int others = header->length() - header->sectionSize(last);
    header->resizeSection(last, std::max(m_madeWidth, m_view->viewport()->width() - others));
}
