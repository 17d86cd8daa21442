#pragma once

#include "platform/base/Types.h"

// The events of a UDP port object. They are called on the component's I/O
// thread, one at a time; pointers are valid only during the call. The values
// they return are ignored.
class CNetUdpEvents
{
public:
    virtual ~CNetUdpEvents() = default;

    // A datagram arrived: its bytes (length may be 0) and where it came from.
    virtual int OnDataIn(const char* data, WORD length, const char* sourceAddress, WORD sourcePort) = 0;
    // Every datagram of one pass over the socket (until it was empty, or up
    // to a bound before the thread turns to other objects) has been handed to
    // OnDataIn: a sink that collects datagrams passes them on here, a batch at
    // a time.
    virtual int OnDataInEnd() { return 0; }
    // Something failed after the call that caused it had returned: a name that
    // did not resolve, a receive error. code is one of NetError.h.
    virtual int OnError(int code, const char* description) = 0;
    // The port's socket is open (bound) and ready to send.
    virtual int OnReadyToSend() = 0;
};
