#pragma once

#include "platform/base/Types.h"

// Private window messages that the transports post to their owner window.
// One line per message; the numbers are part of how the windows meet.

// Mailslot reader: a received text is queued; the owner calls GetNextMessage.
inline constexpr UINT WM_MAILSLOT_MESSAGE = WM_USER + 122;
