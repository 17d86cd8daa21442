#pragma once

#include "platform/base/Types.h"

#include <algorithm>
#include <cstddef>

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
    // Bytes arrived: at most the in-buffer size per event, and at most 65535.
    virtual int OnDataIn(const char* /*data*/, WORD /*length*/) { return 0; }
    // Bytes arrived as one read took them, at most the in-buffer size (which
    // may be larger than a WORD counts). Unless overridden they are handed to
    // OnDataIn in pieces of at most 65535 bytes.
    virtual int OnData(const char* data, std::size_t length)
    {
        constexpr std::size_t kMaxEvent = 65535;
        for (std::size_t done = 0; done < length;) {
            const std::size_t piece = std::min(length - done, kMaxEvent);
            OnDataIn(data + done, static_cast<WORD>(piece));
            done += piece;
        }
        return 0;
    }
    // The peer closed the connection (status 0) or it failed (a code of
    // NetError.h, reported by OnError just before). Disconnect and
    // SetActive(false) close quietly, without this event.
    virtual int OnDisconnected(int /*statusCode*/, const char* /*description*/) { return 0; }
    // A failure: a reset connection reports kNetErrConnectionReset (10054).
    virtual int OnError(int /*code*/, const char* /*description*/) { return 0; }
    // The output queue has room again after Send refused.
    virtual int OnReadyToSend() { return 0; }
};
