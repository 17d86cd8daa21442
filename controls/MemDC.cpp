#include "controls/MemDC.h"

#include <QPaintDevice>

CMemDC::CMemDC(QPainter& target) : m_target(target)
{
    const QPaintDevice* device = target.device();
    m_offScreen =
        device && device->devType() != QInternal::Printer && device->devType() != QInternal::Picture;
    if (!m_offScreen)
        return;
    if (target.hasClipping())
        m_rect = CRect(target.clipBoundingRect().toAlignedRect());
    else
        m_rect = CRect(0, 0, device->width(), device->height());
    Begin();
}

CMemDC::CMemDC(QPainter& target, const CRect& rect) : m_target(target), m_rect(rect)
{
    Begin();
}

void CMemDC::Begin()
{
    const qreal ratio = m_target.device() ? m_target.device()->devicePixelRatioF() : 1.0;
    // An empty rectangle still gets a picture to draw into; nothing of it is copied.
    const QSize size(qMax(1, m_rect.Width()), qMax(1, m_rect.Height()));
    m_image = QImage(size * ratio, QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(ratio);
    // What is not drawn leaves the target as it was.
    m_image.fill(Qt::transparent);
    m_painter.emplace(&m_image);
    m_painter->setFont(m_target.font());
    m_painter->translate(-m_rect.left, -m_rect.top);
}

CMemDC::~CMemDC()
{
    if (!m_offScreen || !m_painter)
        return;
    m_painter->end();
    if (!m_rect.IsRectEmpty())
        m_target.drawImage(QPoint(m_rect.left, m_rect.top), m_image);
}
