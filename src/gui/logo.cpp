/*
 * Paints the logo into a transparent 45 by 44 pixmap: a filled, outlined shield path, then a bold
 * letter centred over it.
 */
#include "logo.h"

#include <QPainter>
#include <QPainterPath>

// Drawn rather than shipped as a bitmap: a shield with a "V".
QPixmap velmoraLogo()
{
    QPixmap pix(45, 44);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shield;
    shield.moveTo(4, 4);
    shield.lineTo(41, 4);
    shield.lineTo(41, 22);
    // The two curves meet at the shield's point, at x 22.5, the middle of the 45-pixel width.
    shield.quadTo(41, 36, 22.5, 42);
    shield.quadTo(4, 36, 4, 22);
    shield.closeSubpath();
    p.fillPath(shield, QColor(60, 20, 90));
    p.setPen(QPen(QColor(210, 170, 40), 2));
    p.drawPath(shield);
    QFont font(QStringLiteral("Serif"));
    font.setPixelSize(24);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(240, 210, 90));
    // The text box ends at y 38, above the point at 42, so the letter sits in the wide part of the
    // shield.
    p.drawText(QRect(4, 4, 37, 34), Qt::AlignCenter, QStringLiteral("V"));
    return pix;
}
