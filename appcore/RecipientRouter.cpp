/*
 * Turns the recipient text and the pick behind it into a send plan. Each Select call and
 * SetReplyTarget first clear every flag, so only one pick is active; Route tries them in a fixed
 * order (address book, buddy, reply, network, typed) and uses up the one-shot picks. Every single
 * address passes through Deliver, which keeps this computer out of the deliveries and marks the
 * plan instead.
 */
#include "appcore/RecipientRouter.h"

#include "appcore/PopupPacket.h"
#include "contactscore/AddressBookFiles.h"

#include <algorithm>

int CRecipientRouter::Plan::GetSendCount() const
{
    // Every kind but e-mail is a send, so one kToComputerList delivery counts once however many
    // computers it lists.
    return static_cast<int>(std::count_if(deliveries.begin(), deliveries.end(),
                                          [](const Delivery& d) { return d.kind != Delivery::kByEMail; }));
}

int CRecipientRouter::Plan::GetMailCount() const
{
    return static_cast<int>(deliveries.size()) - GetSendCount();
}

CStringList CRecipientRouter::Plan::GetMailRecipients() const
{
    CStringList recipients;
    for (const Delivery& delivery : deliveries)
        if (delivery.kind == Delivery::kByEMail)
            recipients.AddTail(delivery.address);
    return recipients;
}

// The default passes an empty second argument to LookupName; SetNameLookup replaces it, and an
// empty function makes every name unknown.
CRecipientRouter::CRecipientRouter()
    : m_lookup([](const CString& name) { return CAddressBookFiles::LookupName(name, {}); })
{
}

void CRecipientRouter::SetIdentity(const CString& ownIP, const CString& computerName)
{
    m_strOwnIP = ownIP;
    m_strComputerName = computerName;
}

void CRecipientRouter::SetNameLookup(NameLookup lookup)
{
    m_lookup = std::move(lookup);
}

CString CRecipientRouter::SelectAddressBook(const std::vector<ADDRPERSON>& persons)
{
    ClearSelection();
    // Stored even when empty; the flag then stays false, so Route treats the text as typed.
    m_addressBookSel = persons;
    if (persons.empty())
        return CString();
    m_bAddressBookSel = true;
    return persons.size() == 1 ? persons.front().GetName() : CString(kAddressBookGroup);
}

CString CRecipientRouter::SelectNetwork(const CStringList& computers)
{
    ClearSelection();
    if (computers.IsEmpty()) {
        // An empty pick also drops an earlier network list, so no later Route sends to it.
        m_networkSel.reset();
        return CString();
    }
    m_networkSel = computers;
    m_bNetworkSel = true;
    return computers.GetCount() == 1 ? computers.GetHead() : CString(kNetworkGroup);
}

void CRecipientRouter::SelectBuddy(const CString& name, const CString& ip)
{
    // The buddy replaces every earlier pick: the next send goes to the buddy,
    // whatever was picked in the address book, on the network or by a reply.
    ClearSelection();
    NETRECIPIENT recipient;
    recipient.SetName(name);
    recipient.SetIP(ip);
    m_buddySel.assign(1, recipient);
    m_bBuddySel = true;
}

void CRecipientRouter::SetReplyTarget(const CString& ip)
{
    ClearSelection();
    // The flag is not cleared by Route, so every send goes to this ip until the recipient is
    // changed.
    m_strReplyIP = ip;
    m_bReplyMode = true;
}

void CRecipientRouter::ClearSelection()
{
    m_bAddressBookSel = false;
    m_bBuddySel = false;
    m_bNetworkSel = false;
    // A reply goes to its sender only until the recipient is changed.
    m_bReplyMode = false;
}

CRecipientRouter::TextKind CRecipientRouter::GetTextKind() const
{
    // A picked recipient wins over a network pick.
    if (m_bAddressBookSel || m_bBuddySel || m_bReplyMode)
        return kPicked;
    if (m_bNetworkSel)
        return kNetwork;
    return kTyped;
}

