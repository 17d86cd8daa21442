#pragma once

#include "controls/XPropertyPage.h"

class CWspSettings;
class QSpinBox;

// The options sheet's "Message-box" page: how many sent and received
// messages the message box keeps, 1 to 10000 each.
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

protected:
    BOOL OnInitDialog() override;

private:
    QSpinBox* m_pSent = nullptr;
    QSpinBox* m_pReceived = nullptr;
};
