// The send window as the receiver of every pop-up message: texts from the
// UDP receiver and the mailslot, the answers that the receive mode and the
// header ask for, and the received-message window.
#include "app/WspDlg.h"

#include "app/AutoReplyDlg.h"
#include "app/AutoWriteDlg.h"
#include "app/CannedTexts.h"
#include "app/PopupPacket.h"
#include "app/ReceiveMessageDlg.h"
#include "controls/NewRichEdit.h"
#include "core/ControlTag.h"
#include "core/MailSlot.h"
#include "core/ReceivedText.h"
#include "core/UserMessages.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"

#include "platform/ui/QtString.h"
#include <QScopedValueRollback>
#include <QTimer>

void CWspDlg::RegisterReceiveHandlers()
{
    OnMessage(WM_UDP_CONTROL_TAG, [this](const CUserMessage& message) {
        if (const CReceivedText* received = message.Payload<CReceivedText>())
            DispatchTag(received->text, received->sourceAddress);
        return LRESULT(0);
    });
    // Messages from the network arrive in bursts: each is kept at once, the
    // received window shows the newest once the burst has been worked through.
    OnMessage(WM_UDP_POPUP_MESSAGE, [this](const CUserMessage& message) {
        if (const CReceivedText* received = message.Payload<CReceivedText>()) {
            const QScopedValueRollback defer(m_bDeferReceivedShow, true);
            OnPopupMessage(received->text, received->sourceAddress);
        }
        return LRESULT(0);
    });
    OnMessage(WM_MAILSLOT_MESSAGE, [this](const CUserMessage&) {
        const QScopedValueRollback defer(m_bDeferReceivedShow, true);
        OnMailslotMessage();
        return LRESULT(0);
    });
    OnMessage(WM_RECEIVE_WINDOW_CLOSED, [this](const CUserMessage&) {
        // The window deletes itself; only the pointer is forgotten here.
        m_pReceiveDlg = nullptr;
        return LRESULT(0);
    });
}

void CWspDlg::OnMailslotMessage()
{
    if (!m_pMailSlot)
        return;
    // Every text waiting is taken, so that none waits for a notice of its own.
    CString source;
    for (CString text = m_pMailSlot->GetNextMessage(&source); text != CMailSlot::kNoMessage;
         text = m_pMailSlot->GetNextMessage(&source)) {
        if (ControlTag::IsTag(text))
            DispatchTag(text, source);
        else
            OnPopupMessage(text, source);
    }
}

void CWspDlg::OnPopupMessage(const CString& packet, const CString& sourceAddress)
{
    ++m_nPopupsReceived;
    if (m_nReceiveMode == PopupPacket::kDeny)
        return;
    PopupPacket::Received received = PopupPacket::ParsePacket(packet);
    const PopupPacket::Answers answers = PopupPacket::Decide(m_nReceiveMode, received);
    // A message the full received list must drop is not confirmed or
    // answered: the sender would be told it arrived.
    if (answers.show && !m_received.HasRoomFor(*received.record)) {
        ShowReceivedMessage(std::move(received.record));
        return;
    }
    // The answers go to the machine that sent the datagram, never to an
    // address the packet names: otherwise any packet could turn this copy
    // against a third machine. A peer that sends its own address in the
    // header (as every copy does) sees no difference. The header's address
    // stays with the record, for the received window and its Reply.
    const CString& fullName = m_settings.m_strFullName;
    if (answers.receipt)
        SendAnswer(sourceAddress, PopupPacket::MakeTag("CF", fullName.IsEmpty() ? m_strOwnIP : fullName));
    if (answers.fileReceiver)
        SendAnswer(sourceAddress, PopupPacket::MakeTag("CA", fullName, m_strOwnIP));
    if (answers.show)
        ShowReceivedMessage(std::move(received.record));
    if (answers.autoReply && m_answerLimiter.Allow(sourceAddress, CAnswerLimiter::kAutoReply))
        SendAutoReply(sourceAddress, m_autoReply);
}

void CWspDlg::SendAnswer(const CString& address, const CString& text)
{
    if (m_answerLimiter.Allow(address, CAnswerLimiter::kAnswer))
        SendUdpString(address, text);
}

