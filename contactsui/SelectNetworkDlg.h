#pragma once

#include "platform/base/String.h"
#include "platform/ui/SkinnedDialog.h"

class CIPAddressCtrl;
class CNewButton;
class QLabel;
class QRadioButton;

// Chooses between the local network and one address outside it, typed or
// taken from the address book.
class CSelectNetworkDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 364;
    static constexpr int IDC_IPADDRESS = 212;
    static constexpr int IDC_EXTERNAL = 213;
    static constexpr int IDC_INTERNAL = 214;
    static constexpr int IDC_LABEL = 215;
    static constexpr int IDC_ADDRESSBOOK = 216;
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 150;

    explicit CSelectNetworkDlg(QWidget* parent = nullptr);
    ~CSelectNetworkDlg() override;

    // Before DoModal: the address shown at first (empty for none) and which
    // network is chosen.
    void SetInitialIP(const CString& ip) { m_strInitialIP = ip; }
    void SetExternal(bool external) { m_bExternal = external; }
    // After IDOK: whether the outside address was chosen, and that address.
    bool IsExternal() const { return m_bExternal; }
    CString GetAddress() const { return m_strIP; }

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void EnableAddress(bool enable);
    void OnAddressBook();

    CString m_strInitialIP;
    CString m_strIP;
    bool m_bExternal = false;
    QRadioButton* m_pExternal = nullptr;
    QRadioButton* m_pInternal = nullptr;
    QLabel* m_pLabel = nullptr;
    CIPAddressCtrl* m_pAddress = nullptr;
    CNewButton* m_pAddressBook = nullptr;
    CNewButton* m_pOk = nullptr;
    CNewButton* m_pCancel = nullptr;
};
