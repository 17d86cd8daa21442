#pragma once

#include "transports/UdpChannel.h"

// The presence sender of the buddy window: from port 7891 to the peer's 7892.
class CSendBuddyMessage : public CUdpChannel
{
public:
    explicit CSendBuddyMessage(CMessageTarget* owner);
    ~CSendBuddyMessage() override;

    int OnDataIn(const char* data, WORD length, const char* sourceAddress, WORD sourcePort) override;
};
