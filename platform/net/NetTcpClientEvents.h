#pragma once

#include "platform/base/Types.h"

// The events of a TCP client object. They are called on the
// component's I/O thread, one at a time; pointers are valid only during the
// call. Each is acknowledged (0) unless overridden; the component ignores the
// values returned.
class CNetTcpClientEvents
{
public:
    virtual ~CNetTcpClientEvents() = default;

    // The connection stands (fired before Connect returns 0).
    virtual int OnConnected(int /*statusCode*/, const char* /*description*/) { return 0; }
    // Bytes arrived: at most the in-buffer size per event.
    virtual int OnDataIn(const char* /*data*/, WORD /*length*/) { return 0; }
    // The peer closed the connection (status 0) or it failed (a code of
    // NetError.h, reported by OnError just before). Disconnect and
    // SetActive(false) close quietly, without this event.
    virtual int OnDisconnected(int /*statusCode*/, const char* /*description*/) { return 0; }
    // A failure: a reset connection reports kNetErrConnectionReset (10054).
    virtual int OnError(int /*code*/, const char* /*description*/) { return 0; }
    // The output queue has room again after Send refused.
    virtual int OnReadyToSend() { return 0; }
};
