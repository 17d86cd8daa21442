#pragma once

#include "platform/base/String.h"
#include "platform/ui/SkinnedDialog.h"

class CNewButton;
class QLabel;
class QLineEdit;

// Asks for a password of at most 10 characters. In mode 1 it only takes an
// entry; in mode 2 the entry must equal the expected password (re-typing a
// password that was just chosen).
class CPasswordDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDC_PASSWORD = 209;
    static constexpr int IDC_LABEL = 210;
    static constexpr int kMaxLength = 10;
    static constexpr int kWidth = 210;
    static constexpr int kHeight = 95;

    explicit CPasswordDlg(QWidget* parent = nullptr);
    ~CPasswordDlg() override;

    // Both before DoModal: 1 enter, 2 re-type and compare with the expected password.
    void SetMode(int mode) { m_nMode = mode; }
    void SetPassword(const CString& expected) { m_strExpected = expected; }
    // A password being chosen for a message: ":" is refused, since the
    // receiver reads the password up to the next ":" of the header.
    void SetChoosing(bool choosing) { m_bChoosing = choosing; }
    // The entry, after DoModal returned IDOK.
    CString GetEnteredPassword() const { return m_strPassword; }

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CNewButton* m_pOk = nullptr;
    CNewButton* m_pCancel = nullptr;
    int m_nMode = 1;
    bool m_bChoosing = false;
    CString m_strExpected;
    QLineEdit* m_pEdit = nullptr;
    CString m_strPassword;
    QLabel* m_pLabel = nullptr;
};
