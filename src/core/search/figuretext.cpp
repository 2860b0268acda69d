/*
 * Writes summary figures as text: whole numbers below 1e15 as plain digits, others in shortest
 * round-trip form, or, for means, ten significant digits.
 */
#include "search/figuretext.h"

#include <QLocale>

#include <cmath>

namespace search {

QString figureText(double value)
{
    // The 1e15 bound keeps the cast to qint64 in range and exact.
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString meanText(double value)
{
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 10);
}

}  // namespace search
