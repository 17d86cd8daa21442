#pragma once

#include "platform/base/String.h"

class CNewButton;
class QWidget;

// What the address book's windows share: skinned buttons of 59 by 15 pixels
// from the program directory's Button1 strips.
CNewButton* MakeSkinnedButton(QWidget* parent, int id, const CString& caption, int frame, int left, int top);
