/*
 * Puts the messenger network on real transports. Open makes one object per channel around the user
 * message target, and each call afterwards forwards to the matching object. Every forwarding
 * method checks its object first, so before Open or after Close it does nothing or reports false.
 * The private-chat pair is made apart by OpenPrivateChat, and Close tears it down too. Each file
 * reception is made per request and handed to the caller.
 */
#include "messenger/TransportNetwork.h"

#include "platform/uicore/UserMessageTarget.h"
#include "transfercore/EmailMessage.h"
#include "transfercore/FTPClient.h"
#include "transfercore/FTPServer.h"
#include "transports/MailSlot.h"
#include "transports/ReceiveBuddyMessage.h"
#include "transports/ReceivePrivateChatMessage.h"
#include "transports/ReceiveUDPMessage.h"
#include "transports/SendBuddyMessage.h"
#include "transports/SendPrivateChatMessage.h"
#include "transports/SendUDPMessage.h"

namespace {

// A reception over TCP: the file client, connecting as soon as it is made.
class CTcpFileReceiver : public CFileReceiver
{
public:
    CTcpFileReceiver(CMessageTarget& owner, const CString& key) : m_client(&owner, key) {}

    void Connect(const CString& sender, const CString& folder, const CString& ownIP)
    {
        m_client.Connect(sender, folder, ownIP);
    }

    // Gathers the client's counters into one CFileProgress snapshot, read one after another.
    CFileProgress GetProgress() const override
    {
        CFileProgress progress;
        progress.fileName = m_client.GetFileName();
        progress.filesBegun = m_client.GetFilesBegun();
        progress.fileCount = m_client.GetFileCount();
        progress.totalSize = m_client.GetTotalSize();
        progress.bytesReceived = m_client.GetBytesReceived();
        progress.currentFileSize = m_client.GetCurrentFileSize();
        progress.currentFileReceived = m_client.GetCurrentFileReceived();
        progress.done = m_client.IsDone();
        return progress;
    }
    void StopReceiving() override { m_client.StopReceiving(); }
    CStringList GetNameList() const override { return m_client.GetNameList(); }
    CString GetFolder() const override { return m_client.GetFolder(); }

private:
    CFTPClient m_client;
};

} // namespace

CTransportNetwork::CTransportNetwork() = default;

CTransportNetwork::~CTransportNetwork()
{
    // Close releases every channel, the private chat included, before the members go.
    Close();
}

void CTransportNetwork::Open(CUserMessageTarget& target, const CString& ownIP)
{
    // Closing first lets Open be called again: the channels of an earlier Open are released before
    // new ones are made.
    Close();
    // m_pTarget stays set until Close. OpenPrivateChat and ReceiveFiles do nothing while it is
    // null.
    m_pTarget = &target;
    m_pFileServer = std::make_unique<CFTPServer>(&target, ownIP);
    m_pEmail = std::make_unique<CEmailMessage>(&target);
    m_pSendUDP = std::make_unique<CSendUDPMessage>(&target);
    m_pReceiveUDP = std::make_unique<CReceiveUDPMessage>(&target);
    m_pMailSlot = std::make_unique<CMailSlot>(&target);
    m_pSendBuddy = std::make_unique<CSendBuddyMessage>(&target);
    m_pReceiveBuddy = std::make_unique<CReceiveBuddyMessage>(&target);
}

void CTransportNetwork::Close()
{
    // The private chat goes first, then each channel. Clearing m_pTarget last makes
    // OpenPrivateChat and ReceiveFiles refuse afterwards.
    ClosePrivateChat();
    m_pReceiveBuddy.reset();
    m_pSendBuddy.reset();
    m_pSendUDP.reset();
    m_pReceiveUDP.reset();
    m_pMailSlot.reset();
    m_pFileServer.reset();
    m_pEmail.reset();
    m_pTarget = nullptr;
}

