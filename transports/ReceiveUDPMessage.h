#pragma once

#include "transports/UdpChannel.h"

// The pop-up receiver of the send window: every datagram on port 7872 goes to
// the owner as WM_UDP_CONTROL_TAG (WM_USER+135) when it begins "<{[TAG]}>", as
// WM_UDP_POPUP_MESSAGE (WM_USER+136) otherwise. Takes datagrams of at least
// 6144 bytes (its buffer sizes), in fact of any size up to 65507.
class CReceiveUDPMessage : public CUdpChannel
{
public:
    explicit CReceiveUDPMessage(CMessageTarget* owner);
    ~CReceiveUDPMessage() override;

    int OnDataIn(const char* data, WORD length, const char* sourceAddress, WORD sourcePort) override;
};
