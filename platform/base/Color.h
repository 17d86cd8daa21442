#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

// A colour in memory: 0x00BBGGRR.
using COLORREF = DWORD;

constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c)
{
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(COLORREF c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}

// Colours travel and are stored as three decimal numbers, red, green and blue,
// separated by blanks. Reading takes up to three digits each ("%3d %3d %3d");
// components that are missing read as 0.
COLORREF ColorFromText(const CString& text);
// The padded form ("%3d %3d %3d") of the defaults and skin files, or the plain
// form ("%d %d %d") that the options write.
CString ColorToText(COLORREF color, bool padded = false);
