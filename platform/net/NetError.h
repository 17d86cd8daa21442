#pragma once

#include "platform/base/String.h"

// Error codes of the network component: fixed numbers, the same on every
// system, so that callers test them without looking at errno. The file
// transfer acts on one of them, 10054 (connection reset by peer). Setters and
// actions return 0 on success, otherwise one of these codes.
inline constexpr int kNetErrAccessDenied = 10013;
inline constexpr int kNetErrInvalidArgument = 10022; // a bad value, or not allowed now
inline constexpr int kNetErrWouldBlock = 10035;      // output queue full, try again
inline constexpr int kNetErrNotActive = 10038;       // the object is not active
inline constexpr int kNetErrNoDestination = 10039;   // no remote host or port
inline constexpr int kNetErrMessageTooLong = 10040;  // more than one datagram holds
inline constexpr int kNetErrAddressInUse = 10048;
inline constexpr int kNetErrAddressNotAvailable = 10049;
inline constexpr int kNetErrNetworkDown = 10050;
inline constexpr int kNetErrNetworkUnreachable = 10051;
inline constexpr int kNetErrConnectionAborted = 10053;
inline constexpr int kNetErrConnectionReset = 10054;
inline constexpr int kNetErrNoBuffers = 10055;
inline constexpr int kNetErrAlreadyConnected = 10056;
inline constexpr int kNetErrNotConnected = 10057;
inline constexpr int kNetErrTimedOut = 10060;
inline constexpr int kNetErrConnectionRefused = 10061;
inline constexpr int kNetErrHostUnreachable = 10065;
inline constexpr int kNetErrHostNotFound = 11001; // no such host name
inline constexpr int kNetErrTryAgain = 11002;     // the resolver failed for now
inline constexpr int kNetErrNoAddress = 11004;    // the name has no IPv4 address

// Errors of the operating system without a code above are 20000 + errno.
inline constexpr int kNetErrSystemBase = 20000;

// An English sentence for the code, as the error events' description carries it.
CString NetErrorText(int code);
