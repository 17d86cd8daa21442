#include "contacts/EditorLook.h"

#include "controls/NewButton.h"
#include "core/ProgramDirectory.h"
#include "platform/ui/ControlId.h"

#include <QPalette>
#include <QWidget>

void PaintWhite(QWidget* window)
{
    QPalette white = window->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    window->setPalette(white);
    window->setAutoFillBackground(true);
}

CNewButton* MakeSkinnedButton(QWidget* parent, int id, const CString& caption, int frame, int left, int top)
{
    return CNewButton::CreateDialogButton(parent, id, caption, frame, left, top);
}
