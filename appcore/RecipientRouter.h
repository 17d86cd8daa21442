#pragma once

#include "appcore/NetRecipient.h"
#include "contactscore/AddressRecord.h"
#include "platform/base/String.h"
#include "platform/base/StringList.h"

#include <functional>
#include <optional>
#include <vector>

// Where a message goes. The router remembers where the recipient text came
// from (typed; picked in the address book, one person or a group; a buddy; the
// sender of a message replied to; computers picked by browsing the network)
// and turns the recipient text into a send plan: the deliveries in order, and
// whether a recipient was this computer itself. Nothing is ever sent to this
// computer, and a message for it is not kept in the sent box.
//
// Each pick (address book, buddy, network, reply) replaces every earlier one.
// Picks from the address book, the buddy window and the network are used by
// one send; a reply target stays until the recipient is changed.
class CRecipientRouter
{
public:
    // What the recipient text shows when several persons or computers were picked.
    static constexpr const char* kAddressBookGroup = "-(GROUP)-";
    static constexpr const char* kNetworkGroup = "-<GROUP>-";

    struct Delivery
    {
        enum Kind
        {
            kByIP,           // UDP to an address
            kByName,         // mailslot to a computer name
            kToComputerList, // mailslot to every computer of a list
            kByEMail,        // an e-mail recipient
        };
        Kind kind = kByIP;
        CString address;       // the address, computer name or e-mail address
        CStringList computers; // kToComputerList only
    };

    struct Plan
    {
        std::vector<Delivery> deliveries;
        // A recipient was this computer: it got nothing, and the message is not kept.
        bool sentToSelf = false;
        // The recipient text for the recent-recipient history; none for a group.
        std::optional<CString> historyEntry;

        // Deliveries by UDP or mailslot, and e-mail recipients.
        int GetSendCount() const;
        int GetMailCount() const;
        CStringList GetMailRecipients() const;
    };

    // The colour the recipient text takes: typed, picked (address book, buddy,
    // reply) or browsed on the network.
    enum TextKind
    {
        kTyped,
        kPicked,
        kNetwork,
    };

    // The address of a typed name: CAddressBookFiles::kNotFound, or kCancelled
    // when the name stands in the book more than once and no one was chosen.
    using NameLookup = std::function<CString(const CString& name)>;

    // Looks names up in the address book (several persons of one name count as
    // cancelled).
    CRecipientRouter();

    void SetIdentity(const CString& ownIP, const CString& computerName);
    void SetNameLookup(NameLookup lookup);

    // Persons picked in the address book; returns the text for the recipient
    // box (the one person's name, kAddressBookGroup for several, empty for none).
    CString SelectAddressBook(const std::vector<ADDRPERSON>& persons);
    // Computers picked on the network; returns the text for the recipient box
    // (the one computer's name, kNetworkGroup for several, empty for none).
    CString SelectNetwork(const CStringList& computers);
    void SelectBuddy(const CString& name, const CString& ip);
    // The next sends go to ip until the recipient is changed.
    void SetReplyTarget(const CString& ip);
    // The recipient text was edited or chosen from the history.
    void ClearSelection();

    TextKind GetTextKind() const;
    bool IsBuddySelected() const { return m_bBuddySel; }
    const std::vector<NETRECIPIENT>& GetBuddySelection() const { return m_buddySel; }
    // The computers picked on the network and not yet sent to; null for none.
    const CStringList* GetNetworkSelection() const { return m_networkSel ? &*m_networkSel : nullptr; }

    // The plan of one send to recipientText. Uses up a one-shot pick; an
    // empty text gives an empty plan and changes nothing.
    Plan Route(const CString& recipientText);

private:
    void RouteAddressBook(Plan& plan, bool group);
    void RouteTyped(Plan& plan, const CString& text) const;
    // Adds a delivery, unless it is by IP to the own address or by name to the
    // own computer: then only sentToSelf is set.
    void Deliver(Plan& plan, Delivery::Kind kind, const CString& address) const;

    CString m_strOwnIP;
    CString m_strComputerName;
    NameLookup m_lookup;

    bool m_bAddressBookSel = false;
    std::vector<ADDRPERSON> m_addressBookSel;
    bool m_bBuddySel = false;
    std::vector<NETRECIPIENT> m_buddySel;
    bool m_bReplyMode = false;
    CString m_strReplyIP;
    bool m_bNetworkSel = false;
    std::optional<CStringList> m_networkSel;
};
