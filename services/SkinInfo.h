#pragma once

#include "platform/base/Color.h"
#include "platform/base/String.h"

// What a skin's description file (".skn") tells about the skin: its version,
// the title the skin chooser lists, its folder under the program directory's
// "Skin/" (ending in "/"), and the colours of the received-message window.
struct SKININFO
{
    CString version = "3.0";
    CString title;
    CString directory;
    COLORREF check = 0;
    COLORREF time = 0;
    COLORREF from = 0;
    COLORREF to = 0;
};
