#pragma once

#include "transports/UdpChannel.h"

// The presence receiver of the buddy window: every datagram on port 7892 goes
// to the owner as WM_UDP_BUDDY_MESSAGE (WM_USER+137).
class CReceiveBuddyMessage : public CUdpChannel
{
public:
    explicit CReceiveBuddyMessage(CMessageTarget* owner);
    ~CReceiveBuddyMessage() override;

    int OnDataIn(const char* data, WORD length, const char* sourceAddress, WORD sourcePort) override;
};
