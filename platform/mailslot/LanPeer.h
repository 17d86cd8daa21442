#pragma once

#include "platform/base/String.h"

#include <chrono>

// A running copy found on the local network by the name service.
struct CLanPeer
{
    CString computerName;
    CString workgroup;
    CString address; // where its answer came from
    std::chrono::steady_clock::time_point lastSeen;
};
