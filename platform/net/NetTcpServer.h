#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/net/NetTcpServerEvents.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The listening TCP server object of the network component: accepts
// connections on its local port and reports them, their data and their end to
// the event sink on the component's I/O thread.
//
// Order of use, as the file sender does it: SetActive(true); local port; local
// host; buffer sizes; SetListening(true). SetActive(false) before the sink goes
// away: it closes the listener and every connection, and once it returns no
// event runs or will run.
//
// - The listener binds to $TANDEMWISP_ADDRESS when it is set, else to the
//   local host set, else to every address. A port in use makes
//   SetListening(true) return kNetErrAddressInUse.
// - In-buffer size: the largest chunk one OnDataIn carries (and a minimum for
//   the kernel's receive buffer); out-buffer size: a minimum for the kernel's
//   send buffer. Kernel buffers are never lowered.
// - Send may be called from any thread (the file sender's transfer threads
//   do); the bytes are queued and written in order. 0 when queued;
//   kNetErrWouldBlock when the connection's queue stayed full (send again);
//   kNetErrNotConnected for an id without a connection.
// - SendFile queues a range of a file the same way, in order with the bytes
//   sent; the range goes from the file to the socket without a copy of ours.
//   The descriptor may be closed once the call returns.
class CNetTcpServer
{
public:
    explicit CNetTcpServer(CNetTcpServerEvents* sink);
    // Closes (SetActive(false)). Closing waits on the I/O thread and fails
    // only when that thread is gone; the program then ends, which is right,
    // since events could otherwise reach a sink about to be freed.
    ~CNetTcpServer(); // NOLINT(bugprone-exception-escape)
    CNetTcpServer(const CNetTcpServer&) = delete;
    CNetTcpServer& operator=(const CNetTcpServer&) = delete;

    int SetActive(bool active);
    int SetLocalHost(const char* host);
    int SetLocalPort(WORD port);
    int SetInBufferSize(int bytes);
    int SetOutBufferSize(int bytes);
    int SetListening(bool listening);
    int Send(WORD connectionId, const char* data, int length);
    int SendFile(WORD connectionId, int fd, std::int64_t offset, std::size_t length);
    int Disconnect(WORD connectionId);

    bool IsActive() const;
    bool IsListening() const;
    // The port listened on (the one the system chose for local port 0); 0
    // while not listening.
    WORD GetLocalPort() const;
    int GetConnectionCount() const;
    // The peer's address and port; empty and 0 for an id without a connection.
    CString GetRemoteHost(WORD connectionId) const;
    WORD GetRemotePort(WORD connectionId) const;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};
