#pragma once

#include "platform/base/String.h"

// This computer as peers know it.

// $TANDEMWISP_COMPUTERNAME when set (several copies on one host need names of
// their own), else the short host name; at most 15 bytes either way.
CString GetComputerName();

// $TANDEMWISP_ADDRESS when set, else the first IPv4 address of an interface
// that is up and not a loopback; empty when there is none. This is the own
// address start-up finds, and what Get IP on the options' Misc page offers.
CString GetOwnIPAddress();

// TRUE for an IPv4 address in 127.0.0.0/8. Such an address reaches no peer,
// so it is never found as this computer's own address unless it is fixed
// by $TANDEMWISP_ADDRESS (several copies on one host).
bool IsLoopbackAddress(const CString& address);

// TRUE when $TANDEMWISP_ADDRESS is set: every socket then binds to that address.
bool HasFixedOwnAddress();

// TRUE when a datagram from this IPv4 address came from this computer: the
// address is $TANDEMWISP_ADDRESS when that is set, else a loopback address or
// an address of one of this computer's interfaces.
bool IsOwnIPAddress(const CString& address);
