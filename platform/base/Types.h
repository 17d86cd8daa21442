#pragma once

#include <cstdint>

// The integer vocabulary that the messenger's code is written in. Fixed widths
// matter: record files and the wire carry these as 32-bit little-endian words.
using BOOL = int;
using UINT = unsigned int;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Window messages private to the program are numbered from WM_USER.
inline constexpr UINT WM_USER = 0x0400;
