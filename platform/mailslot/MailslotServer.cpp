/*
 * Receives datagrams on a UDP socket and queues them for Read. Bind opens the socket, queues the
 * first receive and starts a thread running the context. Each completion pushes a datagram under
 * m_lock, wakes readers and rearms the receive. Close stops and joins that thread, then empties
 * the queue and wakes any reader.
 */
#include "platform/mailslot/MailslotServer.h"

#include "platform/base/Network.h"
#include "platform/mailslot/NameService.h"

#include <asio.hpp>

#include <cstddef>
#include <cstdio>

namespace {

using udp = asio::ip::udp;

// At least the largest IPv4 UDP payload, so a datagram is never cut short.
constexpr std::size_t kLargestDatagram = 65536;

} // namespace

struct CMailslotServer::Io
{
    asio::io_context context;
    udp::socket socket{context};
    udp::endpoint from;
};

CMailslotServer::CMailslotServer() = default;

CMailslotServer::~CMailslotServer()
{
    Close();
}

bool CMailslotServer::Create()
{
    const CString address = HasFixedOwnAddress() ? GetOwnIPAddress() : CString();
    if (!Bind(address, kMailslotPort))
        return false;
    m_names = CNameService::Shared();
    return true;
}

bool CMailslotServer::Bind(const CString& address, unsigned short port)
{
    Close();
    asio::error_code error;
    asio::ip::address_v4 bindAddress = asio::ip::address_v4::any();
    if (!address.IsEmpty())
        bindAddress = asio::ip::make_address_v4(address, error);
    // Built locally and stored only on success. A failed Bind therefore leaves m_io empty, since
    // Close reset it.
    auto io = std::make_unique<Io>();
    if (!error)
        io->socket.open(udp::v4(), error);
    if (!error)
        io->socket.bind(udp::endpoint(bindAddress, port), error);
    if (error) {
        std::fprintf(stderr, "Tandemwisp: cannot receive by computer name: UDP port %u on %s: %s\n", port,
                     address.IsEmpty() ? "every address" : address.c_str(), error.message().c_str());
        return false;
    }
    m_io = std::move(io);
    m_buffer.resize(kLargestDatagram);
    {
        std::lock_guard lock(m_lock);
        m_open = true;
    }
    Receive();
    // The receive queued just before gives the context work; without it, run would return at once
    // and the thread would end.
    m_thread = std::thread([this] { m_io->context.run(); });
    return true;
}

void CMailslotServer::Close()
{
    if (m_io) {
        // stop makes run return; the join must come before reset so the thread never touches a
        // freed socket or buffer.
        m_io->context.stop();
        if (m_thread.joinable())
            m_thread.join();
        m_io.reset();
    }
    m_names.reset();
    {
        std::lock_guard lock(m_lock);
        m_open = false;
        m_waiting.clear();
        m_waitingBytes = 0;
    }
    // Wakes any Read blocked in wait_for; it sees m_open false and returns nothing.
    m_arrived.notify_all();
}

bool CMailslotServer::IsOpen() const
{
    std::lock_guard lock(m_lock);
    return m_open;
}

void CMailslotServer::Receive()
{
    m_io->socket.async_receive_from(
        asio::buffer(m_buffer), m_io->from, [this](const asio::error_code& error, std::size_t size) {
            if (error == asio::error::operation_aborted)
                return;
            // Connection-refused (an ICMP reply to an earlier send on this port) and message-size
            // errors drop only that datagram and rearm. Any other error ends the receive chain.
            if (error && error != asio::error::connection_refused && error != asio::error::message_size) {
                std::fprintf(stderr, "Tandemwisp: the mailslot stopped receiving: %s\n",
                             error.message().c_str());
                return;
            }
            if (!error) {
                CMailslotDatagram datagram;
                datagram.data.assign(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(size));
                datagram.senderAddress = m_io->from.address().to_string();
                datagram.senderPort = m_io->from.port();
                std::lock_guard lock(m_lock);
                // Drops the datagram when 1024 are waiting or its bytes would pass 1 MiB. With
                // 1,048,000 bytes queued, a 1,000-byte datagram would make 1,049,000 > 1,048,576
                // and is dropped.
                if (m_waiting.size() < kMaxWaiting && m_waitingBytes + size <= kMaxWaitingBytes) {
                    m_waitingBytes += size;
                    m_waiting.push_back(std::move(datagram));
                    m_arrived.notify_all();
                }
            }
            Receive();
        });
}

bool CMailslotServer::GetInfo(DWORD* nextSize, DWORD* count) const
{
    std::lock_guard lock(m_lock);
    if (!m_open)
        return false;
    if (nextSize)
        *nextSize = m_waiting.empty() ? 0 : static_cast<DWORD>(m_waiting.front().data.size());
    if (count)
        *count = static_cast<DWORD>(m_waiting.size());
    return true;
}

std::optional<CMailslotDatagram> CMailslotServer::Read(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_lock);
    if (!m_arrived.wait_for(lock, timeout, [this] { return !m_open || !m_waiting.empty(); }) || !m_open)
        return std::nullopt;
    CMailslotDatagram datagram = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_waitingBytes -= datagram.data.size();
    return datagram;
}
