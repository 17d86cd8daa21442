#pragma once

#include "app/CannedTextDlg.h"

// The chooser of the auto-write texts.
class CAutoWriteDlg : public CCannedTextDlg
{
public:
    explicit CAutoWriteDlg(CWspServices& owner, QWidget* parent = nullptr);

protected:
    std::unique_ptr<CEditCannedTextDlg> MakeEditor() override;
};
