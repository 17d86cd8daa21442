#pragma once

#include "app/CannedTextDlg.h"

// The chooser of the auto-reply texts.
class CAutoReplyDlg : public CCannedTextDlg
{
public:
    CAutoReplyDlg(CMessageDraft& owner, CWindowPlacement& placement, QWidget* parent = nullptr);

protected:
    std::unique_ptr<CEditCannedTextDlg> MakeEditor() override;
};
