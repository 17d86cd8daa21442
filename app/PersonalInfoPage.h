#pragma once

#include "controls/XPropertyPage.h"
#include "platform/base/String.h"

#include <array>

class CWspSettings;
class QLineEdit;
class QWidget;

// The options sheet's "User Info." page: the user's name, company, e-mail
// address and e-mail (SMTP) server, each edit taking as many characters as
// the first-run form does. A stored text is shown whole and goes back as it
// was unless the user edits it.
class CPersonalInfoPage : public CXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int IDC_NAME = 1169;
    static constexpr int IDC_COMPANY = 1170;
    static constexpr int IDC_EMAIL = 1171;
    static constexpr int IDC_SERVER = 1172;
    // The limits of the first-run form, so that the options never cut a
    // name that form accepted.
    static constexpr int kNameLimit = 50;
    static constexpr int kCompanyLimit = 30;
    static constexpr int kEMailLimit = 100;
    static constexpr int kServerLimit = 100;

    explicit CPersonalInfoPage(QWidget* sheet);

    void Load(const CWspSettings& settings);
    void Store(CWspSettings& settings) const;
    // The first edit whose text the user changed into one that cannot be
    // stored, with the message that says why; null when every text can. A
    // name cannot hold ":": the message header that carries it ends a value
    // there.
    QWidget* FindRefused(CString& message) const;

protected:
    BOOL OnInitDialog() override;

private:
    struct Field
    {
        QLineEdit* edit = nullptr;
        int limit = 0;
        CString stored;
    };
    enum
    {
        name,
        company,
        email,
        server,
        fieldCount
    };

    std::array<Field, fieldCount> m_fields;
};
