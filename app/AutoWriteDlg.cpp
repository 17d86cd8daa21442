/*
 * Ties the canned-text chooser to the auto-write list, caption string 1019 and the auto-write
 * editor.
 */
#include "app/AutoWriteDlg.h"

#include "app/EditAutoWriteDlg.h"

CAutoWriteDlg::CAutoWriteDlg(CMessageDraft& owner, CWindowPlacement& placement, QWidget* parent)
    : CCannedTextDlg(owner, placement, CCannedTexts::autoWrite, 1019, parent)
{
}

std::unique_ptr<CEditCannedTextDlg> CAutoWriteDlg::MakeEditor()
{
    return std::make_unique<CEditAutoWriteDlg>(this);
}
