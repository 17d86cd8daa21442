#pragma once

#include "transports/UdpChannel.h"

// The chat-line receiver of a private-chat window: every datagram on port 7894
// goes to the owner as WM_UDP_PRIVATE_CHAT_MESSAGE (WM_USER+138).
class CReceivePrivateChatMessage : public CUdpChannel
{
public:
    explicit CReceivePrivateChatMessage(CMessageTarget* owner);
    ~CReceivePrivateChatMessage() override;

    int OnDataIn(const char* data, WORD length, const char* sourceAddress, WORD sourcePort) override;
};
