#include "controls/ColorEdit.h"

#include "platform/ui/Gdi.h"
#include "platform/ui/QtString.h"

CColorEdit::CColorEdit(QWidget* parent)
    : QLineEdit(parent), m_crText(GetSysColor(COLOR_WINDOWTEXT)), m_crBack(GetSysColor(COLOR_3DFACE))
{
    setAutoFillBackground(true);
    // The face and size of the default interface font, until set.
    Apply();
}

void CColorEdit::SetAttributes(const CString& faceName, int size, COLORREF textColour, COLORREF backColour)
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

void CColorEdit::SetTextColor(COLORREF colour)
{
    m_crText = colour;
    Apply();
}

void CColorEdit::SetBkColor(COLORREF colour)
{
    m_crBack = colour;
    Apply();
}

void CColorEdit::SetFontSize(int size)
{
    QFont face = font();
    face.setPixelSize(size > 0 ? size : 1);
    setFont(face);
}

void CColorEdit::SetFaceName(const CString& faceName)
{
    QFont face = font();
    face.setFamily(ToQString(faceName));
    setFont(face);
}

void CColorEdit::SetBold(BOOL bold)
{
    QFont face = font();
    face.setWeight(bold ? QFont::Bold : QFont::Normal);
    setFont(face);
}

void CColorEdit::Apply()
{
    QPalette colours = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Text, ToQColor(m_crText));
        colours.setColor(group, QPalette::Base, ToQColor(m_crBack));
    }
    setPalette(colours);
    update();
}
