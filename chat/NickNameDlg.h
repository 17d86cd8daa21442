#pragma once

#include "platform/base/String.h"
#include "platform/ui/SkinnedDialog.h"

class CNewButton;
class QLineEdit;

// Asks for the user's nickname in a chat room before one is made or joined:
// one field of at most 15 characters; Ok with it empty says so and stays.
class CNickNameDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 269;
    static constexpr int IDC_NAME = 182;
    static constexpr int IDC_NAME_LABEL = 183;
    static constexpr int kMaxNameChars = 15;

    explicit CNickNameDlg(QWidget* parent = nullptr);
    ~CNickNameDlg() override;

    // Before DoModal: the name shown; after IDOK: the name entered.
    CString m_strName;

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    QLineEdit* m_pName = nullptr;
    CNewButton* m_pOk = nullptr;
    CNewButton* m_pCancel = nullptr;
};
