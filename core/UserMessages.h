#pragma once

#include "platform/base/Types.h"

// Private window messages that the transports post to their owner window.
// One line per message; the numbers are part of how the windows meet.

// Mailslot reader: a received text is queued; the owner calls GetNextMessage.
inline constexpr UINT WM_MAILSLOT_MESSAGE = WM_USER + 122;
// Mailslot sender: no computer of a name could be reached (the name stands
// for no address, or no socket could be opened to it); the name as a CString
// payload. Never posted while the sender closes.
inline constexpr UINT WM_MAILSLOT_UNREACHED = WM_USER + 123;

// UDP channels: one datagram each, its text (up to its first zero
// byte) and its source address in a CReceivedText payload.
// Pop-up receiver, to the send window: a datagram beginning "<{[TAG]}>".
inline constexpr UINT WM_UDP_CONTROL_TAG = WM_USER + 135;
// Pop-up receiver, to the send window: any other datagram (a pop-up message).
inline constexpr UINT WM_UDP_POPUP_MESSAGE = WM_USER + 136;
// Buddy receiver, to the buddy window: a presence datagram.
inline constexpr UINT WM_UDP_BUDDY_MESSAGE = WM_USER + 137;
// Private-chat receiver, to the messenger's queue of chat lines: one chat line.
inline constexpr UINT WM_UDP_PRIVATE_CHAT_MESSAGE = WM_USER + 138;
