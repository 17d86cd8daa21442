#include "platform/mailslot/MailslotWriter.h"

#include "platform/base/Network.h"
#include "platform/mailslot/NameService.h"

#include <asio.hpp>

#include <algorithm>
#include <arpa/inet.h>
#include <future>
#include <netdb.h>
#include <sys/socket.h>
#include <thread>

namespace {

bool IsDottedAddress(const CString& name)
{
    in_addr binary{};
    return ::inet_pton(AF_INET, name.c_str(), &binary) == 1;
}

} // namespace

std::vector<CString> ResolveHostName(const CString& name, std::chrono::milliseconds wait)
{
    auto result = std::make_shared<std::promise<std::vector<CString>>>();
    std::future<std::vector<CString>> future = result->get_future();
    std::thread([name, result] {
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
    }).detach();
    if (future.wait_for(wait) != std::future_status::ready)
        return {};
    return future.get();
}

std::vector<CString> ResolveMailslotName(const CString& name, CNameService* names,
                                         std::chrono::milliseconds nameWait,
                                         std::chrono::milliseconds resolverWait)
{
    CString trimmed = name;
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return {};
    if (IsDottedAddress(trimmed))
        return {trimmed};
    if (names) {
        std::vector<CString> found = names->Resolve(trimmed, nameWait);
        if (!found.empty())
            return found;
    }
    return ResolveHostName(trimmed, resolverWait);
}

struct CMailslotWriter::Io
{
    asio::io_context context;
    asio::ip::udp::socket socket{context};
    std::vector<asio::ip::udp::endpoint> targets;
};

CMailslotWriter::CMailslotWriter() : m_io(std::make_unique<Io>()) {}

CMailslotWriter::~CMailslotWriter()
{
    Close();
}

bool CMailslotWriter::Open(const CString& name, unsigned short port)
{
    Close();
    CString trimmed = name;
    trimmed.Trim();
    if (IsDottedAddress(trimmed))
        return OpenAddresses({trimmed}, port);
    std::shared_ptr<CNameService> names = CNameService::Shared();
    return OpenAddresses(ResolveMailslotName(trimmed, names.get(), kNameServiceWait, kResolverWait), port);
}

bool CMailslotWriter::OpenAddresses(const std::vector<CString>& addresses, unsigned short port)
{
    Close();
    for (const CString& text : addresses) {
        asio::error_code error;
        const auto address = asio::ip::make_address_v4(text, error);
        if (!error)
            m_io->targets.emplace_back(address, port);
    }
    if (m_io->targets.empty())
        return false;
    asio::error_code error;
    m_io->socket.open(asio::ip::udp::v4(), error);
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
