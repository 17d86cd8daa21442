#include "platform/net/NetUdpPort.h"

#include "platform/net/NetError.h"
#include "platform/net/NetService.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using asio::ip::udp;

// A resolved remote name is reused this long: the windows set the remote host
// again before every datagram.
constexpr auto kNameLifetime = std::chrono::seconds(60);
// A send waits at most this long for room in the kernel's send buffer.
constexpr int kSendWaitMs = 1000;
// After a failed receive the port waits this long before the next one, so a
// lasting error cannot spin the I/O thread.
constexpr auto kReceiveRetry = std::chrono::milliseconds(20);
// Datagrams are read straight from the socket, kSlots per system call
// (recvmmsg) and at most kRounds calls in a row before the I/O thread turns to
// other objects: a burst is read at the speed of the kernel alone, which keeps
// the kernel's buffer from overflowing. Every slot takes the largest datagram
// whole; the slots' memory is only touched as far as datagrams fill it.
constexpr int kSlots = 8;
constexpr std::size_t kSlotSize = 65536;
constexpr int kRounds = 8;

// "a.b.c.d" of an address in network order, without the printf machinery
// inet_ntop goes through: this runs once per datagram.
void FormatAddress(const in_addr& address, char (&text)[INET_ADDRSTRLEN])
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address.s_addr);
    char* out = text;
    for (int i = 0; i < 4; ++i) {
        unsigned value = bytes[i];
        if (value >= 100)
            *out++ = static_cast<char>('0' + value / 100);
        if (value >= 10)
            *out++ = static_cast<char>('0' + value / 10 % 10);
        *out++ = static_cast<char>('0' + value % 10);
        *out++ = i < 3 ? '.' : '\0';
    }
}

} // namespace

struct CNetUdpPort::Impl : std::enable_shared_from_this<Impl>
{
    explicit Impl(CNetUdpEvents* sink)
        : service(CNetService::Instance()), gate(sink), socket(service.Context()),
          resolver(service.Context()), retry(service.Context()), slots(new char[kSlots * kSlotSize])
    {
    }

    int Open(const asio::ip::address_v4& address, WORD port);
    void Close();
    void Receive(unsigned gen);
    void OnReadable(unsigned gen, const asio::error_code& error);
    void Deliver(const char* data, std::size_t length, const sockaddr_in& from);
    void ResolveAndSend(const CString& name, WORD port, std::string data);
    int SendTo(const asio::ip::address_v4& address, WORD port, const char* data, std::size_t length);
    void FireError(int code);

    CNetService& service;
    CNetEventGate<CNetUdpEvents> gate;

    // Settings, from the owner's calls (sends may come from any thread).
    mutable std::mutex settingsLock;
    bool active = false;
    CString localHost;
    WORD localPort = 0;
    CString remoteHost;
    bool remoteIsAddress = false;
    asio::ip::address_v4 remoteAddress;
    WORD remotePort = 0;
    int inBufferSize = 0;
    int outBufferSize = 0;
    CString resolvedName;
    asio::ip::address_v4 resolvedAddress;
    Clock::time_point resolvedAt;
    std::atomic<bool> acceptData{true};
    std::atomic<WORD> boundPort{0};

    // The I/O thread's own.
    udp::socket socket;
    udp::resolver resolver;
    asio::steady_timer retry;
    std::unique_ptr<char[]> slots; // kSlots datagrams of up to kSlotSize bytes
    unsigned generation = 0;       // changes whenever the socket closes or opens

    // The socket's descriptor for sends from any thread, -1 while closed.
    // Held during a send, so that the socket cannot close under it.
    std::mutex sendLock;
    int sendFd = -1;
};

