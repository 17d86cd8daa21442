#include "app/AutoReplyDlg.h"

#include "app/EditAutoReplyDlg.h"

CAutoReplyDlg::CAutoReplyDlg(CWspServices& owner, QWidget* parent)
    : CCannedTextDlg(owner, CCannedTexts::autoReply, 1022, parent)
{
}

std::unique_ptr<CEditCannedTextDlg> CAutoReplyDlg::MakeEditor()
{
    return std::make_unique<CEditAutoReplyDlg>(this);
}
