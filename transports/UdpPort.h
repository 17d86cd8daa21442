#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "transports/UdpPortEvents.h"

#include <memory>

class CNetUdpPort;

// A UDP port of the network component with itself as event sink: created with
// the object, deleted with it. Its events do nothing and answer 0. The setters
// forward to the component and return 0 or a NetError.h code.
//
// A class that overrides the events must switch the port off (SetActive(false))
// in its own destructor, and bind it (SetLocalPort) only in its own
// constructor: events arrive on another thread and must never reach a class
// that is half built or half destroyed.
class CUdpPort : public CUdpPortEvents
{
public:
    CUdpPort();
    ~CUdpPort() override;
    CUdpPort(const CUdpPort&) = delete;
    CUdpPort& operator=(const CUdpPort&) = delete;

    int SetActive(bool active);
    int SetLocalPort(WORD port);
    int SetRemoteHost(const char* address);
    int SetRemotePort(WORD port);
    int SetInBufferSize(int bytes);
    int SetOutBufferSize(int bytes);
    int SetAcceptData(bool accept);
    // Sends length bytes (no terminating zero) to the remote host and port last
    // set; safe from any thread.
    int SendData(const char* data, int length);

    // The port bound (0 while unbound) and the address it binds to.
    WORD GetLocalPort() const;
    CString GetLocalHost() const;

    int OnDataIn(const char* data, WORD length, const char* sourceAddress, WORD sourcePort) override;
    int OnError(int code, const char* description) override;
    int OnReadyToSend() override;

private:
    std::unique_ptr<CNetUdpPort> m_pPort;
};
