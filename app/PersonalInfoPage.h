#pragma once

#include "controls/XPropertyPage.h"
#include "platform/base/String.h"

class CWspSettings;
class QLineEdit;

// The options sheet's "User Info." page: the user's name, company, e-mail
// address and e-mail (SMTP) server, each edit limited to what the settings hold.
class CPersonalInfoPage : public CXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int IDC_NAME = 1169;
    static constexpr int IDC_COMPANY = 1170;
    static constexpr int IDC_EMAIL = 1171;
    static constexpr int IDC_SERVER = 1172;

    explicit CPersonalInfoPage(QWidget* sheet);

    void Load(const CWspSettings& settings);
    void Store(CWspSettings& settings) const;
    // The first edit whose text cannot be stored, with the message that says
    // why; null when every text can. A name cannot hold ":": the message
    // header that carries it ends a value there.
    QLineEdit* FindRefused(CString& message) const;

protected:
    BOOL OnInitDialog() override;

private:
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pCompany = nullptr;
    QLineEdit* m_pEMail = nullptr;
    QLineEdit* m_pServer = nullptr;
};
