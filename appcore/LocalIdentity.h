#pragma once

#include "platform/base/String.h"

// Who this computer is, as this copy tells its peers.

// "Linux 6.1": the system's name and release, at most 24 bytes; empty when
// the system does not say.
CString GetOSName();

// Whether quick start may take this stored own address: an address this
// computer holds (the fixed one when the address is fixed for this copy),
// and no loopback address unless it is the fixed one.
bool IsUsableStoredAddress(const CString& address);
