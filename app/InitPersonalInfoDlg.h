#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/ui/SkinnedDialog.h"

class QLineEdit;
class QPushButton;

// The first-run dialog: asks for the user's name, company, e-mail address and
// SMTP server before anything else is shown. OK needs a name; the other three
// may stay empty. After OK the caller reads the four texts; Cancel keeps
// nothing.
class CInitPersonalInfoDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    // Control numbers of the form.
    enum
    {
        IDC_NAME = 1020,
        IDC_COMPANY = 1021,
        IDC_EMAIL = 1022,
        IDC_SMTP = 1023,
        IDC_THANKS = 1107,
        IDC_FILL_IN = 1165,
        IDC_NAME_LABEL = 1160,
        IDC_COMPANY_LABEL = 1161,
        IDC_EMAIL_LABEL = 1162,
        IDC_SERVER_GROUP = 1168,
        IDC_SMTP_LABEL = 1163,
        IDC_OK = 1,
        IDC_CANCEL = 2
    };
    static constexpr int kNameLimit = 50;
    static constexpr int kCompanyLimit = 30;
    static constexpr int kEMailLimit = 100;
    static constexpr int kSmtpLimit = 100;

    explicit CInitPersonalInfoDlg(QWidget* parent = nullptr);

    // Valid after the dialog ended with IDOK.
    const CString& GetName() const { return m_strName; }
    const CString& GetCompany() const { return m_strCompany; }
    const CString& GetEMail() const { return m_strEMail; }
    const CString& GetSmtpServer() const { return m_strSmtpServer; }

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnChangeName();
    // The name is required and cannot hold ":" (the message header that
    // carries it ends a value there): says so and answers false otherwise.
    bool CheckName();
    QPushButton* MakeButton(int id, int frame, UINT captionId);

    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pCompany = nullptr;
    QLineEdit* m_pEMail = nullptr;
    QLineEdit* m_pSmtp = nullptr;
    QPushButton* m_pOK = nullptr;

    CString m_strName;
    CString m_strCompany;
    CString m_strEMail;
    CString m_strSmtpServer;
};
