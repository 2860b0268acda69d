/*
 * Watches the view's viewport for resizes. On each one it widens the header's last section to fill
 * the viewport, never below the width the section had at construction.
 */
#include "lastcolumnfill.h"

#include <QEvent>
#include <QHeaderView>
#include <QAbstractItemView>

#include <algorithm>

LastColumnFill::LastColumnFill(QAbstractItemView* view, QHeaderView* header)
    : QObject(view), m_view(view), m_header(header), m_viewport(view->viewport()),
      m_madeWidth(header->sectionSize(header->count() - 1))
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
    const int last = m_header->count() - 1;
    // `others` is the width of every section but the last. For example, a 500-pixel viewport with
    // others at 300 and a made width of 150 gives the last section 200.
    const int others = m_header->length() - m_header->sectionSize(last);
    m_header->resizeSection(last, std::max(m_madeWidth, m_view->viewport()->width() - others));
}
