#pragma once

#include "platform/base/String.h"

#include <vector>

struct ADDRPERSON;
class CStringList;

// The message being written in the send window and its recipients: what the
// choosers, pickers and the received-message window put there or read back.
class CMessageDraft
{
public:
    // Whether the user has written a title or body that a reply would replace.
    virtual bool HasDraft() const = 0;
    // The title and body of the message being written ("\n" between lines),
    // and putting others in their place.
    virtual void GetDraft(CString& title, CString& body) const = 0;
    virtual void SetDraft(const CString& title, const CString& body) = 0;
    // Brings the send window to the front ready to answer ip: the recipient
    // box names recipientName, the title is title, the body empty.
    virtual void StartReply(const CString& ip, const CString& recipientName, const CString& title) = 0;
    // Fills the send window with an invitation to room from name.
    virtual void ComposeInvitation(const CString& name, const CString& room) = 0;

    // The persons chosen in the address book become the recipients.
    virtual void SetAddressBookRecipients(const std::vector<ADDRPERSON>& persons) = 0;
    // The computers (or whole workgroups) picked on the network become the
    // recipients of the next message: one by its name, several as "-<GROUP>-";
    // none empties the recipient box.
    virtual void SetNetworkRecipients(const CStringList& computers) = 0;
    // Shows text in the recipient box while the user picks, without choosing it.
    virtual void ShowRecipientText(const CString& text) = 0;
    // A buddy becomes the recipient of the next message.
    virtual void SendToBuddy(const CString& name, const CString& ip) = 0;
    // Adds a person to the address book (the buddy window's "add to book").
    virtual void AddPersonToAddressBook(const CString& name, const CString& ip) = 0;

protected:
    ~CMessageDraft() = default;
};
