/*
 * Ties the canned-text chooser to the auto-reply list, caption string 1022 and the auto-reply
 * editor.
 */
#include "app/AutoReplyDlg.h"

#include "app/EditAutoReplyDlg.h"

CAutoReplyDlg::CAutoReplyDlg(CMessageDraft& owner, CWindowPlacement& placement, QWidget* parent)
    : CCannedTextDlg(owner, placement, CCannedTexts::autoReply, 1022, parent)
{
}

std::unique_ptr<CEditCannedTextDlg> CAutoReplyDlg::MakeEditor()
{
    return std::make_unique<CEditAutoReplyDlg>(this);
}
