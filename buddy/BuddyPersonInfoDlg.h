#pragma once

#include "platform/base/String.h"
#include "platform/ui/SkinnedDialog.h"

class CIPAddressCtrl;
class CNewButton;
class QLineEdit;

// Asks for a new buddy's name and IP address. Ok stays disabled while the
// name is empty and refuses the address 0.0.0.0 with "Input IP address.".
class CBuddyPersonInfoDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 427;
    static constexpr int IDC_NAME = 1020;
    static constexpr int IDC_NAME_LABEL = 1180;
    static constexpr int IDC_IP_LABEL = 1181;
    static constexpr int IDC_IPADDRESS = 1182;
    // Longest name, in characters (a buddy record holds 49 bytes of it).
    static constexpr int kMaxName = 30;
    static constexpr int kWidth = 250;
    static constexpr int kHeight = 105;

    explicit CBuddyPersonInfoDlg(QWidget* parent = nullptr);
    ~CBuddyPersonInfoDlg() override;

    // After IDOK: the name, cut to what a buddy record holds.
    CString m_strName;
    // After IDOK: the dotted address; empty for 0.0.0.0.
    CString GetIP() const { return m_strIP == "0.0.0.0" ? CString() : m_strIP; }

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    QLineEdit* m_pName = nullptr;
    CIPAddressCtrl* m_pIP = nullptr;
    CNewButton* m_pOk = nullptr;
    CNewButton* m_pCancel = nullptr;
    CString m_strIP;
};
