#include "app/PasswordDlg.h"

CPasswordDlg::CPasswordDlg(QWidget* parent) : CSkinnedDialog(parent) {}
CPasswordDlg::~CPasswordDlg() = default;
int CPasswordDlg::OnCreate()
{
    return 0;
}
BOOL CPasswordDlg::OnInitDialog()
{
    return TRUE;
}
void CPasswordDlg::OnOK()
{
    EndDialog(IDOK);
}
