#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/net/NetUdpEvents.h"

#include <memory>

// The UDP port object of the network component: sends datagrams to
// the remote host and port last set, and hands every datagram that arrives on
// its local port to its event sink on the component's I/O thread (OnDataIn
// for each datagram of a pass over the socket, then OnDataInEnd once).
//
// Order of use, as the channels do it: SetActive(true); SetLocalPort; remote
// port; buffer sizes; SetAcceptData(true). Then, per datagram: remote port,
// remote host, Send. SetActive(false) before the sink goes away.
//
// - Activation: while on, the port is bound to its local port (set before or
//   after activation); off closes the socket and stops the events: once
//   SetActive(false) returns no event runs or will run. A port without a local
//   port (or whose bind failed) sends from a port the system picks.
// - Every socket binds to $TANDEMWISP_ADDRESS when it is set, else to the
//   local host set, else to every address.
// - The remote host is a dotted IPv4 address or a name. A name is resolved on
//   the I/O thread when a datagram goes to it (the caller never waits for the
//   resolver); a name that does not resolve is reported by OnError.
// - Buffer sizes are minimums: the kernel buffers are raised to them, never
//   lowered, and a datagram of any size up to 65507 bytes is taken whole.
//   The kernel's receive buffer is raised to kMinReceiveBuffer in any case (as
//   far as the system allows): the system's default holds a few milliseconds
//   of a burst, less than the I/O thread may wait for a processor on a busy
//   machine, and what does not fit is lost.
// - AcceptData (on from the start) is the second switch: while off, arriving
//   datagrams are read and dropped.
// - Send may be called from any thread; it returns once the datagram is with
//   the kernel (or resolving), with 0 or an error code of NetError.h.
class CNetUdpPort
{
public:
    static constexpr int kMaxDatagram = 65507;
    static constexpr int kMinReceiveBuffer = 1 << 20;

    explicit CNetUdpPort(CNetUdpEvents* sink);
    // Closes; a close that fails ends the program, as for the TCP server.
    ~CNetUdpPort(); // NOLINT(bugprone-exception-escape)
    CNetUdpPort(const CNetUdpPort&) = delete;
    CNetUdpPort& operator=(const CNetUdpPort&) = delete;

    int SetActive(bool active);
    int SetLocalHost(const char* host);
    int SetLocalPort(WORD port);
    int SetRemoteHost(const char* host);
    int SetRemotePort(WORD port);
    int SetInBufferSize(int bytes);
    int SetOutBufferSize(int bytes);
    int SetAcceptData(bool accept);
    int Send(const char* data, int length);

    bool IsActive() const;
    // The port the socket is bound to; 0 while it is not bound.
    WORD GetLocalPort() const;
    // The address the socket binds to: the own address when fixed, else the
    // local host set, else "0.0.0.0".
    CString GetLocalHost() const;
    CString GetRemoteHost() const;
    WORD GetRemotePort() const;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};
