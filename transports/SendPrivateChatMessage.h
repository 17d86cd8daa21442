#pragma once

#include "transports/UdpChannel.h"

// The chat-line sender of a private-chat window: from port 7893 to the peer's
// 7894.
class CSendPrivateChatMessage : public CUdpChannel
{
public:
    explicit CSendPrivateChatMessage(CMessageTarget* owner);
    ~CSendPrivateChatMessage() override;

    int OnDataIn(const char* data, WORD length, const char* sourceAddress, WORD sourcePort) override;
};
