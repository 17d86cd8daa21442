// Private chat from the send window: the Chat button's menu, the request
// handshake over control tags and the three windows of a private chat.
#include "app/WspDlg.h"

#include "appcore/PopupPacket.h"
#include "chat/PrivateChatDlg.h"
#include "chat/PrivateChatMessages.h"
#include "chat/ReceiveChatRequestDlg.h"
#include "chat/SendChatRequestDlg.h"
#include "contactsui/SelectIPDlg.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/StringTable.h"

#include <QLabel>

namespace {

constexpr UINT IDS_REJECT_PRIVATE_CHAT = 1263;
constexpr UINT IDS_FINISHED_PRIVATE_CHAT = 1264;

} // namespace

void CWspDlg::RegisterPrivateChatHandlers()
{
    OnMessage(WM_PRIVATE_CHAT_CLOSED, [this](const CUserMessage&) {
        if (!m_pPrivateChatDlg)
            return LRESULT(0);
        const CString peer = m_pPrivateChatDlg->GetPeerAddress();
        ClosePrivateChatWindow();
        SendUdpString(peer, PopupPacket::MakeTag("PE", GetFullName()));
        SetPrivateChatFree(TRUE);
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

CPrivateChatDlg* CWspDlg::GetPrivateChatDlg() const
{
    return m_pPrivateChatDlg;
}

CSendChatRequestDlg* CWspDlg::GetSendChatRequestDlg() const
{
    return m_pSendChatRequestDlg;
}

CReceiveChatRequestDlg* CWspDlg::GetReceiveChatRequestDlg() const
{
    return m_pReceiveChatRequestDlg;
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
    m_pPrivateChatDlg = new CPrivateChatDlg(name, ip, this, this);
    m_pPrivateChatDlg->Create();
    // The chat windows' always-on-top flag.
    if (m_bChatOnTop)
        m_pPrivateChatDlg->SetTopMost(true);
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
    // One private chat at a time: a request or chat already open stays.
    if (ip.IsEmpty() || ip == m_strOwnIP || HasPrivateChatWindow())
        return;
    SendUdpString(ip, PopupPacket::MakeTag("PR", GetFullName(), m_strOwnIP));
    SetPrivateChatFree(FALSE);
    m_pSendChatRequestDlg = new CSendChatRequestDlg(name, ip, this);
}

void CWspDlg::CancelChatRequest(const CString& ip)
{
    CloseSendChatRequest();
    SetPrivateChatFree(TRUE);
    SendUdpString(ip, PopupPacket::MakeTag("PC", GetFullName()));
}

void CWspDlg::AcceptChatRequest(const CString& name, const CString& ip)
{
    CloseReceiveChatRequest();
    SendUdpString(ip, PopupPacket::MakeTag("PA", GetFullName(), m_strOwnIP));
    OpenPrivateChat(name, ip);
}

void CWspDlg::RejectChatRequest(const CString& ip)
{
    CloseReceiveChatRequest();
    SendUdpString(ip, PopupPacket::MakeTag("PJ", GetFullName()));
    SetPrivateChatFree(TRUE);
}

void CWspDlg::OnTagChatRequest(const CString& name, const CString& source)
{
    if (source.IsEmpty() || source == m_strOwnIP)
        return;
    // Busy with a request either way or with a chat: the first stays, the
    // caller hears that this side is busy.
    if (HasPrivateChatWindow()) {
        SendUdpString(source, PopupPacket::MakeTag("PB", GetFullName(), m_strOwnIP));
        return;
    }
    SetPrivateChatFree(FALSE);
    m_pReceiveChatRequestDlg = new CReceiveChatRequestDlg(name, source, this);
}

void CWspDlg::OnTagChatAccepted(const CString& name, const CString& source)
{
    // Only the peer this copy is calling can accept.
    if (!m_pSendChatRequestDlg || m_pSendChatRequestDlg->GetAddress() != source)
        return;
    CloseSendChatRequest();
    OpenPrivateChat(name, source);
}

void CWspDlg::OnTagChatBusy(const CString& name, const CString& source)
{
    // The called peer is in another chat: the calling window says so and
    // stays until its Stop.
    if (!m_pSendChatRequestDlg || m_pSendChatRequestDlg->GetAddress() != source)
        return;
    if (auto* text = GetDlgItemAs<QLabel>(m_pSendChatRequestDlg, CChatRequestDlg::IDC_TEXT))
        text->setText(QString::fromUtf8((name.IsEmpty() ? source : name).c_str()) +
                      QStringLiteral(" is busy."));
}

void CWspDlg::OnTagChatRejected(const CString& name, const CString& source)
{
    if (!m_pSendChatRequestDlg || m_pSendChatRequestDlg->GetAddress() != source)
        return;
    CloseSendChatRequest();
    SetPrivateChatFree(TRUE);
    GetPrompt().MessageBox(this, name + LoadString(IDS_REJECT_PRIVATE_CHAT), "", MB_OK | MB_ICONINFORMATION);
}

void CWspDlg::OnTagChatCancelled(const CString&, const CString& source)
{
    // Only the caller of the waiting request can withdraw it; the ring stops with its window.
    if (!m_pReceiveChatRequestDlg || m_pReceiveChatRequestDlg->GetAddress() != source)
        return;
    CloseReceiveChatRequest();
    SetPrivateChatFree(TRUE);
}

void CWspDlg::OnTagChatEnded(const CString& name, const CString& source)
{
    // Only the peer of the open chat can end it.
    if (!m_pPrivateChatDlg || m_pPrivateChatDlg->GetPeerAddress() != source)
        return;
    ClosePrivateChatWindow();
    SetPrivateChatFree(TRUE);
    GetPrompt().MessageBox(this, name + LoadString(IDS_FINISHED_PRIVATE_CHAT), "",
                           MB_OK | MB_ICONINFORMATION);
}
