#include "app/AutoWriteDlg.h"

#include "app/EditAutoWriteDlg.h"

CAutoWriteDlg::CAutoWriteDlg(CWspServices& owner, QWidget* parent)
    : CCannedTextDlg(owner, CCannedTexts::autoWrite, 1019, parent)
{
}

std::unique_ptr<CEditCannedTextDlg> CAutoWriteDlg::MakeEditor()
{
    return std::make_unique<CEditAutoWriteDlg>(this);
}
