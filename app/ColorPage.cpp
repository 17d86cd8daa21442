/*
 * Edits the six colours of the options sheet's Color page, each stored in CWspSettings as text.
 * kFields maps each Colour index to its settings member, so Load and Store are loops. Load keeps
 * both the stored text and its parsed colour, the pickers report an accepted choice through
 * CPN_SELENDOK to OnSelEndOK, and Store writes new text only for colours that changed. Load may
 * run before the pickers exist; OnInitDialog then seeds them from m_colors.
 */
#include "app/ColorPage.h"

#include "appcore/WspSettings.h"
#include "controls/ColourPicker.h"
#include "platform/ui/ControlId.h"

#include <QGroupBox>
#include <QLabel>

namespace {

// The order must follow the Colour enum, since index i pairs this field with picker i.
constexpr CString CWspSettings::*kFields[CColorPage::colourCount] = {
    &CWspSettings::m_strSendTitleFont, &CWspSettings::m_strSendTextFont, &CWspSettings::m_strSendTitleBkg,
    &CWspSettings::m_strSendTextBkg,   &CWspSettings::m_strChatFont,     &CWspSettings::m_strChatBackground,
};

} // namespace

CColorPage::CColorPage(QWidget* sheet) : CXPropertyPage(304, "Color", sheet)
{
    OnMessage(CPN_SELENDOK, [this](const CUserMessage&) {
        OnSelEndOK();
        return LRESULT(0);
    });
}

BOOL CColorPage::OnInitDialog()
{
    auto* send = new QGroupBox("Send window", this);
    SetDlgCtrlID(send, 1155);
    send->setGeometry(10, 10, width() - 20, 100);
    auto* chat = new QGroupBox("Chat window", this);
    SetDlgCtrlID(chat, 1153);
    chat->setGeometry(10, 120, width() - 20, 65);

    const struct
    {
        QWidget* parent;
        const char* text;
        int left;
        int top;
    } labels[] = {
        {send, "Title", 10, 45}, {send, "Text", 10, 72}, {send, "Font", 80, 20},
        {send, "Bkgd", 180, 20}, {chat, "Font", 10, 28}, {chat, "Background", 150, 28},
    };
    for (const auto& l : labels)
        (new QLabel(l.text, l.parent))->setGeometry(l.left, l.top, 80, 20);

    const struct
    {
        QWidget* parent;
        int left;
        int top;
    } places[colourCount] = {
        {send, 80, 42}, {send, 80, 69}, {send, 180, 42}, {send, 180, 69}, {chat, 50, 25}, {chat, 230, 25},
    };
    for (int i = 0; i < colourCount; ++i) {
        m_pickers[i] = new CColourPicker(places[i].parent);
        SetDlgCtrlID(m_pickers[i], kPickerIds[i]);
        // Not auto-default, so a picker does not become the sheet's default button when it takes
        // focus.
        m_pickers[i]->setAutoDefault(false);
        m_pickers[i]->setGeometry(places[i].left, places[i].top, 80, 24);
        // No "Automatic" entry: every colour here is a colour of its own.
        m_pickers[i]->SetDefaultText("");
        m_pickers[i]->SetNotifyTarget(this);
        m_pickers[i]->SetColour(m_colors[i]);
    }
    return TRUE;
}

void CColorPage::OnSelEndOK()
{
    // A colour picked differs from the stored text only when it is another
    // colour: the stored text is kept otherwise, as it was written.
    for (int i = 0; i < colourCount; ++i) {
        const COLORREF picked = m_pickers[i]->GetColour();
        // For example, a red stored as text and then picked again as the same red leaves m_chosen
        // false, and Store writes back the text unchanged.
        if (picked != m_colors[i]) {
            m_colors[i] = picked;
            m_chosen[i] = true;
        }
    }
}

void CColorPage::Load(const CWspSettings& settings)
{
    for (int i = 0; i < colourCount; ++i) {
        m_stored[i] = settings.*kFields[i];
        m_colors[i] = ColorFromText(m_stored[i]);
        // Each Load forgets earlier choices.
        m_chosen[i] = false;
        if (m_pickers[i])
            m_pickers[i]->SetColour(m_colors[i]);
    }
}

void CColorPage::Store(CWspSettings& settings) const
{
    for (int i = 0; i < colourCount; ++i)
        settings.*kFields[i] = m_chosen[i] ? ColorToText(m_colors[i]) : m_stored[i];
}
