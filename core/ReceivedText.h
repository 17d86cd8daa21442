#pragma once

#include "platform/base/String.h"

// A text that came over the network, and the address of the machine whose
// datagrams carried it: the payload of the pop-up, buddy and private-chat
// messages that the UDP receivers post, and what the mailslot reader hands
// out. The source is the dotted IPv4 address the datagram came from, whatever
// the text itself claims; automatic answers go there. Empty when unknown.
struct CReceivedText
{
    CString text;
    CString sourceAddress;
    // Every packet of it arrived: false for a mailslot message given up
    // before its last packet (shown as far as it came, never confirmed).
    bool whole = true;
};
