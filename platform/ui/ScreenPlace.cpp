/*
 * Places a window at a wanted top-left corner, pulled just far enough inward that it fits the
 * available area of the screen it lands on.
 */
#include "platform/ui/ScreenPlace.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void MoveOnScreen(QWidget* window, const QPoint& topLeft)
{
    const QSize size = window->frameGeometry().size();
    QRect place(topLeft, size);
    // The screen is chosen by the centre of the window's would-be rectangle, then by the corner,
    // then by the window's current screen; with none, the corner is used unchanged.
    QScreen* screen = QGuiApplication::screenAt(place.center());
    if (!screen)
        screen = QGuiApplication::screenAt(topLeft);
    if (!screen)
        screen = window->screen();
    if (!screen) {
        window->move(topLeft);
        return;
    }
    // QRect's right() is left + width - 1, hence the + 1: on an area whose right() is 1919, a
    // window 400 wide may start no further right than 1520.
    const QRect area = screen->availableGeometry();
    // A window larger than the area keeps its top-left corner on it.
    place.moveLeft(
        std::clamp(place.left(), area.left(), std::max(area.left(), area.right() - size.width() + 1)));
    place.moveTop(
        std::clamp(place.top(), area.top(), std::max(area.top(), area.bottom() - size.height() + 1)));
    window->move(place.topLeft());
}
