#pragma once

#include "platform/base/String.h"

class CWspSettings;

// Who this computer is, as this copy tells its peers.

// "Linux 6.1": the system's name and release, at most 24 bytes; empty when
// the system does not say.
CString GetOSName();

// Whether quick start may take this stored own address: an address this
// computer holds (the fixed one when the address is fixed for this copy),
// and no loopback address unless it is the fixed one.
bool IsUsableStoredAddress(const CString& address);

// This copy's own address at start-up. With quick start on, the stored
// address ([Misc] LocalIP) while it is usable; otherwise the one looked up
// from the interfaces (empty when there is none). With quick start on, an
// address looked up that differs from the stored one replaces it in settings
// and in the settings file, so that a stale one is not kept; storeFailed
// tells whether that write failed.
CString ChooseOwnIP(CWspSettings& settings, bool& storeFailed);
