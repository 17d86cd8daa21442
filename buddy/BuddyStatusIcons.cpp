/*
 * Draws each status picture by hand on a transparent 16 x 16 pixmap. Get hands out icons from an
 * array built on first use, so every row showing a given status shares one icon.
 */
#include "buddy/BuddyStatusIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

QPixmap CBuddyStatusIcons::Draw(int image)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Cases 1 to 3 all use this 13-pixel disc; the default ring is drawn 1 pixel inside it on each
    // side.
    const QRectF disc(1.5, 1.5, 13, 13);
    switch (image) {
    case 1:
        painter.setPen(QPen(QColor(30, 120, 50), 1));
        painter.setBrush(QColor(70, 190, 90));
        painter.drawEllipse(disc);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5.5)}));
        break;
    case 2: {
        painter.setPen(QPen(QColor(170, 110, 10), 1));
        painter.setBrush(QColor(245, 180, 40));
        painter.drawEllipse(disc);
        // A return arrow: a hook from the right turning back to the left.
        painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath hook;
        hook.moveTo(11, 4.5);
        hook.lineTo(11, 8);
        hook.quadTo(11, 10, 9, 10);
        hook.lineTo(5, 10);
        // The brush is cleared first; otherwise the open hook path would be filled with the disc's
        // amber brush.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(hook);
        // This is the arrowhead at the hook's left end: two strokes meeting at (4.5, 10).
        painter.drawPolyline(QPolygonF({QPointF(7, 7.5), QPointF(4.5, 10), QPointF(7, 12.5)}));
        break;
    }
    case 3:
        painter.setPen(QPen(QColor(150, 25, 25), 1));
        painter.setBrush(QColor(215, 55, 50));
        painter.drawEllipse(disc);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(4, 7, 8, 2.2));
        break;
    // Status 0 and any unknown value draw the hollow grey ring.
    default:
        painter.setPen(QPen(QColor(120, 130, 140), 1.6));
        painter.setBrush(QColor(225, 230, 235));
        painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        break;
    }
    return pixmap;
}

const QIcon& CBuddyStatusIcons::Get(int image)
{
    // Drawn once and never destroyed: rows may outlive any owner a cache could have.
    static const std::array<QIcon, kCount>* const icons =
        new std::array<QIcon, kCount>{QIcon(Draw(0)), QIcon(Draw(1)), QIcon(Draw(2)), QIcon(Draw(3))};
    // An index outside 0 to kCount - 1, such as 7 or -1, falls back to picture 0.
    return (*icons)[image >= 0 && image < kCount ? image : 0];
}
