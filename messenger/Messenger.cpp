#include "messenger/Messenger.h"

#include "app/WspSettings.h"
#include "core/ControlTag.h"
#include "core/MailSlot.h"
#include "core/ReceiveUDPMessage.h"
#include "core/ReceivedText.h"
#include "core/SendUDPMessage.h"
#include "core/UserMessages.h"
#include "messenger/MessengerEvents.h"

#include <algorithm>

CMessenger::CMessenger()
{
    m_autoReply.SetTitle("test title");
    m_autoReply.SetText("test text");
    OnMessage(WM_UDP_CONTROL_TAG, [this](const CUserMessage& message) {
        if (const CReceivedText* received = message.Payload<CReceivedText>())
            DispatchTag(received->text, received->sourceAddress);
        return LRESULT(0);
    });
    OnMessage(WM_UDP_POPUP_MESSAGE, [this](const CUserMessage& message) {
        if (const CReceivedText* received = message.Payload<CReceivedText>()) {
            const bool wasFromNetwork = std::exchange(m_bFromNetwork, true);
            OnPopupMessage(received->text, received->sourceAddress);
            m_bFromNetwork = wasFromNetwork;
        }
        return LRESULT(0);
    });
    OnMessage(WM_MAILSLOT_MESSAGE, [this](const CUserMessage&) {
        const bool wasFromNetwork = std::exchange(m_bFromNetwork, true);
        OnMailslotMessage();
        m_bFromNetwork = wasFromNetwork;
        return LRESULT(0);
    });
}

CMessenger::~CMessenger()
{
    Close();
}

void CMessenger::Open(const CWspSettings& settings, const CString& ownIP, const CString& computerName)
{
    m_pSettings = &settings;
    m_strOwnIP = ownIP;
    m_strComputerName = computerName;
    // The transports post what they receive to this messenger's own queue.
    CMessageTarget* target = &GetPostTarget();
    m_pSendUDP = std::make_unique<CSendUDPMessage>(target);
    m_pReceiveUDP = std::make_unique<CReceiveUDPMessage>(target);
    m_pMailSlot = std::make_unique<CMailSlot>(target);
}

void CMessenger::Close()
{
    m_pSendUDP.reset();
    m_pReceiveUDP.reset();
    m_pMailSlot.reset();
    m_received.Clear();
    m_pSettings = nullptr;
}

void CMessenger::AddListener(CMessengerEvents* listener)
{
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void CMessenger::RemoveListener(CMessengerEvents* listener)
{
    std::erase(m_listeners, listener);
}

void CMessenger::Fire(const std::function<void(CMessengerEvents&)>& event)
{
    // A listener may open a box, whose event loop may let another listener go:
    // each is called only while it is still registered.
    const std::vector<CMessengerEvents*> listeners = m_listeners;
    for (CMessengerEvents* listener : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            event(*listener);
}

CString CMessenger::FullName() const
{
    return m_pSettings ? m_pSettings->m_strFullName : CString();
}

// Receiving

void CMessenger::OnMailslotMessage()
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

void CMessenger::OnPopupMessage(const CString& packet, const CString& sourceAddress)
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
    const CString fullName = FullName();
    if (answers.receipt)
        SendAnswer(sourceAddress, PopupPacket::MakeTag("CF", fullName.IsEmpty() ? m_strOwnIP : fullName));
    if (answers.fileReceiver)
        SendAnswer(sourceAddress, PopupPacket::MakeTag("CA", fullName, m_strOwnIP));
    if (answers.show)
        ShowReceivedMessage(std::move(received.record));
    if (answers.autoReply && m_answerLimiter.Allow(sourceAddress, CAnswerLimiter::kAutoReply))
        SendAutoReply(sourceAddress);
}

void CMessenger::DispatchTag(const CString& text, const CString& sourceAddress)
{
    const PopupPacket::Tag tag = PopupPacket::ParseTag(text);
    if (tag.code == "CF") {
        // Anyone can send a receipt: only the first from each recipient of
        // the latest send adds a line; the others are counted and dropped.
        if (m_pReceipts->Accept(sourceAddress))
            Fire([&](CMessengerEvents& listener) { listener.OnReceipt(tag.arguments); });
    } else if (!tag.code.IsEmpty()) {
        Fire([&](CMessengerEvents& listener) {
            listener.OnControlTag(tag.code, tag.arguments, sourceAddress);
        });
    }
}

void CMessenger::ShowReceivedMessage(std::unique_ptr<CWSPMessageData> message)
{
    if (!m_received.Append(std::move(message))) {
        // Full: the message is dropped (and counted); the user hears of it once.
        if (!m_bReceivedFullTold) {
            m_bReceivedFullTold = true;
            Fire([](CMessengerEvents& listener) { listener.OnReceivedListFull(); });
        }
        return;
    }
    const bool fromNetwork = m_bFromNetwork;
    Fire([fromNetwork](CMessengerEvents& listener) { listener.OnMessageReceived(fromNetwork); });
}

void CMessenger::SetAutoReplyMessage(const CString& title, const CString& text)
{
    m_autoReply.SetTitle(title);
    m_autoReply.SetText(text);
}

void CMessenger::SendAnswer(const CString& address, const CString& text)
{
    if (m_answerLimiter.Allow(address, CAnswerLimiter::kAnswer))
        SendText(address, text);
}

void CMessenger::SendAutoReply(const CString& ip)
{
    // The reply has an id of its own; the id of the message sent last stays
    // for the file offer that names it.
    const CString id = PopupPacket::MakeMessageId(m_strOwnIP, PopupPacket::MakeTimeText());
    SendText(ip, PopupPacket::BuildAutoReplyPacket(GetSender(), id, m_autoReply));
}

// Sending

PopupPacket::Sender CMessenger::GetSender() const
{
    if (!m_pSettings)
        return {m_strOwnIP, m_strComputerName, {}, {}, {}, {}, {}};
    const CWspSettings& s = *m_pSettings;
    return {m_strOwnIP,          m_strComputerName,   s.m_strFullName,   s.m_strSendTitleFont,
            s.m_strSendTitleBkg, s.m_strSendTextFont, s.m_strSendTextBkg};
}

void CMessenger::SendText(const CString& ip, const CString& text)
{
    // An empty host would reach this very machine.
    if (!m_pSendUDP || ip.IsEmpty())
        return;
    m_pSendUDP->SetRemotePort(kPopupReceivePort);
    m_pSendUDP->SetRemoteHost(ip.c_str());
    m_pSendUDP->SendData(text.c_str(), text.GetLength());
}

void CMessenger::BeginSend()
{
    m_nReceiptSend = m_pReceipts->StartSend();
}

void CMessenger::SendPopupByIP(const CString& ip, const CString& packet)
{
    m_pReceipts->AddRecipient(m_nReceiptSend, ip);
    SendText(ip, packet);
}

void CMessenger::SendPopupByName(const CString& computer, const CString& packet)
{
    if (m_pMailSlot)
        m_pMailSlot->SendTo(computer, packet, RecordResolvedRecipients());
}

void CMessenger::SendPopupToList(CStringList* computers, const CString& packet)
{
    if (m_pMailSlot)
        m_pMailSlot->SendToList(computers, packet, RecordResolvedRecipients());
}

std::function<void(const std::vector<CString>&)> CMessenger::RecordResolvedRecipients()
{
    // The matcher is shared, so that a delivery still running while the
    // messenger closes finds it alive.
    return [receipts = m_pReceipts, send = m_nReceiptSend](const std::vector<CString>& addresses) {
        for (const CString& address : addresses)
            receipts->AddRecipient(send, address);
    };
}
