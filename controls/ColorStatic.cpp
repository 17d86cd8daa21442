#include "controls/ColorStatic.h"

#include "platform/ui/Gdi.h"
#include "platform/ui/QtString.h"

CColorStatic::CColorStatic(QWidget* parent)
    : QLabel(parent), m_crText(GetSysColor(COLOR_WINDOWTEXT)), m_crBack(GetSysColor(COLOR_3DFACE))
{
    setAutoFillBackground(true);
    // The face and size of the default interface font, until set.
    Apply();
}

void CColorStatic::SetAttributes(const CString& faceName, int size, COLORREF textColour, COLORREF backColour)
{
    m_crText = textColour;
    m_crBack = backColour;
    QFont face = font();
    face.setFamily(ToQString(faceName));
    face.setPixelSize(size > 0 ? size : 1);
    face.setWeight(QFont::Bold);
    setFont(face);
    Apply();
}

void CColorStatic::SetTextColor(COLORREF colour)
{
    m_crText = colour;
    Apply();
}

void CColorStatic::SetBkColor(COLORREF colour)
{
    m_crBack = colour;
    Apply();
}

void CColorStatic::SetFontSize(int size)
{
    QFont face = font();
    face.setPixelSize(size > 0 ? size : 1);
    setFont(face);
}

void CColorStatic::SetFaceName(const CString& faceName)
{
    QFont face = font();
    face.setFamily(ToQString(faceName));
    setFont(face);
}

void CColorStatic::SetBold(BOOL bold)
{
    QFont face = font();
    face.setWeight(bold ? QFont::Bold : QFont::Normal);
    setFont(face);
}

void CColorStatic::Apply()
{
    QPalette colours = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::WindowText, ToQColor(m_crText));
        colours.setColor(group, QPalette::Window, ToQColor(m_crBack));
    }
    setPalette(colours);
    update();
}
