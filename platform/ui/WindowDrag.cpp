/*
 * Moves a window by hand from mouse events: a left press records the pointer's offset from the
 * window's corner, and moves with the button held keep that offset until the left release.
 */
#include "platform/ui/WindowDrag.h"

#include <QMouseEvent>
#include <QWidget>

void CWindowDrag::Start(const QMouseEvent& press)
{
    m_dragging = true;
    // A press at (300,200) on a window at (250,150) stores (50,50), so a move to (310,205) then
    // places it at (260,155).
    m_offset = press.globalPosition().toPoint() - m_window->pos();
}

bool CWindowDrag::Track(const QEvent& event)
{
    if (!m_dragging)
        return false;
    if (event.type() == QEvent::MouseMove) {
        const auto& move = static_cast<const QMouseEvent&>(event);
        if (!(move.buttons() & Qt::LeftButton))
            return false;
        m_window->move(move.globalPosition().toPoint() - m_offset);
        return true;
    }
    if (event.type() == QEvent::MouseButtonRelease) {
        if (static_cast<const QMouseEvent&>(event).button() != Qt::LeftButton)
            return false;
        m_dragging = false;
        return true;
    }
    return false;
}

bool CWindowDrag::DragByBody(const QEvent& event)
{
    if (event.type() == QEvent::MouseButtonPress) {
        const auto& press = static_cast<const QMouseEvent&>(event);
        if (press.button() != Qt::LeftButton)
            return false;
        Start(press);
        return true;
    }
    return Track(event);
}