int CNetUdpPort::Impl::Open(const asio::ip::address_v4& address, WORD port)
{
    Close();
    asio::error_code error;
    socket.open(udp::v4(), error);
    if (error)
        return NetErrorCode(error);
    asio::error_code ignored;
    socket.set_option(asio::socket_base::broadcast(true), ignored);
    socket.bind(udp::endpoint(address, port), error);
    if (error) {
        socket.close(ignored);
        return NetErrorCode(error);
    }
    {
        std::lock_guard lock(settingsLock);
        NetRaiseBuffers(socket, std::max(inBufferSize, kMinReceiveBuffer), outBufferSize);
    }
    boundPort = socket.local_endpoint(ignored).port();
    {
        std::lock_guard lock(sendLock);
        sendFd = socket.native_handle();
    }
    const unsigned gen = ++generation;
    Receive(gen);
    asio::post(service.Context(), [self = shared_from_this(), gen] {
        if (gen == self->generation)
            self->gate.Fire([](CNetUdpEvents& sink) { sink.OnReadyToSend(); });
    });
    return 0;
}

void CNetUdpPort::Impl::Close()
{
    ++generation;
    {
        std::lock_guard lock(sendLock);
        sendFd = -1;
    }
    boundPort = 0;
    resolver.cancel();
    retry.cancel();
    asio::error_code ignored;
    if (socket.is_open())
        socket.close(ignored);
}

void CNetUdpPort::Impl::Receive(unsigned gen)
{
    socket.async_wait(
        udp::socket::wait_read,
        [self = shared_from_this(), gen](const asio::error_code& error) { self->OnReadable(gen, error); });
}

