#pragma once

#include "appcore/AnswerLimiter.h"
#include "appcore/PopupPacket.h"
#include "appcore/ReceiptMatcher.h"
#include "appcore/ReceivedList.h"
#include "appcore/RecipientRouter.h"
#include "core/WSPMessageData.h"
#include "messenger/FileProgress.h"
#include "messenger/FileReceptions.h"
#include "messenger/MessengerNetwork.h"
#include "messenger/OutgoingMessage.h"
#include "messenger/PrivateChatLines.h"
#include "platform/base/Color.h"
#include "platform/base/String.h"
#include "platform/base/StringList.h"
#include "platform/uicore/UserMessageTarget.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CDPChat;
class CMessengerEvents;
class CWspSettings;
struct CPlaySettings;

// The program's protocols below its windows. Owned by the application, made
// before the send window and gone after it, it holds every endpoint between
// copies: the pop-up channels (UDP 7871 to 7872), the mailslot, the file
// server (TCP 7751) and the receivers of offered files, the e-mail sender,
// the private chat's handshake and its port pair (UDP 7893 to 7894), and the
// buddy presence port pair (UDP 7891 to 7892). It reads
// what arrives (pop-up messages and control tags alike, from either road),
// decides what to do with it, answers (receipts, file answers, automatic
// replies, each within the per-address limits), keeps the received messages
// and the receive mode, and tells the windows what to show through
// CMessengerEvents. Windows call its commands and never open a socket.
//
// The application opens it with the identity of this copy and the settings
// (the user's name, colours, folders) it loaded, before it runs the send
// window, and closes it once that window is gone; until Open and after Close
// the messenger has no endpoint and sends nothing.
//
// Every endpoint is reached through a CMessengerNetwork: the program's own
// over real sockets, or one a test hands over, which must outlive the
// messenger.
class CMessenger : private CUserMessageTarget
{
public:
    CMessenger();
    explicit CMessenger(CMessengerNetwork& network);
    ~CMessenger() override;
    CMessenger(const CMessenger&) = delete;
    CMessenger& operator=(const CMessenger&) = delete;

    // Opens the endpoints with this copy's address and computer name; the
    // settings are read (never written) until Close.
    void Open(const CWspSettings& settings, const CString& ownIP, const CString& computerName);
    // Closes the endpoints and empties the received list.
    void Close();
    // This copy's address and computer name as Open was given them (empty
    // before the first Open).
    const CString& GetOwnIP() const { return m_strOwnIP; }
    const CString& GetComputerName() const { return m_strComputerName; }

    void AddListener(CMessengerEvents* listener);
    void RemoveListener(CMessengerEvents* listener);

    // The received messages, oldest first, and which one the received window shows.
    CReceivedList& GetReceivedList() { return m_received; }
    // Whether a sender (the address a pop-up came from) is one this copy
    // knows: the application answers from its address book and buddies.
    // Messages of senders not known share a quarter of the received list.
    // Until one is given, no sender is known.
    using KnownSenders = std::function<bool(const CString& address)>;
    void SetKnownSenders(KnownSenders isKnown) { m_isKnownSender = std::move(isKnown); }
    // One of PopupPacket::ReceiveMode (1 normal, 2 auto reply, 3 deny receiving,
    // 4 hide me); the number is stored in the settings and told to peers.
    int GetReceiveMode() const { return m_nReceiveMode; }
    void SetReceiveMode(int mode) { m_nReceiveMode = mode; }
    void SetAutoReplyMessage(const CString& title, const CString& text);
    const CWSPMessageData& GetAutoReplyMessage() const { return m_autoReply; }
    // Pop-up texts taken since start (control tags not counted), and whether
    // the user was told that the received list is full (once until the user
    // removes a message).
    std::uint64_t GetPopupsReceived() const { return m_nPopupsReceived; }
    bool WasReceivedFullTold() const { return m_bReceivedFullTold; }
    // Datagrams dropped before they were handled, because the user-interface
    // thread had fallen too far behind (CUserMessageTarget's bound).
    std::uint64_t GetDatagramsDropped() const { return GetDroppedCount(); }
    const CAnswerLimiter& GetAnswerLimiter() const { return m_answerLimiter; }
    const CReceiptMatcher& GetReceiptMatcher() const { return *m_pReceipts; }

