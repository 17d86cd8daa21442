#include "SkinGen.h"

#include <QLinearGradient>
#include <QRadialGradient>

namespace skin {

namespace {

void FillGradient(QPainter& painter, const QRect& rect, const QColor& top, const QColor& bottom)
{
    QLinearGradient gradient(0, rect.top(), 0, rect.bottom());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(rect, gradient);
}

// Faint curved strokes across the window: the program's wisps, as a watermark.
void DrawWatermark(QPainter& painter, const QRectF& area, const QColor& color)
{
    painter.save();
    Antialias(painter);
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        QPainterPath path;
        const qreal y = area.top() + area.height() * (0.55 + 0.12 * i);
        path.moveTo(area.left(), y);
        path.cubicTo(area.left() + area.width() * 0.3, y - 40 + 10 * i, area.left() + area.width() * 0.6,
                     y + 30 - 8 * i, area.right(), y - 25 + 6 * i);
        QColor c = color;
        c.setAlpha(70 - 18 * i);
        painter.setPen(QPen(c, 6 - 1.5 * i, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(path);
    }
    painter.restore();
}

// The white sheet that holds the title and the body of a message.
void DrawPaper(QPainter& painter, const QRectF& rect, const QColor& border)
{
    painter.save();
    Antialias(painter);
    DrawShadow(painter, rect, 7, 4, 90);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::white);
    painter.drawPath(RoundedRect(rect, 7));
    painter.restore();
}

// A white field behind a one-line control, one pixel outside it.
void DrawField(QPainter& painter, const QRect& control, const QColor& border, const QColor& fill = Qt::white)
{
    painter.save();
    Antialias(painter);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawPath(RoundedRect(QRectF(control).adjusted(-1.5, -1.5, 1.5, 1.5), 3));
    painter.restore();
}

void DrawLabel(QPainter& painter, const QRect& rect, const QString& text, const QColor& color)
{
    painter.save();
    Antialias(painter);
    painter.setFont(UiFont(11, true));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, text);
    painter.restore();
}

} // namespace

QImage SendBackground()
{
    QImage image = NewImage(410, 200);
    QPainter painter(&image);
    FillGradient(painter, image.rect(), colors::kSendTop, colors::kSendBottom);
    DrawWatermark(painter, QRectF(212, 0, 198, 200), Qt::white);
    // A hairline frame keeps the window's edge visible on a light desktop.
    painter.setPen(colors::kSendLine);
    painter.drawRect(0, 0, 409, 199);
    DrawPaper(painter, QRectF(8.5, 8.5, 203, 183), colors::kSendLine);
    // The title line sits above the body: a rule between the two.
    painter.setPen(QColor(226, 234, 243));
    painter.drawLine(15, 36, 204, 36);

    DrawLabel(painter, QRect(216, 138, 72, 18), QStringLiteral("From"), colors::kBlueDark);
    DrawLabel(painter, QRect(216, 160, 52, 18), QStringLiteral("To"), colors::kBlueDark);
    DrawField(painter, QRect(295, 138, 100, 18), colors::kSendLine);
    DrawField(painter, QRect(295, 160, 100, 18), colors::kSendLine);

    // A small hint under the mark: what the stamp does.
    Antialias(painter);
    painter.setFont(UiFont(10));
    painter.setPen(QColor(70, 98, 130));
    painter.drawText(QRect(216, 82, 116, 30), Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("Write, then press\nthe stamp to send"));
    return image;
}

QImage ReceiveBackground()
{
    QImage image = NewImage(410, 200);
    QPainter painter(&image);
    FillGradient(painter, image.rect(), colors::kReceiveTop, colors::kReceiveBottom);
    DrawWatermark(painter, QRectF(212, 0, 198, 200), Qt::white);
    painter.setPen(colors::kReceiveLine);
    painter.drawRect(0, 0, 409, 199);
    DrawPaper(painter, QRectF(8.5, 8.5, 203, 183), colors::kReceiveLine);
    painter.setPen(QColor(243, 232, 220));
    painter.drawLine(15, 36, 204, 36);
    painter.drawLine(15, 164, 204, 164);

    // Behind the counter "n/m" and the time line.
    DrawField(painter, QRect(261, 10, 31, 19), colors::kReceiveLine, QColor(255, 252, 247));
    Antialias(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 120));
    painter.drawPath(RoundedRect(QRectF(214, 119.5, 188, 19), 9));

    DrawLabel(painter, QRect(216, 143, 72, 18), QStringLiteral("From"), colors::kOrangeDark);
    DrawLabel(painter, QRect(216, 170, 72, 18), QStringLiteral("To"), colors::kOrangeDark);
    DrawField(painter, QRect(295, 143, 100, 18), colors::kReceiveLine, QColor(255, 252, 247));
    DrawField(painter, QRect(295, 170, 100, 18), colors::kReceiveLine, QColor(255, 252, 247));
    return image;
}

QImage NetworkBackground()
{
    QImage image = NewImage(250, 305);
    QPainter painter(&image);
    FillGradient(painter, image.rect(), colors::kSendTop, colors::kSendBottom);
    DrawWatermark(painter, QRectF(0, 150, 250, 155), Qt::white);
    painter.setPen(colors::kSendLine);
    painter.drawRect(0, 0, 249, 304);
    // The tree fills (15, 15)-(235, 255); the window draws its right and bottom edge itself.
    DrawPaper(painter, QRectF(11.5, 11.5, 227, 247), colors::kSendLine);
    return image;
}

} // namespace skin
