#pragma once

#include "messenger/FileReceiver.h"
#include "platform/base/String.h"
#include "platform/base/StringList.h"

#include <functional>
#include <memory>
#include <vector>

class CMessageTarget;
class CUserMessageTarget;

// An e-mail as the messenger hands it over: one at a time.
struct COutgoingMail
{
    CString server; // host, or host:port
    CString from;
    CString subject;
    CStringList recipients;
    CStringList attachments; // full paths
    CString body;
};

// Every endpoint the messenger reaches other copies through, behind one
// seam: the datagram roads (pop-up, buddy presence, private chat), texts by
// computer name, the file server and the receivers of offered files, and the
// e-mail sender. The program's own is CTransportNetwork, over real sockets;
// tests hand the messenger a fake that records what is sent and delivers what
// a peer would send, when the test says.
//
// What arrives is handed to the target given to Open as the user messages of
// core/UserMessages.h and transfercore/TransferMessages.h, from the
// endpoints' own threads or, in a fake, on the target's thread. Nothing is
// handed over after Close. Until Open and after Close every call does
// nothing and answers false (or none): callers need not ask first.
class CMessengerNetwork
{
public:
    // The datagram roads between copies. Each has a port pair: a text goes
    // from this copy's sending port to the peer's receiving port.
    enum class Road
    {
        kPopup,      // pop-up packets and control tags, UDP 7871 to 7872
        kBuddy,      // presence queries and answers, UDP 7891 to 7892
        kPrivateChat // the lines of the open private chat, UDP 7893 to 7894
    };
    // Told the addresses a computer name was resolved to, just before the
    // text goes to them (never for a name not resolved); from any thread.
    using Resolved = std::function<void(const std::vector<CString>& addresses)>;

    virtual ~CMessengerNetwork() = default;

    // Opens the endpoints of a copy at ownIP, the private chat's pair apart.
    virtual void Open(CUserMessageTarget& target, const CString& ownIP) = 0;
    // Stops and closes every endpoint opened.
    virtual void Close() = 0;

    // A text to the receiving port of road at host; nothing when the road is
    // not open.
    virtual void SendDatagram(Road road, const CString& host, const CString& text) = 0;
    // The private chat's port pair, bound only while a chat is open. Its
    // lines go to lines (WM_UDP_PRIVATE_CHAT_MESSAGE), not to the target
    // given to Open.
    virtual void OpenPrivateChat(CMessageTarget& lines) = 0;
    virtual void ClosePrivateChat() = 0;

    // A text to a computer or workgroup by name, or to every name of a list
    // (which ends empty). A name no computer answers to is told later
    // (WM_MAILSLOT_UNREACHED).
    virtual void SendByName(const CString& computer, const CString& text, Resolved resolved) = 0;
    virtual void SendToNames(CStringList* computers, const CString& text, Resolved resolved) = 0;
    // The oldest text that came by name (each is told by a
    // WM_MAILSLOT_MESSAGE), the address it came from and whether all of it
    // came; false when none waits.
    virtual bool TakeByName(CString& text, CString& source, bool& whole) = 0;

    // Whether files can be offered: the file server stands.
    virtual bool CanOfferFiles() const = 0;
    // Offers the files (full paths, and the names they are stored under) to
    // the recipients at addresses, which are the rows of its events; false
    // when the server takes no such offer.
    virtual bool OfferFiles(const CStringList& addresses, const CStringList& paths,
                            const CStringList& names) = 0;
    // The offer stops waiting for the recipient at address.
    virtual void LeaveOutOfOffer(const CString& address) = 0;
    virtual void StopFileSend() = 0;
    // Connects a receiver to the file server of sender, storing into folder;
    // it posts its events with key as their payload.
    virtual std::unique_ptr<CFileReceiver> ReceiveFiles(const CString& key, const CString& sender,
                                                        const CString& folder, const CString& ownIP) = 0;

    // Whether an e-mail is being sent, and sending one (when none is).
    virtual bool IsSendingMail() const = 0;
    virtual void SendMail(const COutgoingMail& mail) = 0;
};
