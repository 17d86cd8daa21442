/*
 * Draws the icon on a 32-unit grid, scaled to the requested size, into a transparent image;
 * LoadProgramIcon gathers six sizes of it into one QIcon.
 */
#include "app/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QImage DrawProgramIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Every coordinate below is in 32ths of the size: at size 16 each one is halved.
    painter.scale(size / 32.0, size / 32.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(44, 104, 178));
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    // A paper plane flying up to the right.
    QPainterPath plane;
    plane.moveTo(6, 16);
    plane.lineTo(26, 7);
    plane.lineTo(20, 26);
    plane.lineTo(15, 19);
    plane.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(plane);
    // The fold is a lighter triangle that shares the plane's edge from (15, 19) to (26, 7).
    QPainterPath fold;
    fold.moveTo(15, 19);
    fold.lineTo(26, 7);
    fold.lineTo(14, 24);
    fold.closeSubpath();
    painter.setBrush(QColor(200, 220, 245));
    painter.drawPath(fold);
    // The painter is ended before the image is returned, so it no longer holds the image.
    painter.end();
    return image;
}

QIcon LoadProgramIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(DrawProgramIcon(size)));
    return icon;
}
