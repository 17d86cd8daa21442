/*
 * Builds the User Info. page: two edits on the page itself and two inside a mail group, each held
 * to its limit and recorded with that limit in m_fields. Load copies four settings strings into
 * the edits, in field order through the kSettings member pointers, and keeps each one as stored.
 * Store writes back an edit's text only when the user changed it, and the stored copy otherwise.
 * FindRefused checks changed fields alone. OnInitDialog has to run before Load, which fills the
 * edits it creates.
 */
#include "app/PersonalInfoPage.h"

#include "appcore/WspSettings.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringTable.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

// The settings each edit shows, in the order of the page's fields.
constexpr CString CWspSettings::*kSettings[] = {
    &CWspSettings::m_strFullName,
    &CWspSettings::m_strCompany,
    &CWspSettings::m_strEMail,
    &CWspSettings::m_strSmtpServer,
};

} // namespace

CPersonalInfoPage::CPersonalInfoPage(QWidget* sheet) : CXPropertyPage(301, "User Info.", sheet) {}

BOOL CPersonalInfoPage::OnInitDialog()
{
    struct Row
    {
        int id;
        const char* label;
        int limit;
        QWidget* parent;
        int top;
    };
    auto* mail = new QGroupBox(ToQString(LoadString(1188)), this);
    SetDlgCtrlID(mail, 1165);
    mail->setGeometry(10, 90, width() - 20, 90);
    // The rows must follow the enum order name, company, email, server: index i both fills
    // m_fields and picks the kSettings entry.
    const Row rows[fieldCount] = {
        {IDC_NAME, "Name", kNameLimit, this, 15},
        {IDC_COMPANY, "Company", kCompanyLimit, this, 50},
        {IDC_EMAIL, "E-MAIL address", kEMailLimit, mail, 22},
        {IDC_SERVER, "E-MAIL Server", kServerLimit, mail, 55},
    };
    for (int i = 0; i < fieldCount; ++i) {
        const Row& r = rows[i];
        // Rows on the page are indented 15 pixels; rows inside the group, which has its own frame,
        // only 5.
        const int left = r.parent == this ? 15 : 5;
        auto* label = new QLabel(r.label, r.parent);
        label->setGeometry(left, r.top, 100, 22);
        auto* edit = new QLineEdit(r.parent);
        SetDlgCtrlID(edit, r.id);
        edit->setMaxLength(r.limit);
        // Each edit fills its parent's width: on a page 400 wide, a page row starts at x 120 and
        // is 400 - 15 - 120 = 265 wide.
        edit->setGeometry(left + 105, r.top, r.parent->width() - left - 120, 22);
        // stored stays empty until Load fills it.
        m_fields[static_cast<std::size_t>(i)] = Field{edit, r.limit, CString()};
    }
    return TRUE;
}

void CPersonalInfoPage::Load(const CWspSettings& settings)
{
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        Field& field = m_fields[i];
        // The member pointer picks the setting: i = 2 reads m_strEMail.
        field.stored = settings.*kSettings[i];
        const QString text = ToQString(field.stored);
        // A longer stored text is shown whole rather than cut by the edit.
        field.edit->setMaxLength(std::max(field.limit, static_cast<int>(text.size())));
        field.edit->setText(text);
    }
}

void CPersonalInfoPage::Store(CWspSettings& settings) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const Field& field = m_fields[i];
        // setText clears QLineEdit's modified flag, so a loaded text counts as unchanged until the
        // user types in it.
        settings.*kSettings[i] = field.edit->isModified() ? FromQString(field.edit->text()) : field.stored;
    }
}

QWidget* CPersonalInfoPage::FindRefused(CString& message) const
{
    // Only what the user typed is checked: a stored text goes back as it was.
    for (const Field& field : m_fields) {
        if (!field.edit->isModified())
            continue;
        // The field's own limit is checked, not the edit's maximum, which Load may have widened:
        // changing a stored 60-character name is refused.
        if (field.edit->text().size() > field.limit) {
            message = StringFormat("Please enter no more than %d characters.", field.limit);
            return field.edit;
        }
        // Only the name field is tested for ':', recognised by its address in m_fields.
        if (&field == &m_fields[name] && field.edit->text().contains(QLatin1Char(':'))) {
            message = "A name cannot hold \":\".";
            return field.edit;
        }
    }
    return nullptr;
}
