#include "messenger/Messenger.h"

#include "appcore/BuddyPresence.h"
#include "appcore/WspSettings.h"
#include "chatcore/ChatMessages.h"
#include "chatcore/DPChat.h"
#include "core/ControlTag.h"
#include "core/ReceivedText.h"
#include "core/UserMessages.h"
#include "core/WSPChatTag.h"
#include "messenger/MessengerEvents.h"
#include "messenger/PrivateChatLines.h"
#include "messenger/TransportNetwork.h"
#include "platform/base/TextField.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"
#include "transfercore/TransferMessages.h"

#include <algorithm>
#include <chrono>

CMessenger::CMessenger() : CMessenger(std::make_unique<CTransportNetwork>()) {}

CMessenger::CMessenger(std::unique_ptr<CMessengerNetwork> ownNetwork)
    : m_pOwnNetwork(std::move(ownNetwork)), m_network(*m_pOwnNetwork)
{
    RegisterHandlers();
}

CMessenger::CMessenger(CMessengerNetwork& network) : m_network(network)
{
    RegisterHandlers();
}

void CMessenger::RegisterHandlers()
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
    OnMessage(WM_MAILSLOT_UNREACHED, [this](const CUserMessage& message) {
        if (const CString* computer = message.Payload<CString>())
            Fire([&](CMessengerEvents& listener) { listener.OnComputerNotReached(*computer); });
        return LRESULT(0);
    });
    RegisterFileHandlers();
    OnMessage(WM_UDP_BUDDY_MESSAGE, [this](const CUserMessage& message) {
        if (const CReceivedText* received = message.Payload<CReceivedText>())
            OnBuddyDatagram(received->text, received->sourceAddress);
        return LRESULT(0);
    });
    OnMessage(WM_PRIVATE_CHAT_LINES_WAITING, [this](const CUserMessage&) {
        OnChatLinesWaiting();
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
    // The endpoints hand what they receive to this messenger's own queue.
    m_network.Open(*this, m_strOwnIP);
}

void CMessenger::Close()
{
    CloseChatRoomEngine();
    FreeChat();
    m_receptions.Clear();
    m_network.Close();
    m_mailQueue.clear();
    m_received.Clear();
    m_pSettings = nullptr;
}

CDPChat* CMessenger::OpenChatRoomEngine(const CPlaySettings& settings)
{
    CloseChatRoomEngine();
    auto engine = std::make_unique<CDPChat>(settings);
    if (!engine->CreateDirectPlay())
        return nullptr;
    m_pChatRoom = std::move(engine);
    return m_pChatRoom.get();
}

void CMessenger::CloseChatRoomEngine()
{
    if (!m_pChatRoom)
        return;
    m_pChatRoom->Shutdown();
    m_pChatRoom.reset();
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
    // Every text waiting is taken, so that none waits for a notice of its own.
    CString text;
    CString source;
    bool whole = true;
    while (m_network.TakeByName(text, source, whole)) {
        if (ControlTag::IsTag(text))
            DispatchTag(text, source);
        else
            OnPopupMessage(text, source, whole);
    }
}

void CMessenger::OnPopupMessage(const CString& packet, const CString& sourceAddress, bool whole)
{
    ++m_nPopupsReceived;
    if (m_nReceiveMode == PopupPacket::kDeny)
        return;
    PopupPacket::Received received = PopupPacket::ParsePacket(packet);
    const PopupPacket::Answers answers = PopupPacket::Decide(m_nReceiveMode, received);
    // A message the full received list must drop is not confirmed or
    // answered: the sender would be told it arrived.
    const bool known = IsKnownSender(sourceAddress);
    if (answers.show && !m_received.HasRoomFor(*received.record, sourceAddress, known)) {
        ShowReceivedMessage(std::move(received.record), sourceAddress, {known, false});
        return;
    }
    // The answers go to the machine that sent the datagram, never to an
    // address the packet names: otherwise any packet could turn this copy
    // against a third machine. A peer that sends its own address in the
    // header (as every copy does) sees no difference. The header's address
    // stays with the record, for the received window and its Reply.
    received.record->SetSourceIP(sourceAddress);
    const CString fullName = FullName();
    // A message that did not arrive whole is shown as far as it came, but
    // the sender is not told that it arrived.
    const bool receipt = answers.receipt && whole;
    if (receipt)
        SendAnswer(sourceAddress, PopupPacket::MakeTag("CF", fullName.IsEmpty() ? m_strOwnIP : fullName));
    if (answers.fileReceiver)
        SendAnswer(sourceAddress, PopupPacket::MakeTag("CA", fullName, m_strOwnIP));
    // A message its sender was told of (a receipt, a file answer) is kept
    // until the user removes it.
    if (answers.show)
        ShowReceivedMessage(std::move(received.record), sourceAddress,
                            {known, receipt || answers.fileReceiver});
    if (answers.autoReply && m_answerLimiter.Allow(sourceAddress, CAnswerLimiter::kAutoReply))
        SendAutoReply(sourceAddress);
}

void CMessenger::DispatchTag(const CString& text, const CString& sourceAddress)
{
    const PopupPacket::Tag tag = PopupPacket::ParseTag(text);
    const CString& code = tag.code;
    if (code == "CF") {
        // Anyone can send a receipt: only the first from each recipient of
        // the latest send adds a line; the others are counted and dropped.
        if (m_pReceipts->Accept(sourceAddress))
            Fire([&](CMessengerEvents& listener) { listener.OnReceipt(tag.arguments); });
    } else if (code == "CA") {
        // Only a recipient of the latest send may answer its file offer: an
        // answer from anywhere else would put a stranger among the rows the
        // files go to. The name it gives; its address is where it came from.
        if (!m_pReceipts->IsRecipient(sourceAddress))
            return;
        CString name;
        CString rest;
        PopupPacket::SplitArguments(tag.arguments, name, rest);
        Fire([&](CMessengerEvents& listener) { listener.OnFileReceiverAnswered(name, sourceAddress); });
    } else if (code == "CT") {
        // The recipient takes no files, or could not connect for them: the
        // waiting offer stops waiting for it.
        if (!sourceAddress.IsEmpty())
            m_network.LeaveOutOfOffer(sourceAddress);
        Fire([&](CMessengerEvents& listener) { listener.OnFileOfferRefused(sourceAddress); });
    } else if (code == "SC") {
        OnTagStartFiles(tag.arguments, sourceAddress);
    } else if (code == "SF") {
        OnTagStopFiles(sourceAddress);
    } else if (code == "EF") {
        OnTagFilesFailed(sourceAddress);
    } else {
        OnChatTag(code, tag.arguments, sourceAddress);
    }
    // Any other code changes nothing.
}

bool CMessenger::IsKnownSender(const CString& address) const
{
    return m_isKnownSender && !address.IsEmpty() && m_isKnownSender(address);
}

void CMessenger::ShowReceivedMessage(std::unique_ptr<CWSPMessageData> message, const CString& sender,
                                     CReceivedList::Arrival arrival)
{
    const std::uint64_t displacedBefore = m_received.GetDisplacedCount();
    const bool appended = m_received.Append(std::move(message), sender, arrival) != nullptr;
    const bool displaced = m_received.GetDisplacedCount() != displacedBefore;
    if (!appended || displaced) {
        // Full: the message is dropped (and counted), or it took the place of
        // an unconfirmed message of the sender holding the most. The user
        // hears of it once, and again only once the user has made room.
        if (m_bReceivedFullTold && m_received.GetRemovedCount() != m_nRemovedWhenTold)
            m_bReceivedFullTold = false;
        if (!m_bReceivedFullTold) {
            m_bReceivedFullTold = true;
            m_nRemovedWhenTold = m_received.GetRemovedCount();
            Fire([](CMessengerEvents& listener) { listener.OnReceivedListFull(); });
        }
        if (!appended)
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
    if (ip.IsEmpty())
        return;
    m_network.SendDatagram(CMessengerNetwork::Road::kPopup, ip, text);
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
    m_network.SendByName(computer, packet, RecordResolvedRecipients());
}

void CMessenger::SendPopupToList(CStringList* computers, const CString& packet)
{
    m_network.SendToNames(computers, packet, RecordResolvedRecipients());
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

// Files

void CMessenger::RegisterFileHandlers()
{
    OnMessage(WM_FILE_SEND_PROGRESS, [this](const CUserMessage& m) {
        const int row = static_cast<int>(m.wParam);
        const int kilobytes = static_cast<int>(m.lParam);
        Fire([&](CMessengerEvents& listener) { listener.OnFileSendProgress(row, kilobytes); });
        return LRESULT(0);
    });
    OnMessage(WM_FILE_SEND_COMPLETE, [this](const CUserMessage& m) {
        const int row = static_cast<int>(m.wParam);
        Fire([&](CMessengerEvents& listener) { listener.OnFileSendComplete(row); });
        return LRESULT(0);
    });
    OnMessage(WM_FILE_SEND_CLOSED, [this](const CUserMessage& m) {
        const int row = static_cast<int>(m.wParam);
        const bool last = m.lParam == 1;
        Fire([&](CMessengerEvents& listener) { listener.OnFileSendClosed(row, last); });
        return LRESULT(0);
    });
    OnMessage(WM_FILE_SEND_FAILED, [this](const CUserMessage& m) {
        // The recipient hears that the send failed.
        const CString address = m_listFileRecipients.GetAt(static_cast<int>(m.wParam));
        if (!address.IsEmpty())
            SendText(address, PopupPacket::MakeTag("EF", m_strOwnIP));
        return LRESULT(0);
    });
    OnMessage(WM_FILE_RECEIVE_CONNECTED, [this](const CUserMessage& m) {
        const CString* key = m.Payload<CString>();
        // A result that comes after its reception ended (the user or the
        // sender stopped it while it connected) concerns nobody any more.
        if (!key || m.wParam == 0 || !m_receptions.Has(*key))
            return LRESULT(0);
        const CString messageId = m_receptions.GetMessageId(*key);
        const CString sender = m_receptions.GetSender(*key);
        m_receptions.Forget(*key);
        m_receptions.CoolDown(sender);
        // The sender hears that this copy cannot come, so that it does not
        // hold the files back from the other recipients waiting for it.
        if (!sender.IsEmpty())
            SendText(sender, PopupPacket::MakeTag("CT", m_strOwnIP));
        Fire([&](CMessengerEvents& listener) {
            listener.OnFileReceptionFailed(messageId, "Connecting Error");
        });
        return LRESULT(0);
    });
    OnMessage(WM_FILE_RECEIVE_PROGRESS, [this](const CUserMessage& m) {
        const CString* key = m.Payload<CString>();
        if (!key)
            return LRESULT(0);
        if (const std::optional<CFileProgress> progress = m_receptions.GetProgress(*key))
            Fire([&](CMessengerEvents& listener) { listener.OnFileProgress(*progress); });
        return LRESULT(0);
    });
    OnMessage(WM_FILE_RECEIVE_COMPLETE, [this](const CUserMessage& m) {
        if (const CString* key = m.Payload<CString>(); key && m_receptions.Has(*key))
            EndReception(*key, false);
        return LRESULT(0);
    });
    OnMessage(WM_FILE_RECEIVE_FAILED, [this](const CUserMessage& m) {
        const CFileReceiveFailure* failure = m.Payload<CFileReceiveFailure>();
        if (!failure)
            return LRESULT(0);
        // The receiver names its reception by its key, not by the message id.
        const CString key = failure->messageId;
        const CString text = failure->text;
        const CString messageId = m_receptions.GetMessageId(key);
        // A sender whose stream was refused or given up waits before its next.
        if (m_receptions.Has(key))
            m_receptions.CoolDown(m_receptions.GetSender(key));
        if (EndReception(key, false))
            Fire([&](CMessengerEvents& listener) { listener.OnFileReceptionFailed(messageId, text); });
        return LRESULT(0);
    });
    OnMessage(WM_EMAIL_PROGRESS, [this](const CUserMessage& m) {
        const auto sent = static_cast<long long>(m.wParam);
        const auto total = static_cast<long long>(m.lParam);
        Fire([&](CMessengerEvents& listener) { listener.OnEmailProgress(sent, total); });
        return LRESULT(0);
    });
    OnMessage(WM_EMAIL_ERROR, [this](const CUserMessage& m) {
        const CString* text = m.Payload<CString>();
        const CString copy = text ? *text : CString();
        Fire([&](CMessengerEvents& listener) { listener.OnEmailError(copy); });
        return LRESULT(0);
    });
    OnMessage(WM_EMAIL_END, [this](const CUserMessage&) {
        Fire([](CMessengerEvents& listener) { listener.OnEmailEnd(); });
        SendNextMail();
        return LRESULT(0);
    });
}

bool CMessenger::OfferFiles(const CStringList& addresses, const CStringList& paths, const CStringList& names,
                            const CString& messageId)
{
    if (!m_network.OfferFiles(addresses, paths, names))
        return false;
    m_listFileRecipients = addresses;
    for (const CString& address : addresses)
        SendText(address, PopupPacket::MakeTag("SC", messageId));
    return true;
}

void CMessenger::StopFileSend(const CStringList& addresses)
{
    for (const CString& address : addresses)
        SendText(address, PopupPacket::MakeTag("SF", m_strOwnIP));
    m_network.StopFileSend();
}

CString CMessenger::FileSenderOf(const CWSPMessageData& record)
{
    const CString source = record.GetSourceIP();
    return source.IsEmpty() ? record.GetSenderIP() : source;
}

CString CMessenger::ReceptionOf(const CWSPMessageData& record) const
{
    // A message whose files came or stopped has no reception, whatever runs
    // for another message like it.
    if (!record.HasFiles() || record.GetState() == CWSPMessageData::kFilesEnded)
        return CString();
    return m_receptions.Find(record, FileSenderOf(record));
}

CWSPMessageData* CMessenger::FindWaiting(const CString& messageId, const CString& sender) const
{
    // The oldest first: a sender offers the files of its messages in the
    // order it sent them (its file server holds one offer at a time), and a
    // start names only the id, so two messages of one id waiting at once
    // take their files in the order they came.
    for (int i = 0; i < m_received.GetCount(); ++i)
        if (CWSPMessageData* record = m_received.GetAt(i);
            record->GetMessageId() == messageId && FileSenderOf(*record) == sender && record->HasFiles() &&
            record->GetState() != CWSPMessageData::kFilesEnded && ReceptionOf(*record).IsEmpty())
            return record;
    return nullptr;
}

CString CMessenger::FindReceptionFrom(const CString& address) const
{
    for (int i = 0; i < m_received.GetCount(); ++i)
        if (const CWSPMessageData* record = m_received.GetAt(i); FileSenderOf(*record) == address)
            if (CString key = ReceptionOf(*record); !key.IsEmpty())
                return key;
    return CString();
}

bool CMessenger::EndReception(const CString& key, bool stop)
{
    const CString messageId = m_receptions.GetMessageId(key);
    // The messages the reception is for: one, or one received twice. Each
    // is looked for before the reception ends, while it still tells them.
    std::vector<CWSPMessageData*> messages;
    for (int i = 0; i < m_received.GetCount(); ++i)
        if (CWSPMessageData* record = m_received.GetAt(i); ReceptionOf(*record) == key)
            messages.push_back(record);
    const std::optional<CFileReceptions::Ended> ended = m_receptions.End(key, stop);
    for (CWSPMessageData* message : messages) {
        if (ended) {
            message->SetIndex(ended->filesBegun);
            message->CopyFileNames(ended->names);
            message->SetFileFolder(ended->folder);
        }
        message->SetState(CWSPMessageData::kFilesEnded);
    }
    if (messages.empty())
        return false;
    Fire([&](CMessengerEvents& listener) { listener.OnFilesEnded(messageId); });
    return true;
}

void CMessenger::StopFileReception(const CWSPMessageData& record)
{
    if (const CString key = ReceptionOf(record); !key.IsEmpty()) {
        EndReception(key, true);
        return;
    }
    // Nothing is coming for it: the message alone stops waiting.
    CWSPMessageData* message = m_received.GetAt(m_received.Find(&record));
    if (!message || !message->HasFiles() || message->GetState() == CWSPMessageData::kFilesEnded)
        return;
    message->SetState(CWSPMessageData::kFilesEnded);
    const CString messageId = message->GetMessageId();
    Fire([&](CMessengerEvents& listener) { listener.OnFilesEnded(messageId); });
}

void CMessenger::RefuseFileOffer(const CWSPMessageData& record)
{
    SendText(FileSenderOf(record), PopupPacket::MakeTag("CT", m_strOwnIP));
}

void CMessenger::OnTagStartFiles(const CString& messageId, const CString& source)
{
    if (!m_pSettings)
        return;
    // Only the sender of a message with files starts its reception, once:
    // not again while it runs or after it ended. The sender is the address
    // the message came from, which is also where its files wait.
    CWSPMessageData* record = FindWaiting(messageId, source);
    if (!record) {
        // Every message of this id from the sender has had its files (or was
        // stopped), and none is coming now: the sender must not wait for a
        // connection that never comes.
        bool ended = false;
        for (int i = 0; i < m_received.GetCount(); ++i) {
            const CWSPMessageData* message = m_received.GetAt(i);
            if (message->GetMessageId() != messageId || FileSenderOf(*message) != source ||
                !message->HasFiles())
                continue;
            if (IsReceivingFiles(*message))
                return;
            ended = ended || message->GetState() == CWSPMessageData::kFilesEnded;
        }
        if (ended)
            SendAnswer(source, PopupPacket::MakeTag("CT", m_strOwnIP));
        return;
    }
    if (!TakeReceptionPlace(source)) {
        SendAnswer(source, PopupPacket::MakeTag("CT", m_strOwnIP));
        return;
    }
    const CString key = m_receptions.Start(*record, source, m_pSettings->m_strDownFolder, m_strOwnIP);
    if (key.IsEmpty())
        return;
    if (const std::optional<CFileProgress> progress = m_receptions.GetProgress(key))
        Fire([&](CMessengerEvents& listener) { listener.OnFileProgress(*progress); });
}

bool CMessenger::TakeReceptionPlace(const CString& source)
{
    if (!m_receptions.MayStartFrom(source) || m_receptions.GetCountFrom(source) >= kMaxReceptionsPerSender)
        return false;
    if (m_receptions.GetCount() < kMaxReceptions)
        return true;
    // Every place is taken: a sender holding none takes the place of the
    // reception that has held its own past its lease and brought least.
    const CString yielding = m_receptions.GetCountFrom(source) == 0 ? m_receptions.FindYielding() : CString();
    if (yielding.IsEmpty())
        return false;
    const CString messageId = m_receptions.GetMessageId(yielding);
    m_receptions.CoolDown(m_receptions.GetSender(yielding));
    if (EndReception(yielding, false)) {
        const CString text = "The reception was given up to make room for another sender's files";
        Fire([&](CMessengerEvents& listener) { listener.OnFileReceptionFailed(messageId, text); });
    }
    return true;
}

void CMessenger::OnTagStopFiles(const CString& source)
{
    if (const CString key = FindReceptionFrom(source); !key.IsEmpty())
        EndReception(key, true);
}

void CMessenger::OnTagFilesFailed(const CString& source)
{
    if (const CString key = FindReceptionFrom(source); !key.IsEmpty()) {
        const CString messageId = m_receptions.GetMessageId(key);
        if (!EndReception(key, true))
            return;
        const CString text = LoadString(IDS_FILE_RECEIVING_FAILED);
        Fire([&](CMessengerEvents& listener) { listener.OnFileReceptionFailed(messageId, text); });
    }
}

// E-mail

bool CMessenger::IsSendingMail() const
{
    return m_network.IsSendingMail() || !m_mailQueue.empty();
}

bool CMessenger::SendMail(const CString& title, const CString& body, const CStringList& recipients,
                          const CStringList& attachments)
{
    if (!m_pSettings)
        return false;
    // One e-mail goes at a time: a later one waits until the earlier ends.
    m_mailQueue.push_back(COutgoingMail{{}, {}, title, recipients, attachments, body});
    if (!m_network.IsSendingMail())
        SendNextMail();
    return true;
}

void CMessenger::SendNextMail()
{
    if (!m_pSettings || m_network.IsSendingMail() || m_mailQueue.empty())
        return;
    COutgoingMail mail = std::move(m_mailQueue.front());
    m_mailQueue.pop_front();
    mail.server = m_pSettings->m_strSmtpServer;
    mail.from = m_pSettings->m_strEMail;
    m_network.SendMail(mail);
}

// Private chat

bool CMessenger::RequestPrivateChat(const CString& ip)
{
    // One private chat at a time: a request or chat already open stays.
    if (ip.IsEmpty() || ip == m_strOwnIP || IsPrivateChatBusy())
        return false;
    SendText(ip, PopupPacket::MakeTag("PR", FullName(), m_strOwnIP));
    m_chatState = ChatState::kCalling;
    m_strChatPeer = ip;
    return true;
}

void CMessenger::CancelChatRequest(const CString& ip)
{
    if (m_chatState == ChatState::kCalling)
        FreeChat();
    SendText(ip, PopupPacket::MakeTag("PC", FullName()));
}

void CMessenger::AcceptChatRequest(const CString& ip)
{
    SendText(ip, PopupPacket::MakeTag("PA", FullName(), m_strOwnIP));
    OpenChat(ip);
}

void CMessenger::RejectChatRequest(const CString& ip)
{
    SendText(ip, PopupPacket::MakeTag("PJ", FullName()));
    if (m_chatState == ChatState::kCalled)
        FreeChat();
}

void CMessenger::EndPrivateChat()
{
    if (m_chatState != ChatState::kChatting)
        return;
    const CString peer = m_strChatPeer;
    FreeChat();
    SendText(peer, PopupPacket::MakeTag("PE", FullName()));
}

void CMessenger::OpenChat(const CString& peer)
{
    m_chatState = ChatState::kChatting;
    m_strChatPeer = peer;
    m_nChatDropped = 0;
    m_network.OpenPrivateChat(m_chatLines);
}

void CMessenger::FreeChat()
{
    m_chatState = ChatState::kFree;
    m_strChatPeer.Empty();
    m_network.ClosePrivateChat();
    m_chatLines.Clear();
}

void CMessenger::OnChatTag(const CString& code, const CString& arguments, const CString& source)
{
    // The tags give the peer's name; the address that counts is the one the
    // tag came from, never one the text names.
    CString name = arguments;
    CString rest;
    if (code == "PR" || code == "PA" || code == "PB")
        PopupPacket::SplitArguments(arguments, name, rest);
    const bool fromPeer = !source.IsEmpty() && source == m_strChatPeer;
    if (code == "PR") {
        if (source.IsEmpty() || source == m_strOwnIP)
            return;
        // Busy with a request either way or with a chat: the first stays, the
        // caller hears that this side is busy.
        if (IsPrivateChatBusy()) {
            SendAnswer(source, PopupPacket::MakeTag("PB", FullName(), m_strOwnIP));
            return;
        }
        m_chatState = ChatState::kCalled;
        m_strChatPeer = source;
        Fire([&](CMessengerEvents& listener) { listener.OnChatRequested(name, source); });
    } else if (code == "PA") {
        // Only the peer this copy is calling can accept.
        if (m_chatState != ChatState::kCalling || !fromPeer)
            return;
        OpenChat(source);
        Fire([&](CMessengerEvents& listener) { listener.OnChatAccepted(name, source); });
    } else if (code == "PB") {
        // The called peer is in another chat: the request stays until withdrawn.
        if (m_chatState == ChatState::kCalling && fromPeer)
            Fire([&](CMessengerEvents& listener) { listener.OnChatBusy(name, source); });
    } else if (code == "PJ") {
        if (m_chatState != ChatState::kCalling || !fromPeer)
            return;
        FreeChat();
        Fire([&](CMessengerEvents& listener) { listener.OnChatRejected(name, source); });
    } else if (code == "PC") {
        // Only the caller of the waiting request can withdraw it.
        if (m_chatState != ChatState::kCalled || !fromPeer)
            return;
        FreeChat();
        Fire([&](CMessengerEvents& listener) { listener.OnChatCancelled(source); });
    } else if (code == "PE") {
        // Only the peer of the open chat can end it.
        if (m_chatState != ChatState::kChatting || !fromPeer)
            return;
        FreeChat();
        Fire([&](CMessengerEvents& listener) { listener.OnChatEnded(name, source); });
    }
}

void CMessenger::OnChatLinesWaiting()
{
    // A turn takes a few lines, then comes back behind whatever was posted
    // meanwhile: a pop-up waits for one turn at most, however many lines wait.
    const auto deadline = std::chrono::steady_clock::now() + kChatTurnTime;
    CPrivateChatLines::Entry entry;
    for (int taken = 0; taken < kChatLinesPerTurn; ++taken) {
        if (taken > 0 && std::chrono::steady_clock::now() >= deadline)
            break;
        if (!m_chatLines.Take(entry))
            return; // the next line wakes the messenger again
        if (entry.dropNotice)
            Fire([](CMessengerEvents& listener) { listener.OnChatLinesDropped(kChatLinesDroppedText); });
        else
            OnChatLine(entry.line.text, entry.line.sourceAddress);
    }
    PostUserMessage(CUserMessage{WM_PRIVATE_CHAT_LINES_WAITING, 0, 0, nullptr});
}

void CMessenger::OnChatLine(const CString& text, const CString& source)
{
    // Only the peer speaks in the chat, and only in chat lines.
    if (m_chatState != ChatState::kChatting || source != m_strChatPeer || text.Find("[{<") < 0 ||
        text.Find(">}]") < 0) {
        ++m_nChatDropped;
        return;
    }
    CWSPChatTag tag;
    tag.ParseTaggedText(text);
    const CString line = tag.GetText();
    const COLORREF colour = tag.GetFontColor();
    const int size = tag.GetFontSize();
    Fire([&](CMessengerEvents& listener) { listener.OnChatLine(line, colour, size); });
}

CString CMessenger::SendChatLine(const CString& whole, COLORREF colour, int fontSize)
{
    // What the peer will read: the tag's length field holds three digits.
    CString text = CutUtf8(whole, CWSPChatTag::kMaxTextBytes);
    CWSPChatTag tag;
    tag.SetMV(CWSPChatTag::kToEverybody);
    tag.SetFontColor(colour);
    tag.SetFontSize(fontSize);
    const CString payload = tag.MakeTaggedText(text);
    if (m_chatState == ChatState::kChatting)
        m_network.SendDatagram(CMessengerNetwork::Road::kPrivateChat, m_strChatPeer, payload);
    return text;
}

// Buddy presence

void CMessenger::PollBuddy(const CString& ip)
{
    // A buddy whose address is no dotted address is never reachable: not asked.
    if (CBuddyPresence::IsDottedIPv4(ip))
        SendBuddyText(CBuddyPresence::MakeQuery(m_strOwnIP), ip);
}

void CMessenger::OnBuddyDatagram(const CString& text, const CString& source)
{
    if (const auto reply = CBuddyPresence::AnswerFor(text, source, m_nReceiveMode, m_strOwnIP)) {
        // Any datagram can ask: the answers share the per-address limit.
        if (m_answerLimiter.Allow(reply->to, CAnswerLimiter::kAnswer))
            SendBuddyText(reply->text, reply->to);
        return;
    }
    if (const auto status = CBuddyPresence::StatusOf(text, source))
        Fire([&](CMessengerEvents& listener) { listener.OnBuddyPresence(status->address, status->image); });
}

void CMessenger::SendBuddyText(const CString& text, const CString& to)
{
    m_network.SendDatagram(CMessengerNetwork::Road::kBuddy, to, text);
}
