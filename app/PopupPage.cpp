/*
 * Builds the Popup page: five style buttons in a group and a speed box taking 1 to 10. The chosen
 * style is kept in m_nStyle, where -1 means none; the click handler and Load keep it and the
 * buttons' checks in step. Store falls back to the loaded type when no style is set.
 */
#include "app/PopupPage.h"

#include "appcore/WspSettings.h"
#include "controls/RangeSpinBox.h"
#include "platform/ui/ControlId.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

CPopupPage::CPopupPage(QWidget* sheet) : CXPropertyPage(303, "Popup", sheet) {}

BOOL CPopupPage::OnInitDialog()
{
    auto* group = new QGroupBox("Pop-up style", this);
    SetDlgCtrlID(group, 1128);
    group->setGeometry(10, 10, width() - 20, 90);
    const char* labels[] = {"Both", "Right", "Left", "Cross", "Normal"};
    for (int style = 0; style < 5; ++style) {
        m_styles[style] = new QRadioButton(labels[style], group);
        SetDlgCtrlID(m_styles[style], kStyleIds[style]);
        // The buttons clear each other themselves, so that none need be set.
        m_styles[style]->setAutoExclusive(false);
        // Three buttons per row: style 3 sits at x 10, y 52.
        m_styles[style]->setGeometry(10 + (style % 3) * 110, 22 + (style / 3) * 30, 100, 24);
        // Each handler captures its style by value.
        connect(m_styles[style], &QRadioButton::clicked, this, [this, style] { OnStyle(style); });
    }
    auto* label = new QLabel("Speed", this);
    SetDlgCtrlID(label, 1029);
    label->setGeometry(20, 115, 60, 24);
    m_pSpeed = new CRangeSpinBox(1, 10, this);
    SetDlgCtrlID(m_pSpeed, IDC_SPEED);
    m_pSpeed->setGeometry(85, 115, 70, 24);
    return TRUE;
}

void CPopupPage::OnStyle(int style)
{
    m_nStyle = style;
    // Clicking a button checks it and clears the other four.
    for (int i = 0; i < 5; ++i)
        m_styles[i]->setChecked(i == style);
}

void CPopupPage::Load(const CWspSettings& settings)
{
    m_nLoadedType = settings.m_nOpenType;
    // A stored type of 7, for example, leaves every button clear while m_nLoadedType keeps the 7
    // for Store.
    m_nStyle = settings.m_nOpenType >= 0 && settings.m_nOpenType < 5 ? settings.m_nOpenType : -1;
    for (int i = 0; i < 5; ++i)
        m_styles[i]->setChecked(i == m_nStyle);
    m_pSpeed->SetValue(settings.m_nOpenSpeed);
}

void CPopupPage::Store(CWspSettings& settings) const
{
    settings.m_nOpenType = m_nStyle >= 0 ? m_nStyle : m_nLoadedType;
    settings.m_nOpenSpeed = m_pSpeed->value();
}

QWidget* CPopupPage::FindRefused(CString& message) const
{
    message = m_pSpeed->GetRefusal();
    // An empty refusal means the speed can be stored.
    return message.IsEmpty() ? nullptr : m_pSpeed;
}
