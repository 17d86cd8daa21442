/*
 * Holds the shared helpers of the skin generator: the error exit, image creation and cropping,
 * joining cells into strips, fonts, common shapes, and the two bitmap writers. New canvases and
 * crops are both premultiplied ARGB32, so drawing one onto another needs no conversion. Every
 * failure path ends in Fail, which prints and exits, so callers never check a result.
 */
#include "SkinGen.h"

#include <QDataStream>
#include <QFile>
#include <QFontMetricsF>
#include <QLinearGradient>

#include <cstdio>
#include <cstdlib>

namespace skin {

// Prints the message with the tool's prefix to stderr and exits with status 1. Because Fail is
// declared noreturn, callers need no code after it.
void Fail(const QString& message)
{
    std::fprintf(stderr, "tw_skingen: %s\n", qPrintable(message));
    std::exit(1); // NOLINT(concurrency-mt-unsafe): the generator runs one thread
}

const std::vector<FrameTint>& FrameTints()
{
    // The tints are built once, on the first call, and are ordered by frame image index.
    static const std::vector<FrameTint> tints = {
        {QColor(181, 214, 231), QColor(107, 165, 198)},
        {QColor(181, 239, 206), QColor(99, 190, 146)},
        {QColor(255, 247, 156), QColor(222, 196, 60)},
    };
    return tints;
}

QImage NewImage(int width, int height, const QColor& fill)
{
    // The format is premultiplied ARGB32. The header's default fill is white, so the image is
    // opaque unless a transparent colour is passed.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

QImage Crop(const QImage& background, int x, int y, int width, int height)
{
    // The crop is converted to the same premultiplied format that NewImage produces.
    return background.copy(x, y, width, height).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage Strip(const std::vector<QImage>& cells)
{
    if (cells.empty())
        Fail("empty strip");
    // The cell size comes from the first cell, and the strip is that many cells wide. For example,
    // four 20 x 20 cells give an 80 x 20 strip, with cell i at x = 20·i.
    const int w = cells.front().width();
    const int h = cells.front().height();
    QImage strip = NewImage(w * static_cast<int>(cells.size()), h);
    QPainter painter(&strip);
    // Cells are copied as they are, transparent pixels included.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].size() != QSize(w, h))
            Fail("cells of unequal size");
        painter.drawImage(static_cast<int>(i) * w, 0, cells[i]);
    }
    return strip;
}

QFont UiFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont FittingFont(const QString& text, int width, int pixelSize, bool bold)
{
    // Sizes are tried from pixelSize down to 8, and the first one whose measured advance fits is
    // returned. If none fits, or pixelSize is 7 or less, size 7 is returned without measuring, so
    // the text may still be wider than width.
    for (int size = pixelSize; size > 7; --size) {
        const QFont font = UiFont(size, bold);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width)
            return font;
    }
    return UiFont(7, bold);
}

void Antialias(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

QPainterPath RoundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void DrawShadow(QPainter& painter, const QRectF& rect, qreal radius, int depth, int alpha)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    // Layers run from the largest to the smallest, each with alpha/(i+1), and they pile up toward
    // the middle. Each layer reaches i pixels further down but only i-2 further up, which puts the
    // shadow below the shape. With depth 4 and alpha 90, the outer layer grows by 3 on each side,
    // 2 upward and 4 downward at alpha 18. The inner layer is the rect moved down 1 px at alpha
    // 45.
    for (int i = depth; i >= 1; --i) {
        QColor shade(20, 40, 70, alpha / (i + 1));
        painter.setBrush(shade);
        painter.drawPath(RoundedRect(rect.adjusted(-i + 1, -i + 2, i - 1, i), radius + i));
    }
    painter.restore();
}

void DrawMark(QPainter& painter, const QRectF& rect, const QColor& first, const QColor& second)
{
    // Two wisps riding one behind the other: a wave and its echo, offset.
    painter.save();
    Antialias(painter);
    const qreal w = rect.width();
    const qreal h = rect.height();
    auto wisp = [&](qreal y, qreal shift, const QColor& color) {
        QPainterPath path;
        path.moveTo(rect.left() + shift, y);
        path.cubicTo(rect.left() + shift + w * 0.3, y - h * 0.45, rect.left() + shift + w * 0.45,
                     y + h * 0.45, rect.left() + shift + w * 0.8, y - h * 0.1);
        // The stroke width grows with the rect's height but never drops below 1.7 px.
        QPen pen(color, std::max<qreal>(1.7, h / 6));
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    };
    wisp(rect.top() + h * 0.38, 0, first);
    // The second wisp is lower and shifted right by 0.2·w. Since each wisp spans 0.8·w, the echo
    // ends exactly at the rect's right edge.
    wisp(rect.top() + h * 0.72, w * 0.2, second);
    painter.restore();
}

void SaveBitmap(const QImage& image, const QString& path)
{
    // Converting to RGB888 drops any alpha, and the "BMP" format is forced whatever the path's
    // extension.
    if (!image.convertToFormat(QImage::Format_RGB888).save(path, "BMP"))
        Fail("cannot write " + path);
}

void SaveBitmapWithAlpha(const QImage& image, const QString& path)
{
    // A 32-bit Windows bitmap with a version 4 header whose bit fields name
    // an alpha channel; rows stored bottom up, blue, green, red, alpha.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    constexpr quint32 kFileHeader = 14;
    constexpr quint32 kInfoHeader = 108;
    // At 32 bits per pixel every row is already a multiple of 4 bytes, so the pixel data needs no
    // row padding.
    const quint32 data = static_cast<quint32>(argb.width()) * static_cast<quint32>(argb.height()) * 4;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(kFileHeader + kInfoHeader + data) << quint16(0) << quint16(0)
        << quint32(kFileHeader + kInfoHeader);
    // The positive height marks bottom-up rows, and 2835 pixels per metre is about 72 dpi.
    out << kInfoHeader << qint32(argb.width()) << qint32(argb.height()) << quint16(1) << quint16(32)
        << quint32(3) /* BI_BITFIELDS */ << data << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    // These masks match QRgb's 0xAARRGGBB layout. Written little-endian, each pixel lands as blue,
    // green, red, alpha bytes.
    out << quint32(0x00FF0000) << quint32(0x0000FF00) << quint32(0x000000FF) << quint32(0xFF000000);
    out << quint32(0x73524742);  // "sRGB"
    for (int i = 0; i < 12; ++i) // end points and gamma, unused with sRGB
        out << quint32(0);
    for (int y = argb.height() - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            out << quint32(row[x]);
    }
    QFile file(path);
    // The whole buffer goes out in one write, and a short write counts as failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        Fail("cannot write " + path);
}

} // namespace skin
