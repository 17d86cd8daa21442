#include "app/ReceiveMessageDlg.h"

#include "app/WspDlg.h"

CReceiveMessageDlg::CReceiveMessageDlg(CWspDlg* owner) : CSkinnedDialog(nullptr), m_pOwner(owner) {}
CReceiveMessageDlg::~CReceiveMessageDlg() = default;
BOOL CReceiveMessageDlg::Create()
{
    return FALSE;
}
void CReceiveMessageDlg::ShowLatest() {}
void CReceiveMessageDlg::ApplySkin() {}
void CReceiveMessageDlg::OnPrevious() {}
void CReceiveMessageDlg::OnNext() {}
void CReceiveMessageDlg::OnDelete() {}
void CReceiveMessageDlg::OnStore() {}
void CReceiveMessageDlg::OnReply() {}
void CReceiveMessageDlg::OnPrint() {}
void CReceiveMessageDlg::OnShowPrivate() {}
void CReceiveMessageDlg::OnAddToAddressBook() {}
void CReceiveMessageDlg::OnSelectMessage(int) {}
int CReceiveMessageDlg::OnCreate()
{
    return 0;
}
BOOL CReceiveMessageDlg::OnInitDialog()
{
    return TRUE;
}
void CReceiveMessageDlg::OnDestroy() {}
void CReceiveMessageDlg::paintEvent(QPaintEvent* event)
{
    CSkinnedDialog::paintEvent(event);
}
void CReceiveMessageDlg::showEvent(QShowEvent* event)
{
    CSkinnedDialog::showEvent(event);
}
void CReceiveMessageDlg::closeEvent(QCloseEvent* event)
{
    CSkinnedDialog::closeEvent(event);
}
void CReceiveMessageDlg::moveEvent(QMoveEvent* event)
{
    CSkinnedDialog::moveEvent(event);
}
void CReceiveMessageDlg::mousePressEvent(QMouseEvent* event)
{
    CSkinnedDialog::mousePressEvent(event);
}
void CReceiveMessageDlg::mouseMoveEvent(QMouseEvent* event)
{
    CSkinnedDialog::mouseMoveEvent(event);
}
void CReceiveMessageDlg::mouseReleaseEvent(QMouseEvent* event)
{
    CSkinnedDialog::mouseReleaseEvent(event);
}
void CReceiveMessageDlg::keyPressEvent(QKeyEvent* event)
{
    CSkinnedDialog::keyPressEvent(event);
}
void CReceiveMessageDlg::contextMenuEvent(QContextMenuEvent* event)
{
    CSkinnedDialog::contextMenuEvent(event);
}
bool CReceiveMessageDlg::eventFilter(QObject* watched, QEvent* event)
{
    return CSkinnedDialog::eventFilter(watched, event);
}
