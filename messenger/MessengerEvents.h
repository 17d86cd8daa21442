#pragma once

#include "messenger/FileProgress.h"
#include "platform/base/Color.h"
#include "platform/base/String.h"

// What the messenger tells the windows: one call per thing a window must show.
// A window derives from this, overrides the events it shows and registers with
// CMessenger::AddListener (and unregisters before it goes). Every event is
// called on the user-interface thread, from the messenger's handling of a
// message posted by a transport, after the messenger has decided and answered;
// a listener only shows. Events a listener does not override do nothing.
class CMessengerEvents
{
public:
    // Pop-up messages. A message was appended to the received list (the newest
    // is its last). fromNetwork: it came in a datagram or mailslot text, which
    // arrive in bursts, so the window may show the newest once the burst has
    // been worked through; otherwise it shows it at once.
    virtual void OnMessageReceived(bool fromNetwork) { (void)fromNetwork; }
    // The received list is full and a message was dropped; said once each
    // time the list fills (again after it took a message).
    virtual void OnReceivedListFull() {}
    // A message sent by computer name went nowhere: no computer of that name
    // could be reached (the name service and the system resolver know none).
    virtual void OnComputerNotReached(const CString& computer) { (void)computer; }
    // A recipient of the send under way cannot exist (no computer or mailbox
    // can have that address or name): nothing went to it.
    virtual void OnRecipientRefused(const CString& recipient) { (void)recipient; }
    // The body of the send under way is longer than a mailslot message
    // carries whole; it went to the computer (or the list) by name all the same.
    virtual void OnTooLongForMailslot() {}
    // A recipient of the latest send confirmed it (its first receipt only);
    // name is what its receipt says.
    virtual void OnReceipt(const CString& name) { (void)name; }
    // Files offered with a message this copy sent. A recipient answered that
    // it takes files (CA: its name, and the address the answer came from), or
    // refused the offer (CT).
    virtual void OnFileReceiverAnswered(const CString& name, const CString& address)
    {
        (void)name;
        (void)address;
    }
    virtual void OnFileOfferRefused(const CString& address) { (void)address; }
    // The file send to the recipient of a row of the offer: kilobytes sent so
    // far, every file sent, its connection closed (last: no other transfer runs).
    virtual void OnFileSendProgress(int row, int kilobytes)
    {
        (void)row;
        (void)kilobytes;
    }
    virtual void OnFileSendComplete(int row) { (void)row; }
    virtual void OnFileSendClosed(int row, bool last)
    {
        (void)row;
        (void)last;
    }

    // Files of a received message. Where their reception stands (also once
    // as it starts, before any file is announced).
    virtual void OnFileProgress(const CFileProgress& progress) { (void)progress; }
    // The reception ended, stopped or failed: the record of messageId now
    // lists the files begun and is no longer receiving.
    virtual void OnFilesEnded(const CString& messageId) { (void)messageId; }
    // The reception failed (no connection, the sender went away or said so,
    // a file could not be written); text is the sentence for the user.
    virtual void OnFileReceptionFailed(const CString& messageId, const CString& text)
    {
        (void)messageId;
        (void)text;
    }

    // The e-mail being sent: bytes sent of the total, failed (the sentence for
    // the user), over (after a failure too).
    virtual void OnEmailProgress(long long sent, long long total)
    {
        (void)sent;
        (void)total;
    }
    virtual void OnEmailError(const CString& text) { (void)text; }
    virtual void OnEmailEnd() {}

    // The private-chat handshake, each from the peer it concerns (address):
    // a request to this copy (it was free), the called peer accepted (the
    // chat is open), is busy (the request stays until withdrawn), rejected
    // the request; the caller withdrew its request; the peer ended the chat.
    virtual void OnChatRequested(const CString& name, const CString& address)
    {
        (void)name;
        (void)address;
    }
    virtual void OnChatAccepted(const CString& name, const CString& address)
    {
        (void)name;
        (void)address;
    }
    virtual void OnChatBusy(const CString& name, const CString& address)
    {
        (void)name;
        (void)address;
    }
    virtual void OnChatRejected(const CString& name, const CString& address)
    {
        (void)name;
        (void)address;
    }
    virtual void OnChatCancelled(const CString& address) { (void)address; }
    virtual void OnChatEnded(const CString& name, const CString& address)
    {
        (void)name;
        (void)address;
    }
    // Buddy presence: an answer from address reports one of the pictures of
    // appcore/BuddyPresence.h.
    virtual void OnBuddyPresence(const CString& address, int image)
    {
        (void)address;
        (void)image;
    }
    // A line of the open private chat from its peer, with its colour and size.
    virtual void OnChatLine(const CString& text, COLORREF colour, int fontSize)
    {
        (void)text;
        (void)colour;
        (void)fontSize;
    }
    // Lines of the open private chat came faster than they were taken and
    // some were dropped; text says so. Once until every waiting line was taken.
    virtual void OnChatLinesDropped(const CString& text) { (void)text; }

protected:
    ~CMessengerEvents() = default;
};
