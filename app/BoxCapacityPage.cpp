/*
 * Builds the options page that edits the two message-box capacities and moves them between the
 * page and CWspSettings. OnInitDialog creates both spin boxes, and Load, Store and FindRefused
 * then use them, so it has to run first.
 */
#include "app/BoxCapacityPage.h"

#include "appcore/WspSettings.h"
#include "controls/RangeSpinBox.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringTable.h"

#include <QGroupBox>
#include <QLabel>

CBoxCapacityPage::CBoxCapacityPage(QWidget* sheet) : CXPropertyPage(305, LoadString(1034), sheet) {}

BOOL CBoxCapacityPage::OnInitDialog()
{
    auto* group = new QGroupBox("Maximum stored message", this);
    SetDlgCtrlID(group, 1127);
    group->setGeometry(10, 10, width() - 20, 90);
    // Each row holds a reference to its member pointer, so the loop below sets m_pSent and
    // m_pReceived themselves.
    const struct
    {
        CRangeSpinBox*& box;
        int id;
        int labelId;
        const char* label;
        int top;
    } rows[] = {
        {m_pSent, IDC_SENT, 1130, "Sent message", 22},
        {m_pReceived, IDC_RECEIVED, 1129, "Received message", 55},
    };
    for (const auto& r : rows) {
        auto* label = new QLabel(r.label, group);
        SetDlgCtrlID(label, r.labelId);
        label->setGeometry(10, r.top, 130, 24);
        r.box = new CRangeSpinBox(1, kMaximum, group);
        SetDlgCtrlID(r.box, r.id);
        r.box->setGeometry(150, r.top, 90, 24);
    }
    return TRUE;
}

void CBoxCapacityPage::Load(const CWspSettings& settings)
{
    m_pSent->SetValue(settings.m_nSentMessageNumber);
    m_pReceived->SetValue(settings.m_nReceivedMessageNumber);
}

void CBoxCapacityPage::Store(CWspSettings& settings) const
{
    settings.m_nSentMessageNumber = m_pSent->value();
    settings.m_nReceivedMessageNumber = m_pReceived->value();
}

QWidget* CBoxCapacityPage::FindRefused(CString& message) const
{
    // The sent box is checked first and is the one returned when both are refused. When null comes
    // back, message holds the received box's refusal, which is empty.
    for (CRangeSpinBox* box : {m_pSent, m_pReceived}) {
        message = box->GetRefusal();
        if (!message.IsEmpty())
            return box;
    }
    return nullptr;
}
