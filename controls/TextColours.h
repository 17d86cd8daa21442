#pragma once

#include "platform/base/Color.h"
#include "platform/base/String.h"

#include <QPalette>

class QWidget;

// The text and background colours and the font of one text control, kept
// in the control's palette under the roles that control paints with. The
// coloured edit line and the coloured label both hold one.
class CTextColours
{
public:
    CTextColours(QWidget& control, QPalette::ColorRole textRole, QPalette::ColorRole backRole);

    // Text colour, background colour, a bold face of size pixels, at once.
    void SetAttributes(const CString& faceName, int size, COLORREF textColour, COLORREF backColour);
    void SetTextColor(COLORREF colour);
    void SetBkColor(COLORREF colour);
    void SetFontSize(int size);
    void SetFaceName(const CString& faceName);
    void SetBold(BOOL bold);

    COLORREF GetTextColor() const { return m_crText; }
    COLORREF GetBkColor() const { return m_crBack; }

private:
    void Apply();

    QWidget& m_control;
    QPalette::ColorRole m_textRole;
    QPalette::ColorRole m_backRole;
    COLORREF m_crText;
    COLORREF m_crBack;
};