void CTransportNetwork::SendDatagram(Road road, const CString& host, const CString& text)
{
    CUdpChannel* channel = nullptr;
    WORD port = 0;
    // Each road pairs its sending object with the fixed port of the receiving side. A road whose
    // sender does not exist sends nothing; for example, private chat before OpenPrivateChat.
    switch (road) {
    case Road::kPopup:
        channel = m_pSendUDP.get();
        port = kPopupReceivePort;
        break;
    case Road::kBuddy:
        channel = m_pSendBuddy.get();
        port = kBuddyReceivePort;
        break;
    case Road::kPrivateChat:
        channel = m_pChatSender.get();
        port = kPrivateChatReceivePort;
        break;
    }
    if (!channel)
        return;
    // Port and host are set on every call, because one channel object serves every destination.
    channel->SetRemotePort(port);
    channel->SetRemoteHost(host.c_str());
    // The length sent is the text's own length, without a terminating zero.
    channel->SendData(text.c_str(), text.GetLength());
}

void CTransportNetwork::OpenPrivateChat(CMessageTarget& lines)
{
    if (!m_pTarget)
        return;
    // The sender reports to the user target, while received chat lines go to lines. Calling again
    // replaces both objects.
    m_pChatSender = std::make_unique<CSendPrivateChatMessage>(m_pTarget);
    m_pChatReceiver = std::make_unique<CReceivePrivateChatMessage>(&lines);
}

void CTransportNetwork::ClosePrivateChat()
{
    // Resetting an empty pointer does nothing, so this also runs when no chat is open.
    m_pChatReceiver.reset();
    m_pChatSender.reset();
}

void CTransportNetwork::SendByName(const CString& computer, const CString& text, Resolved resolved)
{
    if (m_pMailSlot)
        m_pMailSlot->SendTo(computer, text, std::move(resolved));
}

void CTransportNetwork::SendToNames(CStringList* computers, const CString& text, Resolved resolved)
{
    if (m_pMailSlot)
        m_pMailSlot->SendToList(computers, text, std::move(resolved));
}

bool CTransportNetwork::TakeByName(CString& text, CString& source, bool& whole)
{
    if (!m_pMailSlot)
        return false;
    text = m_pMailSlot->GetNextMessage(&source, &whole);
    // An empty queue comes back as the kNoMessage text, which becomes false here. text then holds
    // that marker.
    return text != CMailSlot::kNoMessage;
}

bool CTransportNetwork::CanOfferFiles() const
{
    return m_pFileServer != nullptr;
}

bool CTransportNetwork::OfferFiles(const CStringList& addresses, const CStringList& paths,
                                   const CStringList& names)
{
    // False while the network is not open; otherwise the server's own answer.
    return m_pFileServer && m_pFileServer->Offer(addresses, paths, names);
}

void CTransportNetwork::LeaveOutOfOffer(const CString& address)
{
    if (m_pFileServer)
        m_pFileServer->LeaveOut(address);
}

void CTransportNetwork::StopFileSend()
{
    if (m_pFileServer)
        m_pFileServer->StopSending();
}

std::unique_ptr<CFileReceiver> CTransportNetwork::ReceiveFiles(const CString& key, const CString& sender,
                                                               const CString& folder, const CString& ownIP)
{
    // The receiver starts connecting before it is returned. nullptr means the network is not open.
    if (!m_pTarget)
        return nullptr;
    auto receiver = std::make_unique<CTcpFileReceiver>(*m_pTarget, key);
    receiver->Connect(sender, folder, ownIP);
    return receiver;
}

bool CTransportNetwork::IsSendingMail() const
{
    return m_pEmail && m_pEmail->IsSending();
}

void CTransportNetwork::SendMail(const COutgoingMail& mail)
{
    if (!m_pEmail)
        return;
    // Server, sender, subject, recipients and attachments are all set on the one mail object
    // before Send passes the body. Without an open mail object the mail is dropped.
    m_pEmail->SetServer(mail.server);
    m_pEmail->SetFrom(mail.from);
    m_pEmail->SetSubject(mail.subject);
    for (const CString& address : mail.recipients)
        m_pEmail->AddRecipient(address);
    m_pEmail->SetRecipients();
    for (const CString& path : mail.attachments)
        m_pEmail->AddAttachment(path);
    m_pEmail->Send(mail.body);
}
