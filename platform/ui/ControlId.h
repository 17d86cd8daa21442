#pragma once

#include "platform/base/String.h"

class QWidget;

// Controls are known by the numbers the windows give them, as the program's
// windows address them ("control 110", "button 246"). The number is kept on
// the widget itself.

void SetDlgCtrlID(QWidget* control, int id);
// 0 when the widget has no number.
int GetDlgCtrlID(const QWidget* control);

// The child of parent with that number: a direct child first, else the first
// deeper descendant; null when there is none.
QWidget* GetDlgItem(const QWidget* parent, int id);

template <typename T> T* GetDlgItemAs(const QWidget* parent, int id)
{
    return dynamic_cast<T*>(GetDlgItem(parent, id));
}

// The text a window or control shows: a top-level window's title, a label's,
// a button's or an edit's text. Unknown kinds of widget have no text.
void SetWindowText(QWidget* window, const CString& text);
CString GetWindowText(const QWidget* window);

// SetWindowText / GetWindowText of the child with that number; nothing (or an
// empty text) when there is no such child.
void SetDlgItemText(const QWidget* parent, int id, const CString& text);
CString GetDlgItemText(const QWidget* parent, int id);
