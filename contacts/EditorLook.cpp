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
    auto* button = new CNewButton(caption, parent);
    SetDlgCtrlID(button, id);
    button->setGeometry(left, top, 59, 15);
    button->setAutoDefault(false);
    button->SetSkin(GetProgramDirectory() + "/", "Button1U.img", "Button1D.img", "Button1X.img",
                    "Button1H.img", 59, 15, frame, frame, frame, frame);
    return button;
}
