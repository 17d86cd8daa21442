#include "appcore/SenderBookPolicy.h"

#include "contactscore/AddressBookFiles.h"
#include "core/WSPMessageData.h"

#include <algorithm>

CSenderBookPolicy::Sender CSenderBookPolicy::Sender::Of(const CWSPMessageData& record)
{
    return {record.GetUserName(), record.GetComputerName(), record.GetSenderIP()};
}

CString CSenderBookPolicy::BookName(const Sender& sender)
{
    return sender.userName.IsEmpty() ? CString(kUnknownName) : sender.userName;
}

CSenderBookPolicy::Decision CSenderBookPolicy::Decide(const Sender& sender,
                                                      const std::vector<ADDRPERSON>& persons)
{
    const CString name = BookName(sender);
    const bool unnamed = sender.userName.IsEmpty();
    const auto has = [&persons](auto match) { return std::any_of(persons.begin(), persons.end(), match); };
    if (has([&](const ADDRPERSON& p) { return p.GetName() == name && p.GetIP() == sender.ip; }))
        return kAlreadyInBook;
    // An empty address is never looked for.
    const bool addressKnown =
        !sender.ip.IsEmpty() && has([&](const ADDRPERSON& p) { return p.GetIP() == sender.ip; });
    // "Unknown" is no one's name: another unnamed sender is not the same item.
    const bool nameKnown = !unnamed && has([&](const ADDRPERSON& p) { return p.GetName() == name; });
    if (!nameKnown)
        return addressKnown ? kAskSameAddress : kAppend;
    return kAskSameName;
}

CSenderBookPolicy::Decision CSenderBookPolicy::DecideFromBook(const Sender& sender)
{
    // What could be read counts, even when the rest of the file could not be.
    std::vector<ADDRPERSON> persons;
    CAddressBookFiles::ReadPersons(persons);
    return Decide(sender, persons);
}

BOOL CSenderBookPolicy::Append(const Sender& sender)
{
    return CAddressBookFiles::AppendPerson(
        CAddressBookFiles::MakeSenderPerson(sender.userName, sender.computer, sender.ip));
}
