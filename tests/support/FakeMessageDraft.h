#pragma once

#include "contactscore/AddressRecord.h"
#include "platform/base/String.h"
#include "platform/base/StringList.h"
#include "services/MessageDraft.h"

#include <vector>

// The draft of a send window for a window under test: the title and body are
// plain fields the test sets and reads, and every other call is recorded as
// one line ("StartReply 127.0.0.5 Kim Re:hi") in m_calls.
class CFakeMessageDraft : public CMessageDraft
{
public:
    bool HasDraft() const override { return !m_strTitle.IsEmpty() || !m_strBody.IsEmpty(); }
    void GetDraft(CString& title, CString& body) const override
    {
        title = m_strTitle;
        body = m_strBody;
    }
    void SetDraft(const CString& title, const CString& body) override
    {
        m_strTitle = title;
        m_strBody = body;
    }
    void StartReply(const CString& ip, const CString& recipientName, const CString& title) override
    {
        Record("StartReply " + ip + " " + recipientName + " " + title);
    }
    void ComposeInvitation(const CString& name, const CString& room) override
    {
        Record("ComposeInvitation " + name + " " + room);
    }
    void SetAddressBookRecipients(const std::vector<ADDRPERSON>& persons) override
    {
        m_addressBookRecipients.push_back(persons);
    }
    void SetNetworkRecipients(const CStringList& computers) override
    {
        std::vector<CString> names;
        for (int i = 0; i < computers.GetCount(); ++i)
            names.push_back(computers.GetAt(i));
        m_networkRecipients.push_back(names);
    }
    void ShowRecipientText(const CString& text) override { m_shownRecipientTexts.push_back(text); }
    void SendToBuddy(const CString& name, const CString& ip) override
    {
        Record("SendToBuddy " + name + " " + ip);
    }
    void AddPersonToAddressBook(const CString& name, const CString& ip) override
    {
        Record("AddPersonToAddressBook " + name + " " + ip);
    }

    CString m_strTitle;
    CString m_strBody;
    std::vector<CString> m_calls;
    // Each call's persons or computers, and the texts shown while picking.
    std::vector<std::vector<ADDRPERSON>> m_addressBookRecipients;
    std::vector<std::vector<CString>> m_networkRecipients;
    std::vector<CString> m_shownRecipientTexts;

private:
    void Record(const CString& call) { m_calls.push_back(call); }
};
