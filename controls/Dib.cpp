#include "controls/Dib.h"

#include "platform/ui/QtString.h"

#include <QImageReader>
#include <QPainter>

namespace {

QImage Normalised(QImage image)
{
    if (image.isNull())
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

} // namespace

CDib::CDib(const CString& path)
{
    // Skin strips are named ".img" but hold ordinary bitmaps: go by content.
    QImageReader reader(ToQString(path));
    reader.setDecideFormatFromContent(true);
    m_image = Normalised(reader.read());
}

CDib::CDib(QImage image) : m_image(Normalised(std::move(image))) {}

bool CDib::HasFrame(int index, int w) const
{
    // Checked before index * w is formed, so no index can overflow it.
    return index >= 0 && w > 0 && index < m_image.width() / w;
}

BOOL CDib::Draw(QPainter& painter, int x, int y) const
{
    const CSize size = GetSize();
    return Draw(painter, CRect(x, y, x + size.cx, y + size.cy), nullptr);
}

BOOL CDib::Draw(QPainter& painter, int x, int y, int w, int h) const
{
    return Draw(painter, CRect(x, y, x + w, y + h), nullptr);
}

BOOL CDib::DrawFrame(int x, int y, int index, int w, int h, QPainter& painter) const
{
    if (!HasFrame(index, w))
        return FALSE;
    const CRect src(index * w, 0, (index + 1) * w, h);
    return Draw(painter, CRect(x, y, x + w, y + h), &src);
}

BOOL CDib::DrawFrame(const CRect& dst, int index, int w, QPainter& painter) const
{
    if (!HasFrame(index, w))
        return FALSE;
    const CRect src(index * w, 0, (index + 1) * w, GetSize().cy);
    return Draw(painter, dst, &src);
}

BOOL CDib::Draw(QPainter& painter, const CRect& dst, const CRect* src) const
{
    if (!IsLoaded() || dst.IsRectEmpty())
        return FALSE;
    const CRect whole(0, 0, m_image.width(), m_image.height());
    const CRect from = src ? *src : whole;
    if (from.IsRectEmpty() || from.left < 0 || from.top < 0 || from.left >= whole.right ||
        from.top >= whole.bottom)
        return FALSE;
    // A source that runs past the picture's right or bottom edge (a strip
    // cell taller than the strip) draws what the picture holds, at the same
    // scale, and leaves the rest of the destination as it was.
    const QRect source = from.ToQRect().intersected(whole.ToQRect());
    const qreal scaleX = qreal(dst.Width()) / from.Width();
    const qreal scaleY = qreal(dst.Height()) / from.Height();
    const QRect target(dst.left, dst.top, qRound(source.width() * scaleX), qRound(source.height() * scaleY));
    if (target.size() == source.size()) {
        painter.drawImage(target.topLeft(), m_image, source);
        return TRUE;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, m_image, source);
    painter.restore();
    return TRUE;
}

void PaintSkinBackground(QPainter& painter, const CDib* picture, const QRect& area, const QColor& fallback)
{
    if (picture && picture->IsLoaded())
        picture->Draw(painter, 0, 0);
    else
        painter.fillRect(area, fallback);
}
