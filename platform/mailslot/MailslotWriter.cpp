/*
 * Turns a mailslot name into IPv4 addresses: a dotted address as is, else the name service, else
 * the system resolver. Resolver lookups run on detached threads, limited by a process-wide
 * counter. CMailslotWriter's Open resolves and hands the addresses to OpenAddresses, which opens a
 * UDP socket. Write sends one datagram to each address.
 */
#include "platform/mailslot/MailslotWriter.h"

#include "platform/base/Network.h"
#include "platform/mailslot/NameService.h"

#include <asio.hpp>

#include <algorithm>
#include <arpa/inet.h>
#include <condition_variable>
#include <future>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

bool IsDottedAddress(const CString& name)
{
    in_addr binary{};
    return ::inet_pton(AF_INET, name.c_str(), &binary) == 1;
}

// The places of the running system resolver lookups. Never destroyed: a
// lookup left to finish on its own may still end after the program's exit
// has begun.
struct HostLookups
{
    std::mutex lock;
    std::condition_variable freed;
    std::size_t inFlight = 0;
};

HostLookups& Lookups()
{
    static auto* lookups = new HostLookups;
    return *lookups;
}

// What is left of wait before deadline.
std::chrono::milliseconds Within(std::chrono::milliseconds wait, Clock::time_point deadline)
{
    // time_point::max() means no deadline. Otherwise the time left is clamped to 0..wait: with
    // wait 500 ms and 200 ms left it gives 200, and once the deadline has passed it gives 0.
    if (deadline == Clock::time_point::max())
        return wait;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return std::clamp(left, std::chrono::milliseconds::zero(), wait);
}

} // namespace

std::size_t HostLookupsInFlight()
{
    HostLookups& lookups = Lookups();
    std::lock_guard lock(lookups.lock);
    return lookups.inFlight;
}

std::vector<CString> ResolveHostName(const CString& name, std::chrono::milliseconds wait)
{
    const Clock::time_point deadline = Clock::now() + wait;
    HostLookups& lookups = Lookups();
    {
        std::unique_lock lock(lookups.lock);
        // No place freed before the deadline: gives up without starting a thread.
        if (!lookups.freed.wait_until(lock, deadline, [&] { return lookups.inFlight < kMaxHostLookups; }))
            return {};
        ++lookups.inFlight;
    }
    // The promise is shared with the thread, so it outlives this call when the caller stops
    // waiting. A late set_value then goes to a future nobody reads.
    auto result = std::make_shared<std::promise<std::vector<CString>>>();
    std::future<std::vector<CString>> future = result->get_future();
    // name is copied in because the thread may outlive the caller. lookups is taken by reference,
    // which holds because it is never destroyed.
    std::thread([name, result, &lookups] {
        std::vector<CString> addresses;
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* list = nullptr;
        if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) == 0) {
            for (addrinfo* it = list; it; it = it->ai_next) {
                char text[INET_ADDRSTRLEN] = {};
                const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(it->ai_addr);
                if (::inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text) &&
                    std::find(addresses.begin(), addresses.end(), CString(text)) == addresses.end())
                    addresses.emplace_back(text);
            }
            ::freeaddrinfo(list);
        }
        result->set_value(std::move(addresses));
        {
            std::lock_guard lock(lookups.lock);
            --lookups.inFlight;
        }
        // The place is given back only when the lookup has ended, then one waiting caller is
        // woken.
        lookups.freed.notify_one();
    }).detach();
    // On timeout the thread keeps running and keeps its place until getaddrinfo returns.
    if (future.wait_until(deadline) != std::future_status::ready)
        return {};
    return future.get();
}

std::vector<CString> ResolveMailslotName(const CString& name, CNameService* names,
                                         std::chrono::milliseconds nameWait,
                                         std::chrono::milliseconds resolverWait, Clock::time_point deadline)
{
    CString trimmed = name;
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return {};
    if (IsDottedAddress(trimmed))
        return {trimmed};
    if (names) {
        std::vector<CString> found = names->Resolve(trimmed, Within(nameWait, deadline));
        // An empty answer from the name service falls through to the system resolver.
        if (!found.empty())
            return found;
    }
    // The deadline has already passed, so the resolver is not tried.
    if (Within(resolverWait, deadline) <= std::chrono::milliseconds::zero())
        return {};
    return ResolveHostName(trimmed, Within(resolverWait, deadline));
}

struct CMailslotWriter::Io
{
    asio::io_context context;
    asio::ip::udp::socket socket{context};
    std::vector<asio::ip::udp::endpoint> targets;
};

// m_io exists for the object's whole life, so the members below use it without a null check.
CMailslotWriter::CMailslotWriter() : m_io(std::make_unique<Io>()) {}

CMailslotWriter::~CMailslotWriter()
{
    Close();
}

bool CMailslotWriter::Open(const CString& name, unsigned short port, Clock::time_point deadline)
{
    Close();
    CString trimmed = name;
    trimmed.Trim();
    // A dotted address needs no lookup, so the shared name service is not fetched.
    if (IsDottedAddress(trimmed))
        return OpenAddresses({trimmed}, port);
    std::shared_ptr<CNameService> names = CNameService::Shared();
    return OpenAddresses(ResolveMailslotName(trimmed, names.get(), kNameServiceWait, kResolverWait, deadline),
                         port);
}

bool CMailslotWriter::OpenAddresses(const std::vector<CString>& addresses, unsigned short port)
{
    Close();
    for (const CString& text : addresses) {
        asio::error_code error;
        const auto address = asio::ip::make_address_v4(text, error);
        // Unparsable entries are skipped; opening fails only when none remains.
        if (!error)
            m_io->targets.emplace_back(address, port);
    }
    if (m_io->targets.empty())
        return false;
    asio::error_code error;
    m_io->socket.open(asio::ip::udp::v4(), error);
    // Binds to the fixed own address with port 0, so the system picks the port and datagrams leave
    // from that address. A parse or bind error closes and fails below.
    if (!error && HasFixedOwnAddress()) {
        const auto own = asio::ip::make_address_v4(GetOwnIPAddress(), error);
        if (!error)
            m_io->socket.bind(asio::ip::udp::endpoint(own, 0), error);
    }
    if (error) {
        Close();
        return false;
    }
    return true;
}

bool CMailslotWriter::Write(const void* data, std::size_t size)
{
    if (!IsOpen())
        return false;
    bool sent = false;
    for (const auto& target : m_io->targets) {
        asio::error_code error;
        const std::size_t written = m_io->socket.send_to(asio::buffer(data, size), target, 0, error);
        // Sending goes on to the remaining targets after a success; one whole datagram to any
        // target is enough for TRUE.
        sent = sent || (!error && written == size);
    }
    return sent;
}

void CMailslotWriter::Close()
{
    asio::error_code ignored;
    if (m_io->socket.is_open())
        m_io->socket.close(ignored);
    m_io->targets.clear();
}

bool CMailslotWriter::IsOpen() const
{
    return m_io->socket.is_open() && !m_io->targets.empty();
}

std::vector<CString> CMailslotWriter::GetAddresses() const
{
    std::vector<CString> addresses;
    if (!IsOpen())
        return addresses;
    for (const auto& target : m_io->targets)
        addresses.emplace_back(target.address().to_string());
    return addresses;
}
