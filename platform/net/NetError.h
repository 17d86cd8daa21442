#pragma once

#include "platform/base/String.h"

// Error codes of the network component. The component reports socket errors
// with the Winsock numbers that the program was written against; 10054
// (connection reset by peer) is the one whose meaning the program relies on.
// Setters and actions return 0 on success, otherwise one of these codes.
inline constexpr int kNetErrAccessDenied = 10013;        // WSAEACCES
inline constexpr int kNetErrInvalidArgument = 10022;     // WSAEINVAL: a bad value, or not allowed now
inline constexpr int kNetErrWouldBlock = 10035;          // WSAEWOULDBLOCK: output queue full, try again
inline constexpr int kNetErrNotActive = 10038;           // WSAENOTSOCK: the object is not active
inline constexpr int kNetErrNoDestination = 10039;       // WSAEDESTADDRREQ: no remote host or port
inline constexpr int kNetErrMessageTooLong = 10040;      // WSAEMSGSIZE: more than one datagram holds
inline constexpr int kNetErrAddressInUse = 10048;        // WSAEADDRINUSE
inline constexpr int kNetErrAddressNotAvailable = 10049; // WSAEADDRNOTAVAIL
inline constexpr int kNetErrNetworkDown = 10050;         // WSAENETDOWN
inline constexpr int kNetErrNetworkUnreachable = 10051;  // WSAENETUNREACH
inline constexpr int kNetErrConnectionAborted = 10053;   // WSAECONNABORTED
inline constexpr int kNetErrConnectionReset = 10054;     // WSAECONNRESET
inline constexpr int kNetErrNoBuffers = 10055;           // WSAENOBUFS
inline constexpr int kNetErrAlreadyConnected = 10056;    // WSAEISCONN
inline constexpr int kNetErrNotConnected = 10057;        // WSAENOTCONN
inline constexpr int kNetErrTimedOut = 10060;            // WSAETIMEDOUT
inline constexpr int kNetErrConnectionRefused = 10061;   // WSAECONNREFUSED
inline constexpr int kNetErrHostUnreachable = 10065;     // WSAEHOSTUNREACH
inline constexpr int kNetErrHostNotFound = 11001;        // WSAHOST_NOT_FOUND
inline constexpr int kNetErrTryAgain = 11002;            // WSATRY_AGAIN
inline constexpr int kNetErrNoAddress = 11004;           // WSANO_DATA: the name has no IPv4 address

// Errors of the operating system without a Winsock number are 20000 + errno.
inline constexpr int kNetErrSystemBase = 20000;

// An English sentence for the code, as the error events' description carries it.
CString NetErrorText(int code);
