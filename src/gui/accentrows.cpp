#include "accentrows.h"

#include <QFontMetrics>

#include <algorithm>

int accentRowHeight(const QFontMetrics& metrics)
{
    int over = 0;   // ink beyond the line's ascent or descent, in pixels
    for (const QChar c : QStringView(u"ÁÉÍÓÚÜÑ"))
        over = std::max(over, -metrics.tightBoundingRect(c).top() - metrics.ascent());
    for (const QChar c : QStringView(u"gjpqyÇ"))
        over = std::max(over, metrics.tightBoundingRect(c).bottom() + 1 - metrics.descent());
    // A pixel more on each side: a mark that touches the next row reads as its.
    return metrics.height() + 2 * (over + 1);
}

QSize AccentRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), accentRowHeight(option.fontMetrics)));
    return size;
}
