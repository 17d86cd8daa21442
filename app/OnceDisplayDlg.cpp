#include "app/OnceDisplayDlg.h"

COnceDisplayDlg::COnceDisplayDlg(QWidget* parent) : CSkinnedDialog(parent) {}
COnceDisplayDlg::~COnceDisplayDlg() = default;
int COnceDisplayDlg::OnCreate()
{
    return 0;
}
BOOL COnceDisplayDlg::OnInitDialog()
{
    return TRUE;
}
void COnceDisplayDlg::OnOK()
{
    EndDialog(IDOK);
}
