#include "fonts.h"

#include <QStringList>

namespace {

QFont withFallbacks(const QString& family, qreal pointSize)
{
    QFont f;
    f.setFamilies({family, QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("Arial"), QStringLiteral("Sans Serif")});
    f.setPointSizeF(pointSize);
    return f;
}

}  // namespace

QFont tahomaFont(qreal pointSize)
{
    return withFallbacks(QStringLiteral("Tahoma"), pointSize);
}

QFont smallFont(qreal pointSize)
{
    return withFallbacks(QStringLiteral("Small Fonts"), pointSize);
}

QFont msSansSerifFont()
{
    return withFallbacks(QStringLiteral("MS Sans Serif"), 8.25);
}
