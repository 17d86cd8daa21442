#pragma once

#include "app/AnswerLimiter.h"
#include "app/PopupPacket.h"
#include "app/ReceiptMatcher.h"
#include "app/ReceivedList.h"
#include "core/WSPMessageData.h"
#include "messenger/FileProgress.h"
#include "messenger/FileReceptions.h"
#include "platform/base/String.h"
#include "platform/base/StringList.h"
#include "platform/ui/UserMessageTarget.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CEmailMessage;
class CFTPServer;
class CMailSlot;
class CMessengerEvents;
class CReceiveUDPMessage;
class CSendUDPMessage;
class CWspSettings;

// The program's protocols below its windows. Owned by the application, made
// before the send window and gone after it, it holds every endpoint between
// copies: the pop-up channels (UDP 7871 to 7872), the mailslot, the file
// server (TCP 7751) and the receivers of offered files, and the e-mail
// sender. It reads
// what arrives (pop-up messages and control tags alike, from either road),
// decides what to do with it, answers (receipts, file answers, automatic
// replies, each within the per-address limits), keeps the received messages
// and the receive mode, and tells the windows what to show through
// CMessengerEvents. Windows call its commands and never open a socket.
//
// The send window opens it with the identity of this copy and the settings it
// reads (the user's name, colours, folders), once that identity is known, and
// closes it when it goes; until Open and after Close the messenger has no
// endpoint and sends nothing.
class CMessenger : private CUserMessageTarget
{
public:
    CMessenger();
    ~CMessenger() override;

    // Opens the endpoints with this copy's address and computer name; the
    // settings are read (never written) until Close.
    void Open(const CWspSettings& settings, const CString& ownIP, const CString& computerName);
    // Closes the endpoints and empties the received list.
    void Close();

    // Where the transports post what they receive (core/UserMessages.h,
    // transfer/TransferMessages.h): handled in order on the user-interface thread.
    CMessageTarget& GetPostTarget() { return *this; }

    void AddListener(CMessengerEvents* listener);
    void RemoveListener(CMessengerEvents* listener);

    // Receiving. A pop-up packet and the address its datagrams came from: the
    // automatic answers go there, never to an address the packet names.
    void OnPopupMessage(const CString& packet, const CString& sourceAddress);
    // A control tag ("<{[TAG]}>", two letters, ":", the arguments) and the
    // address it came from (empty when not known). A receipt (CF) counts only
    // from a recipient of the latest send, once.
    void DispatchTag(const CString& text, const CString& sourceAddress);
    // Appends a message to the received list and tells the windows; a message
    // the full list cannot take is dropped (and counted).
    void ShowReceivedMessage(std::unique_ptr<CWSPMessageData> message);
    // The received messages, oldest first, and which one the received window shows.
    CReceivedList& GetReceivedList() { return m_received; }
    // 1 normal, 2 auto reply, 3 deny receiving, 4 hide me.
    int GetReceiveMode() const { return m_nReceiveMode; }
    void SetReceiveMode(int mode) { m_nReceiveMode = mode; }
    void SetAutoReplyMessage(const CString& title, const CString& text);
    const CWSPMessageData& GetAutoReplyMessage() const { return m_autoReply; }
    // Pop-up texts taken since start (control tags not counted), and whether
    // the user was told that the received list is full.
    std::uint64_t GetPopupsReceived() const { return m_nPopupsReceived; }
    bool WasReceivedFullTold() const { return m_bReceivedFullTold; }
    const CAnswerLimiter& GetAnswerLimiter() const { return m_answerLimiter; }
    const CReceiptMatcher& GetReceiptMatcher() const { return *m_pReceipts; }

    // Sending a pop-up message. What every packet of this copy says about its sender.
    PopupPacket::Sender GetSender() const;
    // A new send begins: from now on only the receipts of its recipients count.
    void BeginSend();
    // The packet of the current send to an address (its receipt counts), to a
    // computer or workgroup by name, or to every name of a list (which ends
    // empty); by name, the addresses the names resolve to count.
    void SendPopupByIP(const CString& ip, const CString& packet);
    void SendPopupByName(const CString& computer, const CString& packet);
    void SendPopupToList(CStringList* computers, const CString& packet);
    // Any text (a packet or a control tag) to UDP port 7872 of a host.
    void SendText(const CString& ip, const CString& text);