CRecipientRouter::Plan CRecipientRouter::Route(const CString& recipientText)
{
    Plan plan;
    if (recipientText.IsEmpty())
        return plan;
    // The group markers name nothing when chosen again from the history, so they are not
    // remembered; any other text is, even if it routes to this computer or its lookup is
    // cancelled.
    if (recipientText != kNetworkGroup && recipientText != kAddressBookGroup)
        plan.historyEntry = recipientText;

    // The order settles which pick is used if several flags were ever set: the address book first,
    // typed text last.
    if (m_bAddressBookSel) {
        RouteAddressBook(plan, recipientText == kAddressBookGroup);
    } else if (m_bBuddySel && !m_buddySel.empty()) {
        // Only the first buddy is sent to; the pick is used up by this send.
        plan.deliveries.push_back({Delivery::kByIP, m_buddySel.front().GetIP(), CStringList()});
        m_buddySel.clear();
        m_bBuddySel = false;
    } else if (m_bReplyMode) {
        plan.deliveries.push_back({Delivery::kByIP, m_strReplyIP, CStringList()});
    } else if (m_networkSel) {
        // A text changed after the pick is sent as typed.
        if (recipientText == kNetworkGroup)
            plan.deliveries.push_back({Delivery::kToComputerList, CString(), *m_networkSel});
        else
            RouteTyped(plan, recipientText);
        m_networkSel.reset();
        m_bNetworkSel = false;
    } else {
        RouteTyped(plan, recipientText);
    }
    return plan;
}

void CRecipientRouter::RouteAddressBook(Plan& plan, bool group)
{
    // One person shown by name gets the message; a group, every person.
    const std::size_t count =
        group ? m_addressBookSel.size() : std::min<std::size_t>(1, m_addressBookSel.size());
    for (std::size_t i = 0; i < count; ++i) {
        const ADDRPERSON& person = m_addressBookSel[i];
        switch (person.sendKind) {
        case kSendByIP:
            Deliver(plan, Delivery::kByIP, person.GetIP());
            break;
        case kSendByComputer:
            Deliver(plan, Delivery::kByName, person.GetComputer());
            break;
        case kSendByEmail:
            Deliver(plan, Delivery::kByEMail, person.GetEmail());
            break;
        // A person with any other send kind adds nothing, and the loop goes on to the next.
        default:
            break;
        }
    }
    // The pick is used up even when it produced no delivery.
    m_addressBookSel.clear();
    m_bAddressBookSel = false;
}

void CRecipientRouter::RouteTyped(Plan& plan, const CString& text) const
{
    // IP and e-mail shapes go out as typed, without an address-book lookup.
    switch (PopupPacket::GetAddressKind(text)) {
    case PopupPacket::kIPAddress:
        Deliver(plan, Delivery::kByIP, text);
        return;
    case PopupPacket::kEMailAddress:
        Deliver(plan, Delivery::kByEMail, text);
        return;
    default:
        break;
    }
    const CString address = m_lookup ? m_lookup(text) : CString(CAddressBookFiles::kNotFound);
    if (address == CAddressBookFiles::kNotFound) {
        // A name the book does not know is taken as a computer name.
        Deliver(plan, Delivery::kByName, text);
        return;
    }
    // A cancelled lookup leaves the plan without deliveries.
    if (address == CAddressBookFiles::kCancelled)
        return;
    // The looked-up address is classified again; anything that is neither an IP nor an e-mail
    // address is a computer name.
    switch (PopupPacket::GetAddressKind(address)) {
    case PopupPacket::kIPAddress:
        Deliver(plan, Delivery::kByIP, address);
        break;
    case PopupPacket::kEMailAddress:
        Deliver(plan, Delivery::kByEMail, address);
        break;
    default:
        Deliver(plan, Delivery::kByName, address);
        break;
    }
}

void CRecipientRouter::Deliver(Plan& plan, Delivery::Kind kind, const CString& address) const
{
    // An exact string match: an e-mail recipient never counts as this computer.
    const bool thisComputer = (kind == Delivery::kByIP && address == m_strOwnIP) ||
                              (kind == Delivery::kByName && address == m_strComputerName);
    if (thisComputer) {
        plan.sentToSelf = true;
        return;
    }
    plan.deliveries.push_back({kind, address, CStringList()});
}