void CNetUdpPort::Impl::OnReadable(unsigned gen, const asio::error_code& error)
{
    if (gen != generation || error == asio::error::operation_aborted)
        return;
    int failed = NetErrorCode(error);
    bool more = false;     // the round limit came before the socket was empty
    bool received = false; // some datagram was read
    mmsghdr messages[kSlots];
    iovec pieces[kSlots];
    sockaddr_in from[kSlots];
    for (int round = 0; !failed && gen == generation; ++round) {
        if (round == kRounds) {
            more = true;
            break;
        }
        for (int i = 0; i < kSlots; ++i) {
            pieces[i] = {slots.get() + i * kSlotSize, kSlotSize};
            messages[i] = {};
            messages[i].msg_hdr.msg_name = &from[i];
            messages[i].msg_hdr.msg_namelen = sizeof from[i];
            messages[i].msg_hdr.msg_iov = &pieces[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        const int count = ::recvmmsg(socket.native_handle(), messages, kSlots, MSG_DONTWAIT, nullptr);
        if (count < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                failed = NetErrorCode(asio::error_code(errno, asio::system_category()));
            break;
        }
        // A handler may close or move the port; what is left of the batch
        // then goes with the old socket.
        for (int i = 0; i < count && gen == generation; ++i)
            Deliver(slots.get() + i * kSlotSize, messages[i].msg_len, from[i]);
        received = received || count > 0;
        if (count < kSlots)
            break; // the socket is empty
    }
    // Once per pass, not per read: a sink that wakes another thread here
    // (the owner window's) may lose the processor to it, and at the end of
    // the pass the I/O thread has nothing left to read.
    if (received && gen == generation)
        gate.Fire([](CNetUdpEvents& sink) { sink.OnDataInEnd(); });
    if (gen != generation)
        return; // a reopened socket receives on its own
    if (more) {
        // Other objects' turn, then on with this socket. Not by waiting for it
        // to become readable: the reactor reports new arrivals only, and the
        // datagrams already waiting would wait for the next one.
        asio::post(service.Context(), [self = shared_from_this(), gen] { self->OnReadable(gen, {}); });
        return;
    }
    if (!failed) {
        Receive(gen);
        return;
    }
    FireError(failed);
    if (gen != generation)
        return;
    retry.expires_after(kReceiveRetry);
    retry.async_wait([self = shared_from_this(), gen](const asio::error_code& waited) {
        if (!waited && gen == self->generation)
            self->Receive(gen);
    });
}

void CNetUdpPort::Impl::Deliver(const char* data, std::size_t length, const sockaddr_in& from)
{
    if (!acceptData)
        return;
    char address[INET_ADDRSTRLEN];
    FormatAddress(from.sin_addr, address);
    const WORD port = ntohs(from.sin_port);
    gate.Fire([&](CNetUdpEvents& sink) { sink.OnDataIn(data, static_cast<WORD>(length), address, port); });
}

void CNetUdpPort::Impl::FireError(int code)
{
    const CString text = NetErrorText(code);
    gate.Fire([&](CNetUdpEvents& sink) { sink.OnError(code, text.c_str()); });
}

void CNetUdpPort::Impl::ResolveAndSend(const CString& name, WORD port, std::string data)
{
    const unsigned gen = generation;
    resolver.async_resolve(udp::v4(), name.c_str(), std::to_string(port), udp::resolver::numeric_service,
                           [self = shared_from_this(), gen, name, port, data = std::move(data)](
                               const asio::error_code& error, const udp::resolver::results_type& found) {
                               if (gen != self->generation || error == asio::error::operation_aborted)
                                   return;
                               if (error || found.empty()) {
                                   self->FireError(error ? NetErrorCode(error) : kNetErrNoAddress);
                                   return;
                               }
                               const asio::ip::address_v4 address =
                                   found.begin()->endpoint().address().to_v4();
                               {
                                   std::lock_guard lock(self->settingsLock);
                                   self->resolvedName = name;
                                   self->resolvedAddress = address;
                                   self->resolvedAt = Clock::now();
                               }
                               if (const int code = self->SendTo(address, port, data.data(), data.size()))
                                   self->FireError(code);
                           });
}

int CNetUdpPort::Impl::SendTo(const asio::ip::address_v4& address, WORD port, const char* data,
                              std::size_t length)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address.to_uint());
    std::lock_guard lock(sendLock);
    if (sendFd < 0)
        return kNetErrNotActive;
    for (;;) {
        if (::sendto(sendFd, data, length, MSG_DONTWAIT | MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd writable{sendFd, POLLOUT, 0};
            const int ready = ::poll(&writable, 1, kSendWaitMs);
            if (ready > 0 || (ready < 0 && errno == EINTR))
                continue;
            return kNetErrWouldBlock;
        }
        return NetErrorCode(asio::error_code(errno, asio::system_category()));
    }
}

CNetUdpPort::CNetUdpPort(CNetUdpEvents* sink) : m_impl(std::make_shared<Impl>(sink)) {}

CNetUdpPort::~CNetUdpPort() // NOLINT(bugprone-exception-escape): see the header
{
    SetActive(false);
}

int CNetUdpPort::SetActive(bool active)
{
    Impl& port = *m_impl;
    WORD localPort = 0;
    CString localHost;
    {
        std::lock_guard lock(port.settingsLock);
        if (port.active == active)
            return 0;
        port.active = active;
        localPort = port.localPort;
        localHost = port.localHost;
    }
    if (!active) {
        port.gate.Close(); // waits for an event in progress
        port.service.Run([&] {
            port.Close();
            return 0;
        });
        return 0;
    }
    port.gate.Open();
    if (localPort == 0)
        return 0; // bound when a local port is set, or on the first send
    asio::ip::address_v4 address;
    if (const int code = NetBindAddress(localHost, address))
        return code;
    return port.service.Run([&] { return port.Open(address, localPort); });
}

int CNetUdpPort::SetLocalHost(const char* host)
{
    Impl& port = *m_impl;
    std::lock_guard lock(port.settingsLock);
    port.localHost = host ? host : "";
    // Takes effect at the next bind.
    return 0;
}

int CNetUdpPort::SetLocalPort(WORD localPort)
{
    Impl& port = *m_impl;
    asio::ip::address_v4 address;
    {
        std::lock_guard lock(port.settingsLock);
        port.localPort = localPort;
        if (!port.active)
            return 0;
        if (const int code = NetBindAddress(port.localHost, address))
            return code;
    }
    return port.service.Run([&] { return port.Open(address, localPort); });
}

int CNetUdpPort::SetRemoteHost(const char* host)
{
    Impl& port = *m_impl;
    std::lock_guard lock(port.settingsLock);
    port.remoteHost = host ? host : "";
    port.remoteHost.Trim();
    port.remoteIsAddress = NetParseAddress(port.remoteHost, port.remoteAddress);
    return 0;
}

int CNetUdpPort::SetRemotePort(WORD remotePort)
{
    std::lock_guard lock(m_impl->settingsLock);
    m_impl->remotePort = remotePort;
    return 0;
}

int CNetUdpPort::SetInBufferSize(int bytes)
{
    if (bytes < 0)
        return kNetErrInvalidArgument;
    Impl& port = *m_impl;
    {
        std::lock_guard lock(port.settingsLock);
        port.inBufferSize = bytes;
        if (!port.active)
            return 0;
    }
    return port.service.Run([&] {
        if (port.socket.is_open())
            NetRaiseBuffers(port.socket, bytes, 0);
        return 0;
    });
}

int CNetUdpPort::SetOutBufferSize(int bytes)
{
    if (bytes < 0)
        return kNetErrInvalidArgument;
    Impl& port = *m_impl;
    {
        std::lock_guard lock(port.settingsLock);
        port.outBufferSize = bytes;
        if (!port.active)
            return 0;
    }
    return port.service.Run([&] {
        if (port.socket.is_open())
            NetRaiseBuffers(port.socket, 0, bytes);
        return 0;
    });
}

int CNetUdpPort::SetAcceptData(bool accept)
{
    m_impl->acceptData = accept;
    return 0;
}

int CNetUdpPort::Send(const char* data, int length)
{
    if (length < 0 || (!data && length > 0))
        return kNetErrInvalidArgument;
    if (length > kMaxDatagram)
        return kNetErrMessageTooLong;
    Impl& port = *m_impl;
    CString name;
    CString localHost;
    asio::ip::address_v4 address;
    WORD remotePort = 0;
    {
        std::lock_guard lock(port.settingsLock);
        if (!port.active)
            return kNetErrNotActive;
        if (port.remoteHost.IsEmpty() || port.remotePort == 0)
            return kNetErrNoDestination;
        remotePort = port.remotePort;
        if (port.remoteIsAddress)
            address = port.remoteAddress;
        else if (port.resolvedName == port.remoteHost && Clock::now() - port.resolvedAt < kNameLifetime)
            address = port.resolvedAddress;
        else
            name = port.remoteHost;
        localHost = port.localHost;
    }
    bool open = false;
    {
        std::lock_guard lock(port.sendLock);
        open = port.sendFd >= 0;
    }
    if (!open) {
        // Not bound (no local port, or its bind failed): send from a port the
        // system picks on the own address.
        asio::ip::address_v4 bindAddress;
        int code = NetBindAddress(localHost, bindAddress);
        if (!code)
            code = port.service.Run([&] { return port.socket.is_open() ? 0 : port.Open(bindAddress, 0); });
        if (code)
            return code;
    }
    if (!name.IsEmpty()) {
        asio::post(port.service.Context(), [self = m_impl, name, remotePort,
                                            bytes = std::string(data, static_cast<std::size_t>(length))] {
            self->ResolveAndSend(name, remotePort, bytes);
        });
        return 0;
    }
    return port.SendTo(address, remotePort, data, static_cast<std::size_t>(length));
}

bool CNetUdpPort::IsActive() const
{
    std::lock_guard lock(m_impl->settingsLock);
    return m_impl->active;
}

WORD CNetUdpPort::GetLocalPort() const
{
    return m_impl->boundPort;
}

CString CNetUdpPort::GetLocalHost() const
{
    CString localHost;
    {
        std::lock_guard lock(m_impl->settingsLock);
        localHost = m_impl->localHost;
    }
    asio::ip::address_v4 address;
    return NetBindAddress(localHost, address) ? localHost : CString(address.to_string());
}

CString CNetUdpPort::GetRemoteHost() const
{
    std::lock_guard lock(m_impl->settingsLock);
    return m_impl->remoteHost;
}

WORD CNetUdpPort::GetRemotePort() const
{
    std::lock_guard lock(m_impl->settingsLock);
    return m_impl->remotePort;
}
