/*
 * Finds this computer's name and IPv4 address from environment overrides or the system, and
 * decides whether an address belongs to this computer; a fixed address from the environment
 * replaces the interface lookups in both.
 */
#include "platform/base/Network.h"

#include "platform/base/Environment.h"
#include "platform/base/TextField.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

CString GetComputerName()
{
    CString name;
    if (CString value = GetEnvironment("TANDEMWISP_COMPUTERNAME"); !value.IsEmpty()) {
        name = value;
    } else {
        char host[256] = {};
        // The last byte stays zero, so even a cut name ends; on failure the name stays empty.
        if (::gethostname(host, sizeof host - 1) == 0)
            name = host;
        // Only the system name is cut to its first label: "host.lan" becomes "host".
        const int dot = name.Find('.');
        if (dot >= 0)
            name = name.Left(dot);
    }
    return CutUtf8(name, 15);
}

bool HasFixedOwnAddress()
{
    return !GetEnvironment("TANDEMWISP_ADDRESS").IsEmpty();
}

CString GetOwnIPAddress()
{
    if (HasFixedOwnAddress())
        return GetEnvironment("TANDEMWISP_ADDRESS");
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return {};
    CString found;
    // Stops at the first usable address, so interface order decides which one is returned.
    for (ifaddrs* it = list; it && found.IsEmpty(); it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(it->ifa_flags & IFF_UP) || (it->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
        // Checked again as text so any 127.x.x.x address is skipped, not only interfaces flagged
        // as loopback.
        if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) && !IsLoopbackAddress(text))
            found = text;
    }
    ::freeifaddrs(list);
    return found;
}

bool IsLoopbackAddress(const CString& address)
{
    in_addr binary{};
    return ::inet_pton(AF_INET, address.c_str(), &binary) == 1 && (ntohl(binary.s_addr) >> 24) == 127;
}

bool IsOwnIPAddress(const CString& address)
{
    // With a fixed address only that exact text counts as own; loopback and interface addresses do
    // not.
    if (HasFixedOwnAddress())
        return address == GetOwnIPAddress();
    if (IsLoopbackAddress(address))
        return true;
    in_addr binary{};
    if (::inet_pton(AF_INET, address.c_str(), &binary) != 1)
        return false;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    bool own = false;
    for (ifaddrs* it = list; it && !own; it = it->ifa_next) {
        if (it->ifa_addr && it->ifa_addr->sa_family == AF_INET)
            own = reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr == binary.s_addr;
    }
    ::freeifaddrs(list);
    return own;
}
