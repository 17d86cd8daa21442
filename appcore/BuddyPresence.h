#pragma once

#include "platform/base/String.h"

#include <optional>

// The presence datagrams of the buddy window, without a window. Every
// datagram is a short text: an 8-character tag followed by a dotted IPv4
// address, unpadded and without a terminating zero.
//
//   "<{[BM]}>" + the querier's address   a query, sent to each buddy every poll
//   "<{[BO]}>" + the answerer's address  present, receiving normally (mode 1)
//   "<{[BA]}>" + ...                     present, answering automatically (mode 2)
//   "<{[BB]}>" + ...                     present, refusing messages (mode 3)
//   "<{[BF]}>" + ...                     hidden (mode 4), shown as absent
//
// A query is answered once, to the address the datagram came from, and only
// when that address and the address the text names are both well-formed; a
// text can name any host, so it never chooses where the answer goes. An
// answer reports the presence of the address it came from.
class CBuddyPresence
{
public:
    static constexpr int kPollPeriodMs = 3000;
    static constexpr int kTagLength = 8;

    // Status pictures of the buddy pages.
    static constexpr int kImageAbsent = 0;
    static constexpr int kImageNormal = 1;
    static constexpr int kImageAutoReply = 2;
    static constexpr int kImageDeny = 3;

    struct Reply
    {
        CString text;
        CString to;
    };
    struct Status
    {
        CString address;
        int image = kImageAbsent;
    };

    // The query this copy sends to each buddy.
    static CString MakeQuery(const CString& ownIP);
    // The answer for a receive mode (1 normal, 2 auto reply, 3 deny receiving,
    // 4 hide me); empty for any other mode, which answers nothing.
    static CString MakeAnswer(int receiveMode, const CString& ownIP);

    // What to send back for a received datagram: nothing unless it is a
    // well-formed query from a well-formed source address and the mode gives
    // an answer.
    static std::optional<Reply> AnswerFor(const CString& datagram, const CString& source, int receiveMode,
                                          const CString& ownIP);
    // The presence a received answer reports: nothing unless it is a
    // well-formed answer from a well-formed source address.
    static std::optional<Status> StatusOf(const CString& datagram, const CString& source);

    // Four decimal fields of 0 to 255 joined by dots, without signs, blanks
    // or leading zeros.
    static bool IsDottedIPv4(const CString& text);
};
