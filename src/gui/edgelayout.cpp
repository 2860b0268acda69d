/*
 * Records each widget's geometry when it is added as its base. apply then moves each widget's left
 * and right, and top and bottom, edges by their shares of the room gained over the base size.
 */
#include "edgelayout.h"

#include <QtMath>

void EdgeLayout::add(QWidget* widget, Share across, Share down)
{
    m_items.push_back({widget, widget->geometry(), across, down});
}

void EdgeLayout::apply(QSize size) const
{
    // A window smaller than the base gets no extra room, so controls stay at their base places.
    const int extraWidth = std::max(0, size.width() - m_base.width());
    const int extraHeight = std::max(0, size.height() - m_base.height());
    // Rounded at both edges, so that controls side by side stay side by side.
    const auto edge = [](int base, int extra, double share) { return base + qRound(extra * share); };
    for (const Item& item : m_items) {
        const int left = edge(item.base.left(), extraWidth, item.across.move);
        // For example, with base left 100, width 50, extra width 101, move 0.5 and grow 0: left is
        // 100+qRound(50.5)=151 and right is 150+51=201, so the width stays 50.
        const int right = edge(item.base.left() + item.base.width(), extraWidth, item.across.move + item.across.grow);
        const int top = edge(item.base.top(), extraHeight, item.down.move);
        const int bottom = edge(item.base.top() + item.base.height(), extraHeight, item.down.move + item.down.grow);
        item.widget->setGeometry(left, top, right - left, bottom - top);
    }
}