void CWspDlg::ShowReceivedMessage(std::unique_ptr<CWSPMessageData> msg)
{
    if (!m_received.Append(std::move(msg))) {
        // Full: the message is dropped (and counted). The user hears of it
        // once, from the event loop rather than in the middle of a burst.
        if (!m_bReceivedFullTold) {
            m_bReceivedFullTold = true;
            QTimer::singleShot(0, this, [this] {
                GetPrompt().MessageBox(
                    this,
                    StringFormat("Too many messages are waiting to be read (at most %d, or %zu MB). New "
                                 "messages are dropped until some are read or deleted.",
                                 CReceivedList::kMaxMessages, CReceivedList::kMaxBytes >> 20),
                    "", MB_OK | MB_ICONEXCLAMATION);
            });
        }
        return;
    }
    if (m_bDeferReceivedShow) {
        // Showing each message of a burst of thousands would keep the window
        // from its user: the list holds them all, and the window is brought
        // up to date once, from the event loop, after what is queued now.
        if (!m_bReceivedShowPending) {
            m_bReceivedShowPending = true;
            QTimer::singleShot(0, this, [this] {
                m_bReceivedShowPending = false;
                ShowNewestReceived();
            });
        }
        return;
    }
    ShowNewestReceived();
}

void CWspDlg::ShowNewestReceived()
{
    if (m_received.IsEmpty())
        return;
    // A message that arrives while the window is being built (a nested event
    // loop, a question to the user) waits in the list: the window is known
    // only once it is whole, and then shows the newest.
    if (m_bBuildingReceiveDlg)
        return;
    if (!m_pReceiveDlg) {
        const int countBefore = m_received.GetCount();
        auto* dlg = new CReceiveMessageDlg(this);
        m_bBuildingReceiveDlg = true;
        const BOOL created = dlg->Create();
        m_bBuildingReceiveDlg = false;
        if (!created) {
            delete dlg;
            return;
        }
        m_pReceiveDlg = dlg;
        if (m_received.GetCount() > countBefore)
            m_pReceiveDlg->ShowLatest();
    } else {
        m_pReceiveDlg->show();
        m_pReceiveDlg->ShowLatest();
    }
    // In front of every window, without staying on top of them. A window
    // already active is left as it is, so a burst of messages does not ask
    // the window system to raise it once per message.
    if (!m_pReceiveDlg->isActiveWindow()) {
        m_pReceiveDlg->raise();
        m_pReceiveDlg->activateWindow();
    }
}

void CWspDlg::SendAutoReply(const CString& ip, CWSPMessageData& reply)
{
    // The reply has an id of its own; the id of the message sent last stays
    // for the file offer that names it.
    const CString id = PopupPacket::MakeMessageId(m_strOwnIP, PopupPacket::MakeTimeText());
    SendUdpString(ip, PopupPacket::BuildAutoReplyPacket(MakeSender(), id, reply));
}

void CWspDlg::SetReceiveMode(int mode)
{
    m_nReceiveMode = mode;
    PlayUserStateAnimation(mode != PopupPacket::kNormal);
}

void CWspDlg::SetAutoReplyMessage(const CString& title, const CString& text)
{
    m_autoReply.SetTitle(title);
    m_autoReply.SetText(text);
}

void CWspDlg::OnAutoReply()
{
    CAutoReplyDlg dlg(*this, this);
    if (dlg.DoModal() != IDOK)
        return;
    // The reply's body is sent as a written message's is, "\n" between lines.
    SetAutoReplyMessage(dlg.GetSubject(), CCannedTexts::ToEditorText(dlg.GetText()));
    SetReceiveMode(PopupPacket::kAutoReply);
}

void CWspDlg::OnAutoWrite()
{
    CAutoWriteDlg dlg(*this, this);
    dlg.DoModal();
}

void CWspDlg::GetDraft(CString& title, CString& body) const
{
    title = m_pTitle ? FromQString(m_pTitle->toPlainText()) : CString();
    body = m_pBody ? FromQString(m_pBody->toPlainText()) : CString();
}

void CWspDlg::SetDraft(const CString& title, const CString& body)
{
    SetDlgItemText(this, IDC_TITLE, title);
    SetDlgItemText(this, IDC_BODY, body);
}

bool CWspDlg::HasDraft() const
{
    return (m_pTitle && !m_pTitle->toPlainText().isEmpty()) || (m_pBody && !m_pBody->toPlainText().isEmpty());
}

void CWspDlg::StartReply(const CString& ip, const CString& recipientName, const CString& title)
{
    SetReplyTarget(ip);
    ShowSendWindow(TRUE);
    if (!IsSendOnTop()) {
        raise();
        activateWindow();
    }
    SetDlgItemText(this, IDC_NAME, GetFullName());
    SetDlgItemText(this, IDC_RECIPIENT, recipientName);
    SetDlgItemText(this, IDC_TITLE, title);
    SetDlgItemText(this, IDC_BODY, "");
    if (m_pBody)
        m_pBody->setFocus();
}

void CWspDlg::OnReceiveWindowClosed()
{
    SendUserMessage(WM_RECEIVE_WINDOW_CLOSED, 0, 0);
}
