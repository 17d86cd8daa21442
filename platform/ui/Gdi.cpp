/*
 * Maps the classic system colour numbers and drawing calls onto the application palette and
 * QPainter. Rectangles keep their right and bottom edges outside, so the frame code subtracts a
 * pixel there. DrawText turns its format flags into Qt alignment and wrapping and restores the
 * painter state it changes.
 */
#include "platform/ui/Gdi.h"

#include "platform/ui/QtString.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

COLORREF GetSysColor(int index)
{
    // The palette is read on each call, so the colours follow any later palette change.
    const QPalette palette = QApplication::palette();
    switch (index) {
    case COLOR_WINDOW:
        return FromQColor(palette.color(QPalette::Base));
    case COLOR_WINDOWTEXT:
        return FromQColor(palette.color(QPalette::WindowText));
    case COLOR_3DSHADOW:
        return FromQColor(palette.color(QPalette::Dark));
    case COLOR_BTNTEXT:
        return FromQColor(palette.color(QPalette::ButtonText));
    case COLOR_3DHILIGHT:
        return FromQColor(palette.color(QPalette::Light));
    // An unknown index gets the button face colour.
    case COLOR_3DFACE:
    default:
        return FromQColor(palette.color(QPalette::Button));
    }
}

void FillSolidRect(QPainter& painter, const CRect& rect, COLORREF color)
{
    if (!rect.IsRectEmpty())
        painter.fillRect(rect.ToQRect(), ToQColor(color));
}

void Draw3dRect(QPainter& painter, const CRect& rect, COLORREF topLeft, COLORREF bottomRight)
{
    if (rect.IsRectEmpty())
        return;
    // Worked example for rect (0,0,10,5): top x 0..8, left y 0..3, right x 9 over y 0..4, bottom y
    // 4 over x 0..9. The corners (9,0) and (0,4) therefore take the bottom-right colour.
    FillSolidRect(painter, CRect(rect.left, rect.top, rect.right - 1, rect.top + 1), topLeft);
    FillSolidRect(painter, CRect(rect.left, rect.top, rect.left + 1, rect.bottom - 1), topLeft);
    FillSolidRect(painter, CRect(rect.right - 1, rect.top, rect.right, rect.bottom), bottomRight);
    FillSolidRect(painter, CRect(rect.left, rect.bottom - 1, rect.right, rect.bottom), bottomRight);
}

int DrawText(QPainter& painter, const CString& text, const CRect& rect, UINT format)
{
    QString shown = ToQString(text);
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    int flags = 0;
    // Centre wins over right, and left is the default; vertical alignment is chosen the same way.
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    // Qt would still break at "\n", so a single line turns the breaks into spaces. DT_WORDBREAK
    // counts only when the text is not a single line.
    if (format & DT_SINGLELINE)
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    else if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    // Saving and restoring the painter keeps the clip from reaching the caller's later drawing.
    painter.save();
    if (!(format & DT_NOCLIP))
        painter.setClipRect(rect.ToQRect(), Qt::IntersectClip);
    QRect bounds;
    painter.drawText(rect.ToQRect(), flags, shown, &bounds);
    painter.restore();
    // This is the height Qt laid the text out in, which may exceed rect when the text is clipped.
    return bounds.height();
}

QRegion CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height)
{
    QPainterPath path;
    // Qt takes radii, half of each corner's ellipse size: width 10 and height 6 give radii 5 and
    // 3.
    path.addRoundedRect(QRectF(left, top, right - left, bottom - top), width / 2.0, height / 2.0);
    return QRegion(path.toFillPolygon().toPolygon());
}
