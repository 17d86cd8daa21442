#include "app/PersonalInfoPage.h"

#include "app/WspSettings.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/ui/StringTable.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

CPersonalInfoPage::CPersonalInfoPage(QWidget* sheet) : CXPropertyPage(301, "User Info.", sheet) {}

BOOL CPersonalInfoPage::OnInitDialog()
{
    struct Row
    {
        QLineEdit*& edit;
        int id;
        const char* label;
        int limit;
        QWidget* parent;
        int top;
    };
    auto* mail = new QGroupBox(ToQString(LoadString(1188)), this);
    SetDlgCtrlID(mail, 1165);
    mail->setGeometry(10, 90, width() - 20, 90);
    const Row rows[] = {
        {m_pName, IDC_NAME, "Name", 30, this, 15},
        {m_pCompany, IDC_COMPANY, "Company", 30, this, 50},
        {m_pEMail, IDC_EMAIL, "E-MAIL address", 100, mail, 22},
        {m_pServer, IDC_SERVER, "E-MAIL Server", 100, mail, 55},
    };
    for (const Row& r : rows) {
        const int left = r.parent == this ? 15 : 5;
        auto* label = new QLabel(r.label, r.parent);
        label->setGeometry(left, r.top, 100, 22);
        r.edit = new QLineEdit(r.parent);
        SetDlgCtrlID(r.edit, r.id);
        r.edit->setMaxLength(r.limit);
        r.edit->setGeometry(left + 105, r.top, r.parent->width() - left - 120, 22);
    }
    return TRUE;
}

void CPersonalInfoPage::Load(const CWspSettings& settings)
{
    m_pName->setText(ToQString(settings.m_strFullName));
    m_pCompany->setText(ToQString(settings.m_strCompany));
    m_pEMail->setText(ToQString(settings.m_strEMail));
    m_pServer->setText(ToQString(settings.m_strSmtpServer));
}

void CPersonalInfoPage::Store(CWspSettings& settings) const
{
    settings.m_strFullName = FromQString(m_pName->text());
    settings.m_strCompany = FromQString(m_pCompany->text());
    settings.m_strEMail = FromQString(m_pEMail->text());
    settings.m_strSmtpServer = FromQString(m_pServer->text());
}

QLineEdit* CPersonalInfoPage::FindRefused(CString& message) const
{
    // Only what the user typed is checked: a stored name goes back as it was.
    if (m_pName->isModified() && m_pName->text().contains(QLatin1Char(':'))) {
        message = "A name cannot hold \":\".";
        return m_pName;
    }
    return nullptr;
}
