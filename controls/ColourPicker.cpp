/*
 * Runs a colour button that holds a background colour (the one edited) and a caption colour, and
 * paints both itself. A click opens a CColourPopup under the button, and the popup calls back
 * through OnSelChange, OnSelEndOK and OnSelEndCancel. Each of those becomes a CPN_ message sent to
 * the notify target, which is an explicit target or the nearest ancestor that takes user messages.
 * While m_pPopup is set, no second popup can open; only the two end callbacks clear it.
 */
#include "controls/ColourPicker.h"

#include "controls/ColourPopup.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/UserMessageTarget.h"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

namespace {

constexpr int kEdge = 2; // a raised 3-D edge is two pixels wide

} // namespace

// The starting colours match what paintEvent uses for a disabled picker's fill.
CColourPicker::CColourPicker(QWidget* parent)
    : QPushButton(parent), m_crColourBk(GetSysColor(COLOR_3DFACE)), m_crColourText(GetSysColor(COLOR_BTNTEXT))
{
    connect(this, &QPushButton::clicked, this, [this] { DropDown(); });
}

void CColourPicker::SetColour(COLORREF colour)
{
    SetBkColour(colour);
}

void CColourPicker::SetBkColour(COLORREF colour)
{
    m_crColourBk = colour;
    // repaint paints at once rather than at the next event-loop pass.
    repaint();
}

void CColourPicker::SetTextColour(COLORREF colour)
{
    m_crColourText = colour;
    repaint();
}

void CColourPicker::SetDefaultText(const char* text)
{
    m_strDefaultText = text ? text : "";
}

void CColourPicker::SetCustomText(const char* text)
{
    m_strCustomText = text ? text : "";
}

// A click while the popup is open does nothing, because m_pPopup stays set until the popup reports
// the end of the choice.
void CColourPicker::DropDown()
{
    if (m_pPopup)
        return;
    m_bActive = TRUE;
    // The popup opens at the button's bottom-left corner in screen coordinates and shows itself.
    // It is a child of the picker and deletes itself when closed, so the picker only keeps a
    // pointer.
    m_pPopup = new CColourPopup(mapToGlobal(QPoint(0, height())), GetColour(), this, m_strDefaultText,
                                m_strCustomText);
    Notify(CPN_DROPDOWN, GetColour());
}

void CColourPicker::OnSelChange(COLORREF colour)
{
    // Only the target hears of the hot colour; the colour shown stays unchanged until the choice
    // ends.
    Notify(CPN_SELCHANGE, colour);
}

void CColourPicker::OnSelEndOK(COLORREF colour)
{
    // The state is cleared before notifying, so IsActive and GetPopup already read as closed when
    // the target hears. CPN_CLOSEUP always comes before CPN_SELENDOK.
    m_bActive = FALSE;
    m_pPopup = nullptr;
    SetColour(colour);
    Notify(CPN_CLOSEUP, colour);
    Notify(CPN_SELENDOK, colour);
}

void CColourPicker::OnSelEndCancel(COLORREF colour)
{
    m_bActive = FALSE;
    m_pPopup = nullptr;
    // On cancel the popup passes back the colour it opened with, so this restores the colour that
    // was shown.
    SetColour(colour);
    Notify(CPN_CLOSEUP, colour);
    Notify(CPN_SELENDCANCEL, colour);
}

CUserMessageTarget* CColourPicker::Target() const
{
    // An explicit target wins; otherwise the first ancestor that is a CUserMessageTarget is used,
    // and with none the notifications are dropped.
    if (m_pTarget)
        return m_pTarget;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* target = dynamic_cast<CUserMessageTarget*>(w))
            return target;
    return nullptr;
}

void CColourPicker::Notify(UINT message, COLORREF colour)
{
    if (CUserMessageTarget* target = Target())
        target->SendUserMessage(message, static_cast<WPARAM>(colour),
                                static_cast<LPARAM>(GetDlgCtrlID(this)));
}

void CColourPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect whole = rect();
    qDrawWinButton(&painter, whole, palette(), false);

    const QRect inside = whole.adjusted(kEdge, kEdge, -kEdge, -kEdge);
    // A disabled picker, or one holding CLR_DEFAULT, shows the plain button face.
    const bool noColour = !isEnabled() || m_crColourBk == CLR_DEFAULT;
    const QColor fill = ToQColor(noColour ? GetSysColor(COLOR_3DFACE) : m_crColourBk);
    painter.fillRect(inside, fill);

    const QString caption = text();
    if (!caption.isEmpty()) {
        const int flags = Qt::AlignCenter | Qt::TextSingleLine;
        // A disabled caption is drawn twice, a highlight one pixel down-right and a shadow one
        // pixel up-left, for an etched look.
        if (!isEnabled()) {
            painter.setPen(ToQColor(GetSysColor(COLOR_3DHILIGHT)));
            painter.drawText(inside.translated(1, 1), flags, caption);
            painter.setPen(ToQColor(GetSysColor(COLOR_3DSHADOW)));
            painter.drawText(inside.translated(-1, -1), flags, caption);
        } else {
            painter.setPen(ToQColor(m_crColourText == CLR_DEFAULT ? 0 : m_crColourText));
            painter.drawText(inside, flags, caption);
        }
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The focus frame sits one pixel inside the coloured fill.
        option.rect = inside.adjusted(1, 1, -1, -1);
        // The frame is drawn to stand out from the colour shown.
        option.backgroundColor = fill;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void DDX_ColourPicker(bool saveAndValidate, CColourPicker* picker, COLORREF& colour)
{
    // The picker must not be null, since it is used in both directions.
    if (saveAndValidate)
        colour = picker->GetColour();
    else
        picker->SetColour(colour);
}
