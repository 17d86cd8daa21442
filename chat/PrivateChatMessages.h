#pragma once

#include "platform/base/Types.h"

// What the private-chat windows tell the send window, each sent (handled
// before the call returns) when the window is closed by the user.

// The outgoing-request window ("Calling ...") was closed: the request is withdrawn.
inline constexpr UINT WM_SEND_CHAT_REQUEST_CLOSED = WM_USER + 164;
// The incoming-request window was closed: the request is refused.
inline constexpr UINT WM_RECEIVE_CHAT_REQUEST_CLOSED = WM_USER + 165;
// The private-chat window was closed: the chat ends. A message of the
// application's own range, apart from every WM_USER + n in use.
inline constexpr UINT WM_PRIVATE_CHAT_CLOSED = 0x8000 + 0x0164;
