#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/net/NetTcpClientEvents.h"

#include <memory>

// The TCP client object of the network component: one outgoing
// connection, its data and its end reported to the event sink on the
// component's I/O thread.
//
// Order of use, as the file receiver does it: SetActive(true); remote port;
// second switch (keep-alive) off; buffer sizes; then Disconnect, remote host,
// Connect. SetActive(false) before the sink goes away: once it returns no
// event runs or will run.
//
// - Connect waits until the connection stands (0) or failed (an error code of
//   NetError.h), at most the timeout. It must not be called from an event
//   handler (it would wait for the thread it runs on): there it returns
//   kNetErrWouldBlock.
// - The socket binds to $TANDEMWISP_ADDRESS when it is set (else to the local
//   host set, else the system chooses), so the peer sees the own address.
// - The remote host is a dotted IPv4 address or a name, resolved by Connect.
// - In-buffer size: the largest chunk one read takes, as OnData carries it (up
//   to 4 MiB; OnDataIn carries at most 65535 bytes), and a minimum for the
//   kernel's receive buffer; out-buffer size: a minimum for the kernel's
//   send buffer. Kernel buffers are never lowered.
// - Send may be called from any thread; the bytes are queued and written in
//   order. 0 when queued; kNetErrWouldBlock when the queue stayed full (send
//   again); kNetErrNotConnected without a connection.
class CNetTcpClient
{
public:
    explicit CNetTcpClient(CNetTcpClientEvents* sink);
    ~CNetTcpClient();
    CNetTcpClient(const CNetTcpClient&) = delete;
    CNetTcpClient& operator=(const CNetTcpClient&) = delete;

    int SetActive(bool active);
    int SetLocalHost(const char* host);
    int SetRemoteHost(const char* host);
    int SetRemotePort(WORD port);
    int SetKeepAlive(bool keepAlive);
    int SetInBufferSize(int bytes);
    int SetOutBufferSize(int bytes);
    int SetTimeout(int seconds);
    int Connect();
    int Disconnect();
    int Send(const char* data, int length);

    bool IsActive() const;
    bool IsConnected() const;
    // The local port of the connection; 0 without one.
    WORD GetLocalPort() const;
    CString GetRemoteHost() const;
    WORD GetRemotePort() const;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};
