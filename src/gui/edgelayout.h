#pragma once
// A window laid out at fixed places that grows: each control keeps its
// place from the window's smallest size and takes a share of the room the
// window gains. Shares are fractions of the extra width or height: `move`
// shifts the control by it, `grow` widens or heightens it by it. A control
// at the right or bottom edge moves by all of it and keeps its distance.
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

class EdgeLayout {
public:
    struct Share {
        double move = 0;
        double grow = 0;
    };

    // The sizes and places the controls have now are the ones at `base`.
    explicit EdgeLayout(QSize base) : m_base(base) {}
    void add(QWidget* widget, Share across, Share down);
    // Places every control for a window of that size.
    void apply(QSize size) const;

private:
    struct Item {
        QWidget* widget;
        QRect base;
        Share across;
        Share down;
    };
    QSize m_base;
    std::vector<Item> m_items;
};
