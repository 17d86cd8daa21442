/*
 * Keeps a text colour and a background colour for one widget and writes them into its palette
 * under the two roles given. Font changes go straight to the widget's font. Each colour setter
 * ends in Apply, which repaints; the font setters leave the palette alone.
 */
#include "controls/TextColours.h"

#include "platform/ui/Gdi.h"
#include "platform/ui/QtString.h"

#include <QWidget>

CTextColours::CTextColours(QWidget& control, QPalette::ColorRole textRole, QPalette::ColorRole backRole)
    : m_control(control), m_textRole(textRole), m_backRole(backRole), m_crText(GetSysColor(COLOR_WINDOWTEXT)),
      m_crBack(GetSysColor(COLOR_3DFACE))
{
    // The palette's background role is painted only when the widget fills its own background.
    m_control.setAutoFillBackground(true);
    // The face and size of the default interface font, until set.
    Apply();
}

void CTextColours::SetAttributes(const CString& faceName, int size, COLORREF textColour, COLORREF backColour)
{
    m_crText = textColour;
    m_crBack = backColour;
    QFont face = m_control.font();
    face.setFamily(ToQString(faceName));
    // A size of zero or below becomes one pixel, since QFont ignores pixel sizes under 1.
    face.setPixelSize(size > 0 ? size : 1);
    face.setWeight(QFont::Bold);
    m_control.setFont(face);
    Apply();
}

void CTextColours::SetTextColor(COLORREF colour)
{
    m_crText = colour;
    Apply();
}

void CTextColours::SetBkColor(COLORREF colour)
{
    m_crBack = colour;
    Apply();
}

void CTextColours::SetFontSize(int size)
{
    QFont face = m_control.font();
    face.setPixelSize(size > 0 ? size : 1);
    m_control.setFont(face);
}

void CTextColours::SetFaceName(const CString& faceName)
{
    QFont face = m_control.font();
    face.setFamily(ToQString(faceName));
    m_control.setFont(face);
}

void CTextColours::SetBold(BOOL bold)
{
    QFont face = m_control.font();
    face.setWeight(bold ? QFont::Bold : QFont::Normal);
    m_control.setFont(face);
}

void CTextColours::Apply()
{
    QPalette colours = m_control.palette();
    // All three colour groups get the same colours, so the control looks the same when its window
    // is inactive or the control is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, m_textRole, ToQColor(m_crText));
        colours.setColor(group, m_backRole, ToQColor(m_crBack));
    }
    m_control.setPalette(colours);
    m_control.update();
}
