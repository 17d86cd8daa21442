#pragma once

#include "platform/base/Color.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/ui/Rect.h"

#include <QColor>
#include <QRegion>

class QPainter;

// Thin drawing helpers over QPainter in the terms the window code uses:
// COLORREF colours and rectangles whose right and bottom lie outside.

inline QColor ToQColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

inline COLORREF FromQColor(const QColor& color)
{
    return RGB(color.red(), color.green(), color.blue());
}

// System colours by their classic numbers, taken from the application palette.
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_3DFACE = 15;
inline constexpr int COLOR_BTNFACE = COLOR_3DFACE;
inline constexpr int COLOR_3DSHADOW = 16;
inline constexpr int COLOR_BTNSHADOW = COLOR_3DSHADOW;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_3DHILIGHT = 20;
inline constexpr int COLOR_BTNHIGHLIGHT = COLOR_3DHILIGHT;
COLORREF GetSysColor(int index);

void FillSolidRect(QPainter& painter, const CRect& rect, COLORREF color);
// A one-pixel frame: top and left edges in one colour, bottom and right in the other.
void Draw3dRect(QPainter& painter, const CRect& rect, COLORREF topLeft, COLORREF bottomRight);

// Text layout flags of DrawText.
inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_NOCLIP = 0x0100;

// Draws text in rect with the painter's pen and font; "\r\n" and "\n" break
// lines unless DT_SINGLELINE. Clipped to rect unless DT_NOCLIP. Returns the
// height of the text drawn.
int DrawText(QPainter& painter, const CString& text, const CRect& rect, UINT format);

// The region of a rectangle with rounded corners, the ellipse of each corner
// being width x height, as windows with round corners are shaped.
QRegion CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
