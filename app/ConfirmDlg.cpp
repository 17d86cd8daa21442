#include "app/ConfirmDlg.h"

#include "app/WspDlg.h"

CConfirmDlg::CConfirmDlg(CWspDlg* owner) : m_pOwner(owner) {}
CConfirmDlg::~CConfirmDlg() = default;
BOOL CConfirmDlg::Create()
{
    return FALSE;
}
void CConfirmDlg::AddItem(const CString&, int) {}
void CConfirmDlg::ClearList() {}
int CConfirmDlg::GetItemCount() const
{
    return 0;
}
CString CConfirmDlg::GetItemText(int) const
{
    return {};
}
void CConfirmDlg::Reposition() {}
int CConfirmDlg::OnCreate()
{
    return CResizingDlg::OnCreate();
}
void CConfirmDlg::LayoutControls() {}
void CConfirmDlg::OnCloseButton() {}
void CConfirmDlg::keyPressEvent(QKeyEvent* event)
{
    CResizingDlg::keyPressEvent(event);
}
