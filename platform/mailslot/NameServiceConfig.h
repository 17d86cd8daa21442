#pragma once

#include "platform/base/String.h"
#include "platform/mailslot/MailslotPorts.h"

#include <cstddef>
#include <vector>

// How one copy of the name service binds, names itself and looks for others.
struct CNameServiceConfig
{
    CString bindAddress;                    // empty: every local address
    unsigned short port = kNameServicePort; // where copies listen and are asked
    CString computerName;
    CString workgroup;
    std::vector<CString> peers; // asked by unicast as well as by broadcast
    bool broadcast = true;      // ask on the broadcast address of each local network
    std::size_t maxPeers = 256; // remembered copies at most; the longest unheard is forgotten first

    // TANDEMWISP_ADDRESS, GetComputerName, GetWorkgroupName and TANDEMWISP_PEERS.
    static CNameServiceConfig FromEnvironment();
};

// $TANDEMWISP_WORKGROUP when set, else "WORKGROUP"; at most 15 bytes.
CString GetWorkgroupName();

// The IPv4 addresses of a comma-separated list ($TANDEMWISP_PEERS); blanks
// around entries are ignored, and so are entries that are not addresses.
std::vector<CString> ParsePeerList(const CString& text);
// The addresses listed in $TANDEMWISP_PEERS; none when it is not set.
std::vector<CString> GetListedPeers();

// The broadcast addresses of the local IPv4 networks that are up. With a bind
// address, only the network of the interface holding it (none for loopback).
std::vector<CString> GetLocalBroadcastAddresses(const CString& bindAddress);
