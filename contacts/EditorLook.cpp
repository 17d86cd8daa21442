/*
 * Makes the address book windows' buttons by passing every argument on to
 * CNewButton::CreateDialogButton.
 */
#include "contacts/EditorLook.h"

#include "controls/NewButton.h"
#include "core/ProgramDirectory.h"
#include "platform/ui/ControlId.h"

#include <QWidget>

CNewButton* MakeSkinnedButton(QWidget* parent, int id, const CString& caption, int frame, int left, int top)
{
    return CNewButton::CreateDialogButton(parent, id, caption, frame, left, top);
}
