#pragma once

#include "platform/base/String.h"

#include <cstddef>

// Whether a recipient can exist at all, before anything is sent to it: a
// recipient that no computer or mailbox can have is told to the user instead
// of being sent to, so that a mistyped or cut address never passes for a
// delivered one. The checks only refuse what cannot be; whether a recipient
// that can exist answers is for the network to find out.
namespace RecipientCheck {

// The longest e-mail address a mail server takes (the path limit less its
// angle brackets), and the longest local part.
inline constexpr std::size_t kMaxEMailAddress = 254;
inline constexpr std::size_t kMaxLocalPart = 64;
// The longest host name the system resolver looks up, and one label of it.
inline constexpr std::size_t kMaxHostName = 253;
inline constexpr std::size_t kMaxLabel = 63;
// The longest name the LAN name service knows (computer or workgroup).
inline constexpr std::size_t kMaxServiceName = 15;

// An address a datagram can go to: a dotted IPv4 address (four numbers of
// 0 to 255), or a host name the system resolver can look up (labels of
// letters, digits, "-" and "_" between dots, none empty, at most 63 bytes
// each and 253 in all; bytes beyond ASCII are let through).
bool IsPossibleHost(const CString& text);
// A computer or workgroup name for the mailslot: a name the name service can
// know (at most 15 bytes, no control character) or, longer, a host name.
bool IsPossibleComputerName(const CString& text);
// An e-mail address a mail server can take: at most 254 bytes (one pair of
// angle brackets around it aside), a local part of 1 to 64 bytes without
// blanks, control characters or the characters that end an address, and
// without a dot at either end or two in a row, "@", and a host name.
bool IsPossibleEMailAddress(const CString& text);

} // namespace RecipientCheck
