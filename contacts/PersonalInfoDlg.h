#pragma once

#include "contactscore/AddressRecord.h"
#include "platform/base/String.h"
#include "platform/ui/SkinnedDialog.h"

class CIPAddressCtrl;
class CNewButton;
class QCheckBox;
class QLineEdit;
class QRadioButton;

// The person editor: name, nickname, and up to three ways of reaching the
// person (computer name, IP address, e-mail), each switched on by its own
// check box, one of them the default way of sending. The caller fills the
// values before DoModal and reads them after IDOK; no file is written.
class CPersonalInfoDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDC_NAME_LABEL = 1009;
    static constexpr int IDC_FULL_NAME_LABEL = 1109;
    static constexpr int IDC_NAME = 1014;
    static constexpr int IDC_NICKNAME = 1016;
    static constexpr int IDC_IPADDRESS = 1018;
    static constexpr int IDC_COMPUTER = 1021;
    static constexpr int IDC_EMAIL = 1022;
    static constexpr int IDC_CHECK_EMAIL = 1135;
    static constexpr int IDC_CHECK_COMPUTER = 1136;
    static constexpr int IDC_CHECK_IP = 1137;
    static constexpr int IDC_RADIO_EMAIL = 1139;
    static constexpr int IDC_RADIO_COMPUTER = 1140;
    static constexpr int IDC_RADIO_IP = 1141;
    static constexpr int IDC_BROWSE = 1194;

    explicit CPersonalInfoDlg(QWidget* parent = nullptr);
    ~CPersonalInfoDlg() override;

    // Fills the values from a person, and builds a person from them.
    void SetPerson(const ADDRPERSON& person);
    ADDRPERSON GetPerson() const;

    // Dotted text split into its four numbers (empty text: 0.0.0.0).
    void SetIPAddress(const CString& text);
    // "%d.%d.%d.%d", or empty for 0.0.0.0.
    CString GetIPAddress() const;

    CString m_strName;
    CString m_strNickname;
    CString m_strComputer;
    CString m_strEmail;
    int m_nCheckComputer = 0;
    int m_nCheckIP = 0;
    int m_nCheckEmail = 0;
    int m_nSendKind = kSendByComputer;

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateRows();
    void OnCheckClicked(int row, bool on);
    // Runs the computer finder; the computer chosen there fills the field.
    void OnBrowse();
    // How many of the IP control's four fields hold a number.
    int FilledIpFields() const;
    void Refuse(UINT stringId);

    int m_ip[4] = {0, 0, 0, 0};
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pNickname = nullptr;
    QLineEdit* m_pComputer = nullptr;
    CIPAddressCtrl* m_pIP = nullptr;
    QLineEdit* m_pEmail = nullptr;
    QCheckBox* m_pCheck[3] = {};    // computer, IP, e-mail
    QRadioButton* m_pRadio[3] = {}; // computer, IP, e-mail
    CNewButton* m_pOk = nullptr;
    CNewButton* m_pCancel = nullptr;
    CNewButton* m_pBrowse = nullptr;
};
