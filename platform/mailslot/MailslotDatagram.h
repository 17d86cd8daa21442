#pragma once

#include "platform/base/String.h"

#include <cstdint>
#include <vector>

// One message of a mailslot: the datagram as it arrived and who sent it.
struct CMailslotDatagram
{
    std::vector<std::uint8_t> data;
    CString senderAddress;
    unsigned short senderPort = 0;
};
