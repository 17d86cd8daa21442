#pragma once

#include <QPoint>

class QEvent;
class QMouseEvent;
class QWidget;

// Moves a window with the pointer, for windows that are dragged by their
// body rather than by a caption: from a press, each move with the left
// button held places the window so that the pressed point stays under the
// pointer, until the left button is released.
//
// The window is moved by hand (QWidget::move) rather than handed to the
// window manager (QWindow::startSystemMove), which does nothing offscreen
// and on some X11 window managers; moving by hand works everywhere, and the
// window's moveEvent sees every step.
class CWindowDrag
{
public:
    explicit CWindowDrag(QWidget* window) : m_window(window) {}

    // Starts a drag at this press; the caller has chosen the button and the spot.
    void Start(const QMouseEvent& press);
    // Feeds a mouse event to a drag under way: a move with the left button
    // held moves the window, the left button's release ends the drag. True
    // when the event belonged to the drag and is used up.
    bool Track(const QEvent& event);
    // For a window dragged by any part of it that does not take the press
    // itself: a left press starts a drag, then as Track.
    bool DragByBody(const QEvent& event);
    bool IsDragging() const { return m_dragging; }

private:
    QWidget* m_window;
    bool m_dragging = false;
    // Where the press was, from the window's top-left corner.
    QPoint m_offset;
};
