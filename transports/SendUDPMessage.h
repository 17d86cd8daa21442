#pragma once

#include "transports/UdpChannel.h"

// The pop-up sender of the send window: from port 7871 to the peer's 7872.
// Per datagram: SetRemotePort(7872), SetRemoteHost(address or name), SendData.
class CSendUDPMessage : public CUdpChannel
{
public:
    explicit CSendUDPMessage(CMessageTarget* owner);
    ~CSendUDPMessage() override;

    int OnDataIn(const char* data, WORD length, const char* sourceAddress, WORD sourcePort) override;
};
