#pragma once

#include "app/EditCannedTextDlg.h"

// The editor of one auto-reply text.
class CEditAutoReplyDlg : public CEditCannedTextDlg
{
public:
    explicit CEditAutoReplyDlg(QWidget* parent = nullptr);
};
