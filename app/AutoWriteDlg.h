#pragma once

#include "app/CannedTextDlg.h"

// The chooser of the auto-write texts.
class CAutoWriteDlg : public CCannedTextDlg
{
public:
    CAutoWriteDlg(CMessageDraft& owner, CWindowPlacement& placement, QWidget* parent = nullptr);

protected:
    std::unique_ptr<CEditCannedTextDlg> MakeEditor() override;
};
