#pragma once

#include "contactscore/AddressRecord.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <vector>

class CWSPMessageData;

// Whether the sender of a received message goes into the address book, and
// how. A sender without a user name stands in the book as "Unknown", reached
// by its computer name; it is found again by that name and its address, so the
// same unnamed sender is added once, while an unnamed sender at another address
// is another person and is added without a question.
class CSenderBookPolicy
{
public:
    struct Sender
    {
        CString userName;
        CString computer;
        CString ip;
        static Sender Of(const CWSPMessageData& record);
    };

    enum Decision
    {
        kAlreadyInBook,  // the same name with the same address: nothing to do
        kAppend,         // neither the name nor the address is known
        kAskSameAddress, // the address is known under another name
        kAskSameName,    // the name is known with another address
    };

    static constexpr const char* kUnknownName = "Unknown";

    // The decision for a sender against the book's persons, in file order.
    static Decision Decide(const Sender& sender, const std::vector<ADDRPERSON>& persons);
    // The same, reading the person file once.
    static Decision DecideFromBook(const Sender& sender);
    // The name the sender has, or would have, in the book.
    static CString BookName(const Sender& sender);
    // Appends the sender to the person file.
    static BOOL Append(const Sender& sender);
};
