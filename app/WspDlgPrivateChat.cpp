// Private chat from the send window: the Chat button's menu and the three
// windows of a private chat, opened and closed as the messenger's handshake
// goes.
#include "app/WspDlg.h"

#include "appcore/PopupPacket.h"
#include "chat/PrivateChatDlg.h"
#include "chat/PrivateChatMessages.h"
#include "chat/ReceiveChatRequestDlg.h"
#include "chat/SendChatRequestDlg.h"
#include "contactsui/SelectIPDlg.h"
#include "messenger/Messenger.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/WindowStacking.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QLabel>

void CWspDlg::RegisterPrivateChatHandlers()
{
    OnMessage(WM_PRIVATE_CHAT_CLOSED, [this](const CUserMessage&) {
        if (!m_pPrivateChatDlg)
            return LRESULT(0);
        ClosePrivateChatWindow();
        m_messenger.EndPrivateChat();
        UpdateChatButton();
        return LRESULT(0);
    });
    // A request window closed by the window manager: as its Stop or Reject,
    // so the peer hears of it and private chat is free again.
    OnMessage(WM_SEND_CHAT_REQUEST_CLOSED, [this](const CUserMessage&) {
        if (m_pSendChatRequestDlg)
            CancelChatRequest(m_pSendChatRequestDlg->GetAddress());
        return LRESULT(0);
    });
    OnMessage(WM_RECEIVE_CHAT_REQUEST_CLOSED, [this](const CUserMessage&) {
        if (m_pReceiveChatRequestDlg)
            RejectChatRequest(m_pReceiveChatRequestDlg->GetAddress());
        return LRESULT(0);
    });
}

bool CWspDlg::HasPrivateChatWindow() const
{
    return m_pPrivateChatDlg || m_pSendChatRequestDlg || m_pReceiveChatRequestDlg;
}

void CWspDlg::ClosePrivateChatWindow()
{
    if (CPrivateChatDlg* chat = m_pPrivateChatDlg) {
        m_pPrivateChatDlg = nullptr;
        chat->DestroyWindow();
    }
}

void CWspDlg::CloseSendChatRequest()
{
    if (CSendChatRequestDlg* request = m_pSendChatRequestDlg) {
        m_pSendChatRequestDlg = nullptr;
        request->DestroyWindow();
    }
}

void CWspDlg::CloseReceiveChatRequest()
{
    if (CReceiveChatRequestDlg* request = m_pReceiveChatRequestDlg) {
        m_pReceiveChatRequestDlg = nullptr;
        request->StopRing();
        request->DestroyWindow();
    }
}

void CWspDlg::OpenPrivateChat(const CString& name, const CString& ip)
{
    ClosePrivateChatWindow();
    m_pPrivateChatDlg = new CPrivateChatDlg(name, ip, this, this, m_messenger);
    m_pPrivateChatDlg->Create();
    // Opened by the peer's answer, it never covers a dialog that waits for the user.
    KeepWaitingDialogInFront(m_pPrivateChatDlg);
    m_arrangement.AddChatWindow(m_pPrivateChatDlg);
}

void CWspDlg::SendChatNotification(UINT message)
{
    SendUserMessage(message);
}

void CWspDlg::OnButtonChat()
{
    TrackMenu(IDR_CHATMENU, QPoint(351, 28));
}

void CWspDlg::OnPrivateChat()
{
    CSelectIPDlg chooser(this);
    if (chooser.DoModal() != IDOK)
        return;
    const CString ip = chooser.GetIP();
    if (ip.IsEmpty() || ip == m_strOwnIP)
        return;
    RequestPrivateChat(chooser.GetName(), ip);
}

void CWspDlg::RequestPrivateChat(const CString& name, const CString& ip)
{
    // One private chat at a time: the messenger refuses a second.
    if (HasPrivateChatWindow() || !m_messenger.RequestPrivateChat(ip))
        return;
    UpdateChatButton();
    m_pSendChatRequestDlg = new CSendChatRequestDlg(name, ip, this);
}

void CWspDlg::CancelChatRequest(const CString& ip)
{
    CloseSendChatRequest();
    m_messenger.CancelChatRequest(ip);
    UpdateChatButton();
}

void CWspDlg::AcceptChatRequest(const CString& name, const CString& ip)
{
    CloseReceiveChatRequest();
    m_messenger.AcceptChatRequest(ip);
    OpenPrivateChat(name, ip);
}

void CWspDlg::RejectChatRequest(const CString& ip)
{
    CloseReceiveChatRequest();
    m_messenger.RejectChatRequest(ip);
    UpdateChatButton();
}

void CWspDlg::OnChatRequested(const CString& name, const CString& address)
{
    UpdateChatButton();
    m_pReceiveChatRequestDlg = new CReceiveChatRequestDlg(name, address, this);
    // Opened by a peer, it never covers a dialog that waits for the user.
    KeepWaitingDialogInFront(m_pReceiveChatRequestDlg);
}

void CWspDlg::OnChatAccepted(const CString& name, const CString& address)
{
    CloseSendChatRequest();
    OpenPrivateChat(name, address);
}

void CWspDlg::OnChatBusy(const CString& name, const CString& address)
{
    // The called peer is in another chat: the calling window says so and
    // stays until its Stop.
    if (!m_pSendChatRequestDlg)
        return;
    if (auto* text = GetDlgItemAs<QLabel>(m_pSendChatRequestDlg, CChatRequestDlg::IDC_TEXT))
        text->setText(QString::fromUtf8((name.IsEmpty() ? address : name).c_str()) +
                      QStringLiteral(" is busy."));
}

void CWspDlg::OnChatRejected(const CString& name, const CString&)
{
    CloseSendChatRequest();
    UpdateChatButton();
    ShowNetworkNotice(name + LoadString(IDS_REJECT_PRIVATE_CHAT), NoticeKind::ChatRejected);
}

void CWspDlg::OnChatCancelled(const CString&)
{
    // The ring stops with its window.
    CloseReceiveChatRequest();
    UpdateChatButton();
}

void CWspDlg::OnChatEnded(const CString& name, const CString&)
{
    ClosePrivateChatWindow();
    UpdateChatButton();
    ShowNetworkNotice(name + LoadString(IDS_FINISHED_PRIVATE_CHAT), NoticeKind::ChatEnded);
}
