/*
 * Forwards each port setting and send to the owned CNetUdpPort. That component reports its events
 * back to this object, whose own handlers do nothing and return 0.
 */
#include "transports/UdpPort.h"

#include "platform/net/NetUdpPort.h"

// The component gets this object as its event sink before any derived part exists, which is why
// binding waits for the derived constructor.
CUdpPort::CUdpPort() : m_pPort(std::make_unique<CNetUdpPort>(this)) {}

// Derived classes have already switched the port off; this repeat covers a plain CUdpPort, and
// m_pPort is destroyed after the body.
CUdpPort::~CUdpPort()
{
    // Activation off, then the object is deleted (with m_pPort).
    m_pPort->SetActive(false);
}

int CUdpPort::SetActive(bool active)
{
    return m_pPort->SetActive(active);
}

int CUdpPort::SetLocalPort(WORD port)
{
    return m_pPort->SetLocalPort(port);
}

int CUdpPort::SetRemoteHost(const char* address)
{
    return m_pPort->SetRemoteHost(address);
}

int CUdpPort::SetRemotePort(WORD port)
{
    return m_pPort->SetRemotePort(port);
}

int CUdpPort::SetInBufferSize(int bytes)
{
    return m_pPort->SetInBufferSize(bytes);
}

int CUdpPort::SetOutBufferSize(int bytes)
{
    return m_pPort->SetOutBufferSize(bytes);
}

int CUdpPort::SetAcceptData(bool accept)
{
    return m_pPort->SetAcceptData(accept);
}

int CUdpPort::SendData(const char* data, int length)
{
    return m_pPort->Send(data, length);
}

WORD CUdpPort::GetLocalPort() const
{
    return m_pPort->GetLocalPort();
}

CString CUdpPort::GetLocalHost() const
{
    return m_pPort->GetLocalHost();
}

int CUdpPort::OnDataIn(const char*, WORD, const char*, WORD)
{
    return 0;
}

int CUdpPort::OnError(int, const char*)
{
    return 0;
}

int CUdpPort::OnReadyToSend()
{
    return 0;
}
