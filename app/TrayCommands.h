#pragma once

#include "platform/base/Types.h"

// The tray menu's window commands, whose check marks follow the window
// flags: the hidden frame builds the menu with them and carries them out,
// and the window arrangement ticks them as the flags change. They stand apart
// from the send window, so that ticking a mark needs nothing of it.
inline constexpr UINT ID_SEND_ONTOP = 32835;
inline constexpr UINT ID_BUDDY_ONTOP = 32836;
inline constexpr UINT ID_CONFIRM_ONTOP = 32837;
inline constexpr UINT ID_CHAT_ONTOP = 32838;
inline constexpr UINT ID_SEND_VISIBLE = 32864;
inline constexpr UINT ID_BUDDY_VISIBLE = 32865;
inline constexpr UINT ID_CONFIRM_VISIBLE = 32866;
