#pragma once

#include "app/EditCannedTextDlg.h"

// The editor of one auto-write text.
class CEditAutoWriteDlg : public CEditCannedTextDlg
{
public:
    explicit CEditAutoWriteDlg(QWidget* parent = nullptr);
};