    // Sending a pop-up message. What every packet of this copy says about its sender.
    PopupPacket::Sender GetSender() const;
    // What a send did.
    struct SendResult
    {
        // The id of the message sent; its file offer names it.
        CString messageId;
        // Deliveries by address or by name handed to the network.
        int sent = 0;
        // The e-mail recipients that can exist; SendMail sends to them.
        CStringList mailRecipients;
        // Recipients that cannot exist, told by OnRecipientRefused.
        int refused = 0;
    };
    // Sends the draft to the recipients of plan, in its order: makes the
    // message id (one for every recipient) and the packet, starts a new send
    // for the receipts, and hands each delivery to the network. A recipient
    // that cannot exist gets nothing and is told (OnRecipientRefused); a body
    // longer than a mailslot carries whole is told once per delivery by name
    // (OnTooLongForMailslot) and still sent. The e-mail recipients are only
    // checked: the caller sends the e-mail (SendMail) once it is ready.
    SendResult Send(const COutgoingMessage::Draft& draft, const CRecipientRouter::Plan& plan);

    // Files offered with a sent message. Whether files can be offered at all
    // (the file server stands).
    bool CanOfferFiles() const { return m_network.CanOfferFiles(); }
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
    // the user does: then the record lists the files begun. At most
    // kMaxReceptions run at once, and of them at most kMaxReceptionsPerSender
    // from one address: a start beyond that is answered as a refused offer
    // (CT), so that peers cannot make this copy open connections without
    // end, and one peer cannot take every place. When every place is taken,
    // a start from an address that holds none takes the place of the
    // reception that has held its own for CFileReceptions::kPlaceLease and
    // brought the fewest bytes, so that a few addresses keeping every place
    // with streams that bring little keep an offer out for no longer than
    // the lease. An address whose reception failed (given up, refused, cut
    // off, or made room) or could not connect cools down: its starts are
    // answered CT for CReceptionGate::kCoolDown, and it starts at most so
    // many receptions over time. A sender's file server sends one offer at
    // a time.
    static constexpr int kMaxReceptions = 16;
    static constexpr int kMaxReceptionsPerSender = 4;

    // One sender's messages can share an id (it holds the time of day to the
    // second only): a start (SC) is for the oldest message of that id from
    // that sender whose files have not come yet, and each message has a
    // reception of its own. Only one message received twice (the same id,
    // sender, time, title and text) shares one. A start for a message whose
    // files came or stopped already is answered as a refused offer (CT), so
    // that its sender does not wait for this copy.
    bool IsReceivingFiles(const CWSPMessageData& record) const { return !ReceptionOf(record).IsEmpty(); }
    // Whether the files of any message of this id are being received.
    bool IsReceivingFiles(const CString& messageId) const { return m_receptions.HasMessageId(messageId); }
    std::optional<CFileProgress> GetFileProgress(const CWSPMessageData& record) const
    {
        return m_receptions.GetProgress(ReceptionOf(record));
    }
    // Stops the reception of record: it then lists the files begun.
    void StopFileReception(const CWSPMessageData& record);
    // For tests: where the receptions' places and cool-downs take the time from.
    void SetReceptionClock(CFileReceptions::Now now) { m_receptions.SetClock(std::move(now)); }
    // Tells the sender of record that this copy does not take its files (CT).
    void RefuseFileOffer(const CWSPMessageData& record);

    // E-mail. Whether an e-mail is still being sent or waits to be, and
    // sending one to recipients with the files attached (false when the
    // messenger is not open). One is sent at a time: an e-mail given while
    // another is being sent waits, in order, until the earlier ends.
    bool IsSendingMail() const;
    bool SendMail(const CString& title, const CString& body, const CStringList& recipients,
                  const CStringList& attachments);

