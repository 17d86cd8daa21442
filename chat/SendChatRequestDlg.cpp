/*
 * The caller's side of a private-chat request: built and shown on construction, it adds one Stop
 * button. Stop, or Esc through OnCancel, withdraws the request through the owner, or destroys the
 * window when there is no owner.
 */
#include "chat/SendChatRequestDlg.h"

#include "chat/PrivateChatMessages.h"
#include "controls/NewButton.h"
#include "services/ChatServices.h"

CSendChatRequestDlg::CSendChatRequestDlg(const CString& name, const CString& address, CChatServices* owner)
    : CChatRequestDlg(name, address, owner)
{
    CreateModeless();
}

UINT CSendChatRequestDlg::GetClosedNotification() const
{
    return WM_SEND_CHAT_REQUEST_CLOSED;
}

int CSendChatRequestDlg::OnCreate()
{
    CChatRequestDlg::OnCreate();
    CNewButton* stop = AddButton(IDC_STOP, "Stop", 1, 190, 35);
    connect(stop, &QPushButton::clicked, this, [this] { OnStop(); });
    return 0;
}

void CSendChatRequestDlg::OnStop()
{
    if (m_pOwner)
        m_pOwner->CancelChatRequest(m_strAddress);
    else
        DestroyWindow();
}
