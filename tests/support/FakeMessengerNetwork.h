#pragma once

#include "core/ControlTag.h"
#include "core/ReceivedText.h"
#include "core/UserMessages.h"
#include "messenger/MessengerNetwork.h"
#include "messenger/PrivateChatLines.h"
#include "platform/net/NetError.h"
#include "platform/uicore/UserMessageTarget.h"
#include "transfercore/TransferMessages.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The messenger's network without a socket: what the messenger sends is
// recorded as it is sent, and what a peer would send is handed to the
// messenger when the test says, on the test's own thread, through the same
// user messages the real endpoints post. A delivery is handled before it
// returns, so a test needs no wait to see what it drew: the answers are
// recorded, the events told.
class CFakeMessengerNetwork : public CMessengerNetwork
{
public:
    struct Datagram
    {
        Road road;
        CString host;
        CString text;
    };
    struct Offer
    {
        CStringList addresses;
        CStringList paths;
        CStringList names;
    };
    // What a receiver of offered files stands at; the test sets it, the
    // messenger reads it through the receiver it was handed.
    struct ReceiverState
    {
        CFileProgress progress;
        CStringList names;
        CString folder;
        bool stopped = false;
        bool deleted = false; // the messenger let the receiver go
    };
    // One connection the messenger asked for to a sender's file server.
    struct Connection
    {
        CString key;
        CString sender;
        CString folder;
        std::shared_ptr<ReceiverState> state;
    };

    // What the messenger opened.
    bool IsOpen() const { return m_pTarget != nullptr; }
    bool IsPrivateChatOpen() const { return m_pChatLines != nullptr; }
    const CString& GetOwnIP() const { return m_strOwnIP; }

    // The datagrams sent since the last take, in order.
    std::vector<Datagram> TakeSent() { return std::exchange(m_sent, {}); }
    // The texts sent on road to host since they were last taken, in order;
    // the rest stay.
    std::vector<std::string> TakeSentTo(const CString& host, Road road = Road::kPopup)
    {
        std::vector<std::string> texts;
        std::vector<Datagram> rest;
        for (Datagram& datagram : m_sent) {
            if (datagram.road == road && datagram.host == host)
                texts.push_back(datagram.text);
            else
                rest.push_back(std::move(datagram));
        }
        m_sent = std::move(rest);
        return texts;
    }

    // Texts sent by computer name: the name and the text, in order. A name
    // given addresses here resolves to them, and the messenger is told so as
    // the real sender tells it; any other name resolves to nothing.
    void SetComputerAddresses(const CString& computer, std::vector<CString> addresses)
    {
        m_computers[computer] = std::move(addresses);
    }
    std::vector<std::pair<CString, CString>> TakeSentByName() { return std::exchange(m_sentByName, {}); }

    // The file offers, the recipients left out of the offer and the stops.
    bool m_bAcceptOffers = true;
    const std::vector<Offer>& GetOffers() const { return m_offers; }
    const std::vector<CString>& GetLeftOut() const { return m_leftOut; }
    int GetFileSendStops() const { return m_nFileSendStops; }

    // The connections asked for, oldest first.
    const std::vector<Connection>& GetConnections() const { return m_connections; }

    // The e-mails handed over, oldest first; one is being sent from when it
    // is handed over until EndMail.
    const std::vector<COutgoingMail>& GetMails() const { return m_mails; }

