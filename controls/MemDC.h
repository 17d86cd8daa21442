#pragma once

#include "platform/ui/Rect.h"

#include <QImage>
#include <QPainter>

#include <optional>

// Drawing that goes to an off-screen picture first and onto the target in
// one step when the object goes out of scope, so a control that paints in
// layers does not flicker. Draw through Painter() in the target's own
// coordinates. When the target is a printer, drawing goes straight to it.
class CMemDC
{
public:
    // Covers the target's clip box (its whole device when it does not clip).
    explicit CMemDC(QPainter& target);
    // Covers rect, always off-screen.
    CMemDC(QPainter& target, const CRect& rect);
    ~CMemDC();
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    QPainter& Painter() { return m_painter ? *m_painter : m_target; }
    QPainter* operator->() { return &Painter(); }
    bool IsOffScreen() const { return m_offScreen; }
    const CRect& GetRect() const { return m_rect; }

private:
    void Begin();

    QPainter& m_target;
    CRect m_rect;
    bool m_offScreen = true;
    QImage m_image;
    std::optional<QPainter> m_painter;
};
