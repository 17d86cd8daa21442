#pragma once

#include "platform/base/Types.h"

// The events of a listening TCP server object. They are called on
// the component's I/O thread, one at a time; pointers are valid only during
// the call. Each is acknowledged (0) unless overridden; the component ignores
// the values returned. Connection ids are 1 to 65535, unique among the
// connections that stand.
class CNetTcpServerEvents
{
public:
    virtual ~CNetTcpServerEvents() = default;

    // A peer connected; its data follows as OnDataIn with the same id.
    virtual int OnConnected(WORD /*connectionId*/, int /*statusCode*/, const char* /*description*/)
    {
        return 0;
    }
    // Bytes arrived: at most the in-buffer size per event.
    virtual int OnDataIn(WORD /*connectionId*/, const char* /*data*/, WORD /*length*/) { return 0; }
    // The peer closed the connection (status 0) or it failed (a code of
    // NetError.h, reported by OnError just before). Disconnect and
    // SetActive(false) close quietly, without this event.
    virtual int OnDisconnected(WORD /*connectionId*/, int /*statusCode*/, const char* /*description*/)
    {
        return 0;
    }
    // A failure of a connection (a reset one reports kNetErrConnectionReset,
    // 10054), or of accepting (connection id 0).
    virtual int OnError(WORD /*connectionId*/, int /*code*/, const char* /*description*/) { return 0; }
    // A connection's output queue has room again after Send refused.
    virtual int OnReadyToSend(WORD /*connectionId*/) { return 0; }
};
