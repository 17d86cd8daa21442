#pragma once

#include <QPoint>

class QWidget;

// Moves a top-level window so that its top-left corner stands at topLeft, or
// as near to it as keeps the whole window on the available area of the
// screen it lands on. Dialogs open at a fixed offset from the window that
// opened them; near the screen's edge that offset would put their buttons
// out of reach. Call it once the window has its size.
void MoveOnScreen(QWidget* window, const QPoint& topLeft);
