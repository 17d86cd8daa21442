#pragma once

#include "controls/XPropertyPage.h"
#include "platform/base/String.h"

#include <array>

class CWspSettings;
class CRangeSpinBox;
class QRadioButton;

// The options sheet's "Popup" page: the send window's opening effect (Both,
// Right, Left, Cross, Normal) and its speed, 1 to 10. A stored effect that is
// none of these leaves every button clear and is kept when none is chosen; a
// stored speed outside 1 to 10 is shown and kept unless the user changes it.
class CPopupPage : public CXPropertyPage
{
    Q_OBJECT

public:
    // The buttons in the order of the effects they stand for (0 Both ... 4 Normal).
    static constexpr std::array<int, 5> kStyleIds = {1079, 1080, 1081, 1082, 1195};
    static constexpr int IDC_SPEED = 1028;

    explicit CPopupPage(QWidget* sheet);

    void Load(const CWspSettings& settings);
    void Store(CWspSettings& settings) const;
    // The speed box when the speed typed lies outside 1 to 10, with the
    // message that says so; null when it can be stored.
    QWidget* FindRefused(CString& message) const;

protected:
    BOOL OnInitDialog() override;

private:
    void OnStyle(int style);

    int m_nStyle = -1;
    int m_nLoadedType = 0;
    std::array<QRadioButton*, 5> m_styles{};
    CRangeSpinBox* m_pSpeed = nullptr;
};
