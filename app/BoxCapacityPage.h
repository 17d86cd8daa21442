#pragma once

#include "controls/XPropertyPage.h"
#include "platform/base/String.h"

class CRangeSpinBox;
class CWspSettings;
class QWidget;

// The options sheet's "Message-box" page: how many sent and received
// messages the message box keeps, 1 to 10000 each. A stored capacity outside
// that range is shown and kept unless the user changes it.
class CBoxCapacityPage : public CXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int IDC_SENT = 1086;
    static constexpr int IDC_RECEIVED = 1029;
    static constexpr int kMaximum = 10000;

    explicit CBoxCapacityPage(QWidget* sheet);

    void Load(const CWspSettings& settings);
    void Store(CWspSettings& settings) const;
    // The first capacity box whose typed value lies outside 1 to 10000, with
    // the message that says so; null when both can be stored.
    QWidget* FindRefused(CString& message) const;

protected:
    BOOL OnInitDialog() override;

private:
    CRangeSpinBox* m_pSent = nullptr;
    CRangeSpinBox* m_pReceived = nullptr;
};