    // Private chat: one at a time, with one peer. A request to ip (false,
    // with nothing sent, for no address, the own address, or while a request
    // or chat is open); withdrawing it; accepting or rejecting the request
    // from ip; ending the open chat. The answers from peers come as events,
    // and each acts only when it comes from the peer it concerns.
    bool RequestPrivateChat(const CString& ip);
    void CancelChatRequest(const CString& ip);
    void AcceptChatRequest(const CString& ip);
    void RejectChatRequest(const CString& ip);
    void EndPrivateChat();
    // Whether a request either way or a chat is open, and with whom.
    bool IsPrivateChatBusy() const { return m_chatState != ChatState::kFree; }
    bool IsPrivateChatOpen() const { return m_chatState == ChatState::kChatting; }
    CString GetChatPeer() const { return m_strChatPeer; }
    // Sends a line to the peer of the open chat and gives back what went: the
    // text cut on a character boundary to what a chat line carries.
    CString SendChatLine(const CString& text, COLORREF colour, int fontSize);
    // Datagrams on the chat port dropped since the chat opened: from another
    // address than the peer's, or not chat lines.
    std::uint64_t GetChatLinesDropped() const { return m_nChatDropped; }
    // Lines of the chat dropped because too many waited for their turn.
    std::uint64_t GetChatLinesOverflowed() const { return m_chatLines.GetDroppedCount(); }

    // Buddy presence. Asks the buddy at ip whether it is there (nothing for
    // an address that is not dotted); the answers come as OnBuddyPresence.
    void PollBuddy(const CString& ip);

    // Chat rooms. The engine of the multi chat under way lives here beside
    // the other endpoints: a new one for each multi chat, started with
    // settings (null, and none kept, when its network cannot start). The
    // windows are handed it by reference and must be gone before it is
    // closed; Close closes it too.
    CDPChat* OpenChatRoomEngine(const CPlaySettings& settings);
    CDPChat* GetChatRoomEngine() const { return m_pChatRoom.get(); }
    // Stops the engine's threads and drops it.
    void CloseChatRoomEngine();

private:
    explicit CMessenger(std::unique_ptr<CMessengerNetwork> ownNetwork);
    // The handlers of what the endpoints post.
    void RegisterHandlers();

    // The network the messenger was made with, when it made its own.
    std::unique_ptr<CMessengerNetwork> m_pOwnNetwork;
    CMessengerNetwork& m_network;

    // What the endpoints hand over (core/UserMessages.h,
    // transfercore/TransferMessages.h) is handled by these, in order, on the
    // user-interface thread; tests hand it over through a fake network.
    //
    // A pop-up packet and the address its datagrams came from: the
    // automatic answers go there, never to an address the packet names. A
    // packet that did not arrive whole (a mailslot message given up before
    // its last packet) is shown, but no receipt says it arrived.
    void OnPopupMessage(const CString& packet, const CString& sourceAddress, bool whole = true);
    // A control tag ("<{[TAG]}>", two letters, ":", the arguments) and the
    // address it came from (empty when not known). A receipt (CF) counts only
    // from a recipient of the latest send, once; a file answer (CA) only from
    // a recipient of the latest send.
    void DispatchTag(const CString& text, const CString& sourceAddress);
    // Appends a message from sender (the address it came from, when known) to
    // the received list and tells the windows; a message the full list cannot
    // take is dropped (and counted).
    void ShowReceivedMessage(std::unique_ptr<CWSPMessageData> message, const CString& sender,
                             CReceivedList::Arrival arrival);
    bool IsKnownSender(const CString& address) const;
    // A presence datagram from source: a query is answered with the receive
    // mode (within the per-address limit of the automatic answers), an answer
    // is passed on.
    void OnBuddyDatagram(const CString& text, const CString& source);

