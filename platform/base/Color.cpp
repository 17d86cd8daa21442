/*
 * Converts colours to and from three blank-separated decimal components.
 */
#include "platform/base/Color.h"

#include <cstdio>

COLORREF ColorFromText(const CString& text)
{
    int r = 0, g = 0, b = 0;
    // Components that cannot be read stay 0. RGB keeps only the low 8 bits of each, so 300 becomes
    // 44.
    std::sscanf(text.c_str(), "%3d %3d %3d", &r, &g, &b);
    return RGB(r, g, b);
}

CString ColorToText(COLORREF color, bool padded)
{
    return StringFormat(padded ? "%3d %3d %3d" : "%d %d %d", GetRValue(color), GetGValue(color),
                        GetBValue(color));
}
