/*
 * Places the buddy pickers' shared Ok and Cancel buttons and closes the dialog only after the
 * list's checked rows have been copied out.
 */
#include "buddy/BuddyPickDlg.h"

#include "buddy/BuddyPickList.h"
#include "contacts/EditorLook.h"
#include "controls/NewButton.h"

CBuddyPickDlg::CBuddyPickDlg(QWidget* parent) : CSkinnedDialog(parent, false) {}

CBuddyPickDlg::~CBuddyPickDlg() = default;

void CBuddyPickDlg::CreateOkCancel(int width, int height)
{
    // Ok starts 69 pixels left of the centre and Cancel 69 to the right of Ok, both 25 pixels
    // above the bottom: for a width of 320, Ok is at 91 and Cancel at 160.
    const int okLeft = width / 2 - 69;
    const int top = height - 25;
    m_pOk = MakeSkinnedButton(this, IDOK, "Ok", 0, okLeft, top);
    m_pCancel = MakeSkinnedButton(this, IDCANCEL, "Cancel", 1, okLeft + 69, top);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CBuddyPickDlg::EndWithPicks()
{
    m_picks = m_pList->GetPicks();
    EndDialog(IDOK);
}
