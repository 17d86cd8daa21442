/*
 * Builds the name-service configuration from the environment and the local interfaces. It parses
 * the comma-separated peer list, gives the workgroup name, and lists the broadcast addresses of
 * IPv4 interfaces that are up, using getifaddrs.
 */
#include "platform/mailslot/NameServiceConfig.h"

#include "platform/base/Environment.h"
#include "platform/base/Network.h"
#include "platform/base/TextField.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

CString AddressText(const sockaddr* address)
{
    char text[INET_ADDRSTRLEN] = {};
    // Callers pass only AF_INET addresses here. Text that cannot be produced comes back empty, and
    // an empty result is never used as a broadcast address.
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
    if (!::inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text))
        return {};
    return text;
}

} // namespace

CString GetWorkgroupName()
{
    const CString value = GetEnvironment("TANDEMWISP_WORKGROUP");
    // Cut to 15, the longest name a packet can carry, so the workgroup always fits an answer.
    return CutUtf8(value.IsEmpty() ? CString("WORKGROUP") : value, 15);
}

std::vector<CString> ParsePeerList(const CString& text)
{
    std::vector<CString> peers;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        CString entry = text.substr(start, comma - start);
        entry.Trim();
        in_addr binary{};
        // inet_pton takes only dotted IPv4, so host names are dropped, not resolved.
        if (!entry.IsEmpty() && ::inet_pton(AF_INET, entry.c_str(), &binary) == 1)
            peers.push_back(entry);
        start = comma + 1;
    }
    return peers;
}

std::vector<CString> GetLocalBroadcastAddresses(const CString& bindAddress)
{
    std::vector<CString> found;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return found;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET || !it->ifa_broadaddr)
            continue;
        if (!(it->ifa_flags & IFF_UP) || !(it->ifa_flags & IFF_BROADCAST) || (it->ifa_flags & IFF_LOOPBACK))
            continue;
        if (!bindAddress.IsEmpty() && AddressText(it->ifa_addr) != bindAddress)
            continue;
        const CString broadcast = AddressText(it->ifa_broadaddr);
        // Several interfaces on one network share a broadcast address; it is listed once.
        if (!broadcast.IsEmpty() && std::find(found.begin(), found.end(), broadcast) == found.end())
            found.push_back(broadcast);
    }
    ::freeifaddrs(list);
    return found;
}

CNameServiceConfig CNameServiceConfig::FromEnvironment()
{
    CNameServiceConfig config;
    // bindAddress is set only when the own address is fixed. Otherwise it stays empty and the
    // service binds every local address.
    if (HasFixedOwnAddress())
        config.bindAddress = GetOwnIPAddress();
    config.computerName = GetComputerName();
    config.workgroup = GetWorkgroupName();
    config.peers = GetListedPeers();
    return config;
}

std::vector<CString> GetListedPeers()
{
    return ParsePeerList(GetEnvironment("TANDEMWISP_PEERS"));
}