    // Files offered with a sent message. Whether files can be offered at all
    // (the file server stands).
    bool CanOfferFiles() const { return m_pFileServer != nullptr; }
    // Offers the files (full paths, and the names they are stored under) of
    // message messageId to the recipients at addresses, which row by row are
    // the rows of the send's events, and tells each to start (SC); false,
    // with nothing sent, when the server takes no such offer.
    bool OfferFiles(const CStringList& addresses, const CStringList& paths, const CStringList& names,
                    const CString& messageId);
    // Stops the file send: the recipients at addresses are told (SF) first,
    // so that they take the closed connections for the stop.
    void StopFileSend(const CStringList& addresses);

    // Files offered with a received message. Its reception is started by its
    // sender (SC) and runs until every file arrived, the sender stops it, or
    // the user does: then the record lists the files begun.
    bool IsReceivingFiles(const CString& messageId) const { return m_receptions.Has(messageId); }
    std::optional<CFileProgress> GetFileProgress(const CString& messageId) const
    {
        return m_receptions.GetProgress(messageId);
    }
    void StopFileReception(const CString& messageId);
    // Tells the sender of record that this copy does not take its files (CT).
    void RefuseFileOffer(const CWSPMessageData& record);

    // E-mail. Whether an e-mail is still being sent, and sending one to
    // recipients with the files attached; false when the sender is busy.
    bool IsSendingMail() const;
    bool SendMail(const CString& title, const CString& body, const CStringList& recipients,
                  const CStringList& attachments);

private:
    void OnMailslotMessage();
    void RegisterFileHandlers();
    // The file tags act on the address the datagram came from, never on an
    // address the text names.
    void OnTagStartFiles(const CString& messageId, const CString& source);
    void OnTagStopFiles(const CString& source);
    void OnTagFilesFailed(const CString& source);
    CWSPMessageData* FindReceivedById(const CString& messageId) const;
    CWSPMessageData* FindReceivingFrom(const CString& address) const;
    // The files of a received message stop arriving: the names and count are
    // kept with the message and its receiver is deleted.
    void EndReception(CWSPMessageData& record, bool stop);
    void Fire(const std::function<void(CMessengerEvents&)>& event);
    // An automatic answer (a receipt, a file-receiver answer) to the address a
    // datagram came from, unless that address has had its share.
    void SendAnswer(const CString& address, const CString& text);
    void SendAutoReply(const CString& ip);
    std::function<void(const std::vector<CString>&)> RecordResolvedRecipients();
    CString FullName() const;

    const CWspSettings* m_pSettings = nullptr;
    CString m_strOwnIP;
    CString m_strComputerName;
    std::vector<CMessengerEvents*> m_listeners;

    std::unique_ptr<CSendUDPMessage> m_pSendUDP;
    std::unique_ptr<CReceiveUDPMessage> m_pReceiveUDP;
    std::unique_ptr<CMailSlot> m_pMailSlot;
    std::unique_ptr<CFTPServer> m_pFileServer;
    std::unique_ptr<CEmailMessage> m_pEmail;
    CFileReceptions m_receptions{GetPostTarget()};
    // The addresses of the latest file offer, by row.
    CStringList m_listFileRecipients;

    int m_nReceiveMode = PopupPacket::kNormal;
    CWSPMessageData m_autoReply;
    CReceivedList m_received;
    bool m_bReceivedFullTold = false;
    // Set while texts from the network are handled (see OnMessageReceived).
    bool m_bFromNetwork = false;
    std::uint64_t m_nPopupsReceived = 0;
    CAnswerLimiter m_answerLimiter;
    // The recipients of the latest send and the number of that send; shared
    // with the mailslot's delivery threads, which may outlive a Close.
    std::shared_ptr<CReceiptMatcher> m_pReceipts = std::make_shared<CReceiptMatcher>();
    std::uint64_t m_nReceiptSend = 0;
};