    void OnMailslotMessage();
    // Any text (a packet or a control tag) to UDP port 7872 of a host.
    void SendText(const CString& ip, const CString& text);
    void RegisterFileHandlers();
    void OnChatTag(const CString& code, const CString& arguments, const CString& source);
    // Takes a turn of the private-chat lines waiting (see CPrivateChatLines).
    void OnChatLinesWaiting();
    void OnChatLine(const CString& text, const CString& source);
    // The chat opens with peer: the chat port pair binds.
    void OpenChat(const CString& peer);
    // No request or chat any more; the chat port pair closes.
    void FreeChat();
    // The file tags act on the address the datagram came from, never on an
    // address the text names.
    void OnTagStartFiles(const CString& messageId, const CString& source);
    // Whether a reception from source may start now (see kMaxReceptions),
    // giving up a reception past its lease to make room when every place
    // is taken.
    bool TakeReceptionPlace(const CString& source);
    void OnTagStopFiles(const CString& source);
    void OnTagFilesFailed(const CString& source);
    // Where the files of a received message come from: the address the
    // message came from, or its header's address when that is not known.
    static CString FileSenderOf(const CWSPMessageData& record);
    // The key of the reception of record's files; empty when none runs for
    // it. A message id is only what its sender wrote, and another peer can
    // write the same: a reception is found by the id together with the
    // sender, so that no peer can start, end or take over another's files.
    CString ReceptionOf(const CWSPMessageData& record) const;
    // The oldest message of messageId from sender whose files are offered
    // and neither came nor are coming; null when none waits.
    CWSPMessageData* FindWaiting(const CString& messageId, const CString& sender) const;
    // The reception of the oldest message from address whose files are coming.
    CString FindReceptionFrom(const CString& address) const;
    // The files of the messages of the reception of key stop arriving: the
    // names and count are kept with each and the receiver is deleted; false
    // when no message was left to end (it was dropped meanwhile).
    bool EndReception(const CString& key, bool stop);
    void Fire(const std::function<void(CMessengerEvents&)>& event);
    // An automatic answer (a receipt, a file-receiver answer, a busy answer to
    // a chat request) to the address a datagram came from, unless that address
    // has had its share.
    void SendAnswer(const CString& address, const CString& text);
    void SendAutoReply(const CString& ip);
    std::function<void(const std::vector<CString>&)> RecordResolvedRecipients();
    // One delivery of a send; false when its recipient cannot exist.
    bool Deliver(const COutgoingMessage& message, const CRecipientRouter::Delivery& delivery);
    // A new send begins: from now on only the receipts of its recipients count.
    void BeginSend();
    // The packet of the current send to an address (its receipt counts), to a
    // computer or workgroup by name, or to every name of a list (which ends
    // empty); by name, the addresses the names resolve to count.
    void SendPopupByIP(const CString& ip, const CString& packet);
    void SendPopupByName(const CString& computer, const CString& packet);
    void SendPopupToList(CStringList* computers, const CString& packet);
    CString FullName() const;

    const CWspSettings* m_pSettings = nullptr;
    CString m_strOwnIP;
    CString m_strComputerName;
    std::vector<CMessengerEvents*> m_listeners;

    std::unique_ptr<CDPChat> m_pChatRoom;
    // E-mails waiting for the one being sent, oldest first.
    std::deque<COutgoingMail> m_mailQueue;
    // Starts the oldest waiting e-mail, unless one is being sent.
    void SendNextMail();
    CFileReceptions m_receptions{m_network};
    // The addresses of the latest file offer, by row.
    CStringList m_listFileRecipients;

    // Private chat: calling a peer, called by one, or chatting with one.
    enum class ChatState
    {
        kFree,
        kCalling,
        kCalled,
        kChatting
    };
    ChatState m_chatState = ChatState::kFree;
    CString m_strChatPeer;
    std::uint64_t m_nChatDropped = 0; // driven by the peer: never runs over
    // The chat port's lines, bounded, waiting for their turn on this thread.
    CPrivateChatLines m_chatLines{*this};
    // A turn takes at most this many lines, and after the first no more once this time has gone.
    static constexpr int kChatLinesPerTurn = 16;
    static constexpr std::chrono::milliseconds kChatTurnTime{10};
    void SendBuddyText(const CString& text, const CString& to);

    int m_nReceiveMode = PopupPacket::kNormal;
    CWSPMessageData m_autoReply;
    CReceivedList m_received;
    bool m_bReceivedFullTold = false;
    // The list's removed count when the user was told: told again only after
    // the user made room.
    std::uint64_t m_nRemovedWhenTold = 0;
    KnownSenders m_isKnownSender;
    // Set while texts from the network are handled (see OnMessageReceived).
    bool m_bFromNetwork = false;
    std::uint64_t m_nPopupsReceived = 0;
    CAnswerLimiter m_answerLimiter;
    // The recipients of the latest send and the number of that send; shared
    // with the mailslot's delivery threads, which may outlive a Close.
    std::shared_ptr<CReceiptMatcher> m_pReceipts = std::make_shared<CReceiptMatcher>();
    std::uint64_t m_nReceiptSend = 0;
};