    // A peer at source sends text on road: handed to the messenger now,
    // unless that road is closed here (as a closed port drops it); false
    // then. On the pop-up road, control tags and packets are told apart as
    // the real receiver tells them.
    bool Deliver(Road road, const CString& text, const CString& source)
    {
        if (road == Road::kPrivateChat) {
            // The chat's lines go to a queue of their own, which is then
            // taken at once.
            if (!PostChatLine(text, source))
                return false;
            m_pTarget->SendUserMessage(CUserMessage{WM_PRIVATE_CHAT_LINES_WAITING, 0, 0, {}});
            return true;
        }
        if (!m_pTarget)
            return false;
        UINT message = WM_UDP_POPUP_MESSAGE;
        if (road == Road::kPopup && ControlTag::IsTag(std::string_view(text.c_str(), text.GetLength())))
            message = WM_UDP_CONTROL_TAG;
        else if (road == Road::kBuddy)
            message = WM_UDP_BUDDY_MESSAGE;
        m_pTarget->SendUserMessage(MakeUserMessage(message, CReceivedText{text, source, true}));
        return true;
    }
    // A peer at source sends a line of the open chat, as the chat port's
    // receiver hands it over from its own thread: it waits until the
    // messenger's thread comes to it (the event loop). False when the chat
    // port is closed.
    bool PostChatLine(const CString& text, const CString& source)
    {
        if (!m_pTarget || !m_pChatLines)
            return false;
        m_pChatLines->PostUserMessage(
            MakeUserMessage(WM_UDP_PRIVATE_CHAT_MESSAGE, CReceivedText{text, source, true}));
        return true;
    }
    // A pop-up packet from source, as the pop-up port's receiver hands it
    // over from its own thread: handled when the messenger's thread comes to
    // it (the event loop), behind whatever was handed over before.
    bool PostPopup(const CString& packet, const CString& source)
    {
        if (!m_pTarget)
            return false;
        m_pTarget->PostUserMessage(
            MakeUserMessage(WM_UDP_POPUP_MESSAGE, CReceivedText{packet, source, true}));
        return true;
    }
    // A text that came by computer name from source; whole is false for a
    // message given up before its last packet.
    bool DeliverByName(const CString& text, const CString& source, bool whole = true)
    {
        if (!m_pTarget)
            return false;
        m_byName.push_back(CReceivedText{text, source, whole});
        m_pTarget->SendUserMessage(CUserMessage{WM_MAILSLOT_MESSAGE, 0, 0, {}});
        return true;
    }
    // Any other event of an endpoint (file progress, a reception's end, an
    // e-mail's end, a name not reached), handed to the messenger now.
    bool Post(CUserMessage message)
    {
        if (!m_pTarget)
            return false;
        m_pTarget->SendUserMessage(std::move(message));
        return true;
    }

    // The file sender's events for the recipient of a row of the offer:
    // kilobytes handed to its connection so far; the whole stream sent; its
    // connection closed (last: no other transfer runs); its transfer failed
    // with the sentence text.
    bool FileSendProgress(int row, int kilobytes)
    {
        return Post(CUserMessage{WM_FILE_SEND_PROGRESS, static_cast<WPARAM>(row), kilobytes, {}});
    }
    bool FileSendComplete(int row)
    {
        return Post(CUserMessage{WM_FILE_SEND_COMPLETE, static_cast<WPARAM>(row), 0, {}});
    }
    bool FileSendClosed(int row, bool last)
    {
        return Post(CUserMessage{WM_FILE_SEND_CLOSED, static_cast<WPARAM>(row), last ? 1 : 0, {}});
    }
    bool FileSendFailed(int row, const CString& text)
    {
        return Post(MakeUserMessage(WM_FILE_SEND_FAILED, text, static_cast<WPARAM>(row)));
    }
    // No computer of the name a text was sent to could be reached, as the
    // mailslot sender tells it.
    bool NotReached(const CString& computer)
    {
        return Post(MakeUserMessage(WM_MAILSLOT_UNREACHED, computer));
    }

    // The reception of key stands at progress (the files begun so far are
    // names), as its receiver tells it a few times a second.
    void ReportProgress(const CString& key, const CFileProgress& progress, const CStringList& names)
    {
        if (const std::shared_ptr<ReceiverState> state = StateOf(key)) {
            state->progress = progress;
            state->names = names;
        }
        Post(MakeUserMessage(WM_FILE_RECEIVE_PROGRESS, key));
    }
    // The reception of key: its connection was refused; every file arrived
    // (the names as stored, in folder); or it broke off with the sentence text.
    void FailConnecting(const CString& key)
    {
        Post(MakeUserMessage(WM_FILE_RECEIVE_CONNECTED, key, static_cast<WPARAM>(kNetErrConnectionRefused)));
    }
    void CompleteReception(const CString& key, const CStringList& names, const CString& folder)
    {
        if (const std::shared_ptr<ReceiverState> state = StateOf(key)) {
            state->names = names;
            state->folder = folder;
            state->progress.filesBegun = names.GetCount();
            state->progress.fileCount = names.GetCount();
            state->progress.done = true;
        }
        Post(MakeUserMessage(WM_FILE_RECEIVE_COMPLETE, key));
    }
    void FailReception(const CString& key, const CString& text)
    {
        Post(MakeUserMessage(WM_FILE_RECEIVE_FAILED, CFileReceiveFailure{key, text}));
    }
    // The e-mail being sent ends, after an error with text when one is given.
    void EndMail(const CString& error = {})
    {
        m_bMailSending = false;
        if (!error.IsEmpty())
            Post(MakeUserMessage(WM_EMAIL_ERROR, error));
        Post(CUserMessage{WM_EMAIL_END, 0, 0, {}});
    }

