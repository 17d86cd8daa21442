/*
 * Declares the socket-based messenger network. It owns one object per transport through
 * unique_ptr; all of them are made by Open around one user message target and released by Close.
 * The private-chat pair is made on its own. Callers use it only through the CMessengerNetwork
 * overrides, each of which forwards to the object of its channel.
 */
#pragma once

#include "messenger/MessengerNetwork.h"

#include <memory>

class CEmailMessage;
class CFTPServer;
class CMailSlot;
class CReceiveBuddyMessage;
class CReceivePrivateChatMessage;
class CReceiveUDPMessage;
class CSendBuddyMessage;
class CSendPrivateChatMessage;
class CSendUDPMessage;

// The messenger's endpoints over real sockets: the UDP port pairs of the
// pop-ups, the buddy presence and the private chat, the mailslot, the file
// server on TCP 7751 and its receivers, and the SMTP sender.
class CTransportNetwork : public CMessengerNetwork
{
public:
    CTransportNetwork();
    ~CTransportNetwork() override;
    // Not copyable, as the channels are owned through unique_ptr.
    CTransportNetwork(const CTransportNetwork&) = delete;
    CTransportNetwork& operator=(const CTransportNetwork&) = delete;

    void Open(CUserMessageTarget& target, const CString& ownIP) override;
    void Close() override;
    void SendDatagram(Road road, const CString& host, const CString& text) override;
    void OpenPrivateChat(CMessageTarget& lines) override;
    void ClosePrivateChat() override;
    void SendByName(const CString& computer, const CString& text, Resolved resolved) override;
    void SendToNames(CStringList* computers, const CString& text, Resolved resolved) override;
    bool TakeByName(CString& text, CString& source, bool& whole) override;
    bool CanOfferFiles() const override;
    bool OfferFiles(const CStringList& addresses, const CStringList& paths,
                    const CStringList& names) override;
    void LeaveOutOfOffer(const CString& address) override;
    void StopFileSend() override;
    std::unique_ptr<CFileReceiver> ReceiveFiles(const CString& key, const CString& sender,
                                                const CString& folder, const CString& ownIP) override;
    bool IsSendingMail() const override;
    void SendMail(const COutgoingMail& mail) override;

private:
    // Not owned. It is set by Open and cleared by Close, and marks whether the network is open.
    CUserMessageTarget* m_pTarget = nullptr;
    // These are made together by Open and released by Close.
    std::unique_ptr<CSendUDPMessage> m_pSendUDP;
    std::unique_ptr<CReceiveUDPMessage> m_pReceiveUDP;
    std::unique_ptr<CMailSlot> m_pMailSlot;
    std::unique_ptr<CFTPServer> m_pFileServer;
    std::unique_ptr<CEmailMessage> m_pEmail;
    std::unique_ptr<CSendBuddyMessage> m_pSendBuddy;
    std::unique_ptr<CReceiveBuddyMessage> m_pReceiveBuddy;
    // These exist only between OpenPrivateChat and ClosePrivateChat or Close.
    std::unique_ptr<CSendPrivateChatMessage> m_pChatSender;
    std::unique_ptr<CReceivePrivateChatMessage> m_pChatReceiver;
};
