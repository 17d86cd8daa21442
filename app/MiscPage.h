#pragma once

#include "controls/XPropertyPage.h"
#include "platform/base/String.h"

#include <array>

class CIPAddressCtrl;
class CWspSettings;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The options sheet's "Misc." page: confirm, clear after send, minimise at
// start, add senders to the address book, quick start (with the own address
// it then uses, typed or looked up with Get IP), the 3D border, and the
// download folder chosen with Browse.
class CMiscPage : public CXPropertyPage
{
    Q_OBJECT

public:
    enum Flag
    {
        confirm,
        clear,
        minimize,
        autoAddressStore,
        quickStart,
        border3D,
        flagCount
    };
    static constexpr std::array<int, flagCount> kCheckIds = {1072, 1073, 1074, 1076, 1077, 1078};
    static constexpr int IDC_FOLDER = 1132;
    static constexpr int IDC_BROWSE = 1133;
    static constexpr int IDC_IP = 1190;
    static constexpr int IDC_GET_IP = 1192;

    explicit CMiscPage(QWidget* sheet);

    void Load(const CWspSettings& settings);
    // The own address is stored only with quick start on; with all four of
    // its fields blank it is stored empty, and looked up at the next start.
    void Store(CWspSettings& settings) const;
    // With quick start on, an address typed only in part cannot be stored:
    // its first blank field, with the message why; else null.
    QWidget* FindRefused(CString& message) const;

protected:
    BOOL OnInitDialog() override;

private:
    // How many of the IP control's four fields hold a number.
    int FilledFields() const;
    void OnQuickStart();
    void OnGetIP();
    void OnBrowse();

    std::array<QCheckBox*, flagCount> m_checks{};
    CIPAddressCtrl* m_pIP = nullptr;
    QPushButton* m_pGetIP = nullptr;
    QLineEdit* m_pFolder = nullptr;
    QPushButton* m_pBrowse = nullptr;
    CString m_strFolder;
};