    // CMessengerNetwork
    void Open(CUserMessageTarget& target, const CString& ownIP) override
    {
        m_pTarget = &target;
        m_strOwnIP = ownIP;
    }
    void Close() override
    {
        m_pTarget = nullptr;
        m_pChatLines = nullptr;
        m_bMailSending = false;
        m_byName.clear();
    }
    void SendDatagram(Road road, const CString& host, const CString& text) override
    {
        if (m_pTarget && (road != Road::kPrivateChat || m_pChatLines))
            m_sent.push_back(Datagram{road, host, text});
    }
    void OpenPrivateChat(CMessageTarget& lines) override { m_pChatLines = m_pTarget ? &lines : nullptr; }
    void ClosePrivateChat() override { m_pChatLines = nullptr; }
    void SendByName(const CString& computer, const CString& text, Resolved resolved) override
    {
        if (!m_pTarget)
            return;
        m_sentByName.emplace_back(computer, text);
        if (const auto found = m_computers.find(computer); found != m_computers.end() && resolved)
            resolved(found->second);
    }
    void SendToNames(CStringList* computers, const CString& text, Resolved resolved) override
    {
        for (const CString& computer : *computers)
            SendByName(computer, text, resolved);
        computers->RemoveAll();
    }
    bool TakeByName(CString& text, CString& source, bool& whole) override
    {
        if (m_byName.empty())
            return false;
        text = m_byName.front().text;
        source = m_byName.front().sourceAddress;
        whole = m_byName.front().whole;
        m_byName.pop_front();
        return true;
    }
    bool CanOfferFiles() const override { return m_pTarget != nullptr; }
    bool OfferFiles(const CStringList& addresses, const CStringList& paths, const CStringList& names) override
    {
        if (!m_pTarget || !m_bAcceptOffers)
            return false;
        m_offers.push_back(Offer{addresses, paths, names});
        return true;
    }
    void LeaveOutOfOffer(const CString& address) override
    {
        if (m_pTarget)
            m_leftOut.push_back(address);
    }
    void StopFileSend() override
    {
        if (m_pTarget)
            ++m_nFileSendStops;
    }
    std::unique_ptr<CFileReceiver> ReceiveFiles(const CString& key, const CString& sender,
                                                const CString& folder, const CString&) override
    {
        if (!m_pTarget)
            return nullptr;
        auto state = std::make_shared<ReceiverState>();
        state->folder = folder;
        m_connections.push_back(Connection{key, sender, folder, state});
        return std::make_unique<Receiver>(state);
    }
    bool IsSendingMail() const override { return m_bMailSending; }
    void SendMail(const COutgoingMail& mail) override
    {
        if (!m_pTarget)
            return;
        m_mails.push_back(mail);
        m_bMailSending = true;
    }

private:
    class Receiver : public CFileReceiver
    {
    public:
        explicit Receiver(std::shared_ptr<ReceiverState> state) : m_state(std::move(state)) {}
        ~Receiver() override { m_state->deleted = true; }
        Receiver(const Receiver&) = delete;
        Receiver& operator=(const Receiver&) = delete;
        CFileProgress GetProgress() const override { return m_state->progress; }
        void StopReceiving() override { m_state->stopped = true; }
        CStringList GetNameList() const override { return m_state->names; }
        CString GetFolder() const override { return m_state->folder; }

    private:
        std::shared_ptr<ReceiverState> m_state;
    };

    std::shared_ptr<ReceiverState> StateOf(const CString& key) const
    {
        for (const Connection& connection : m_connections)
            if (connection.key == key)
                return connection.state;
        return nullptr;
    }

    CUserMessageTarget* m_pTarget = nullptr;
    CString m_strOwnIP;
    CMessageTarget* m_pChatLines = nullptr; // where the open chat's lines go
    std::vector<Datagram> m_sent;
    std::map<CString, std::vector<CString>> m_computers;
    std::vector<std::pair<CString, CString>> m_sentByName;
    std::deque<CReceivedText> m_byName;
    std::vector<Offer> m_offers;
    std::vector<CString> m_leftOut;
    int m_nFileSendStops = 0;
    std::vector<Connection> m_connections;
    std::vector<COutgoingMail> m_mails;
    bool m_bMailSending = false;
};
