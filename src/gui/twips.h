#pragma once
// Layout is given in twips; at 96 dpi a pixel is 15 twips. Qt scales the
// logical pixels with the screen.
#include <QRect>

constexpr int twips(int t) { return (t + 7) / 15; }

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}
