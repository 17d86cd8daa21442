/*
 * Asks for the user's name, company, e-mail address and SMTP server on first run. OnCreate builds
 * the form, with edits capped at their limits, the SMTP edit in a group box and skinned or plain
 * OK and Cancel buttons, all in a layout that fixes the window's size. OnInitDialog loads every
 * text from the string table. Typing in the name enables or disables OK. OnOK checks the name
 * before it copies the four texts and ends with IDOK. keyPressEvent makes Enter press the focused
 * button or OK.
 */
#include "app/InitPersonalInfoDlg.h"

#include "controls/NewButton.h"
#include "core/ProgramDirectory.h"
#include "platform/base/Directories.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The dialogs' push buttons are frames of these strips, 59 by 15 pixels each.
constexpr int kButtonWidth = 59;
constexpr int kButtonHeight = 15;

QLineEdit* MakeEdit(QWidget* parent, int id, int limit)
{
    auto* edit = new QLineEdit(parent);
    // setMaxLength counts characters, so each edit can never hold more than its limit.
    edit->setMaxLength(limit);
    SetDlgCtrlID(edit, id);
    return edit;
}

QLabel* MakeLabel(QWidget* parent, int id)
{
    auto* label = new QLabel(parent);
    SetDlgCtrlID(label, id);
    return label;
}

} // namespace

CInitPersonalInfoDlg::CInitPersonalInfoDlg(QWidget* parent) : CSkinnedDialog(parent, false) {}

QPushButton* CInitPersonalInfoDlg::MakeButton(int id, int frame, UINT captionId)
{
    // The button pictures are looked up in the program's directory, or in the current directory
    // when that one is unknown.
    CString dir = GetProgramDirectory();
    if (dir.IsEmpty())
        dir = GetCurrentDirectory();
    dir += "/";
    const auto exists = [&](const char* name) { return QFileInfo::exists(ToQString(dir + name)); };

    QPushButton* button = nullptr;
    // A skinned button needs the up, down and third pictures; the hover picture is optional and is
    // passed as an empty name when it is missing.
    if (exists("Button1U.img") && exists("Button1D.img") && exists("Button1X.img")) {
        auto* skinned = new CNewButton(LoadString(captionId), this);
        skinned->SetSkin(dir, "Button1U.img", "Button1D.img", "Button1X.img",
                         exists("Button1H.img") ? "Button1H.img" : "", kButtonWidth, kButtonHeight, frame,
                         frame, frame, frame);
        skinned->setFixedSize(kButtonWidth, kButtonHeight);
        button = skinned;
    } else {
        // Without the skin's pictures the form still works with plain buttons.
        button = new QPushButton(ToQString(LoadString(captionId)), this);
    }
    // With auto-default off, no button takes Enter by itself; keyPressEvent decides where Enter
    // goes.
    button->setAutoDefault(false);
    SetDlgCtrlID(button, id);
    return button;
}

int CInitPersonalInfoDlg::OnCreate()
{
    auto* thanks = MakeLabel(this, IDC_THANKS);
    auto* fillIn = MakeLabel(this, IDC_FILL_IN);

    m_pName = MakeEdit(this, IDC_NAME, kNameLimit);
    m_pCompany = MakeEdit(this, IDC_COMPANY, kCompanyLimit);
    m_pEMail = MakeEdit(this, IDC_EMAIL, kEMailLimit);

    auto* form = new QGridLayout;
    form->addWidget(MakeLabel(this, IDC_NAME_LABEL), 0, 0);
    form->addWidget(m_pName, 0, 1);
    form->addWidget(MakeLabel(this, IDC_COMPANY_LABEL), 1, 0);
    form->addWidget(m_pCompany, 1, 1);
    form->addWidget(MakeLabel(this, IDC_EMAIL_LABEL), 2, 0);
    form->addWidget(m_pEMail, 2, 1);

    auto* server = new QGroupBox(this);
    SetDlgCtrlID(server, IDC_SERVER_GROUP);
    m_pSmtp = MakeEdit(server, IDC_SMTP, kSmtpLimit);
    auto* serverRow = new QHBoxLayout(server);
    serverRow->addWidget(MakeLabel(server, IDC_SMTP_LABEL));
    serverRow->addWidget(m_pSmtp, 1);

    // The second argument picks the button's frame in the picture strips; the third is the
    // caption's string-table id.
    m_pOK = MakeButton(IDC_OK, 0, 1020);
    QPushButton* cancel = MakeButton(IDC_CANCEL, 1, 1021);
    connect(m_pOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pOK);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(thanks);
    layout->addWidget(fillIn);
    layout->addSpacing(6);
    layout->addLayout(form);
    layout->addWidget(server);
    layout->addLayout(buttons);
    // SetFixedSize makes the window exactly the size the layout asks for, so the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_pName->setMinimumWidth(220);

    // Only the name field is watched, because it is the only field OK depends on.
    connect(m_pName, &QLineEdit::textChanged, this, [this] { OnChangeName(); });
    return 0;
}

BOOL CInitPersonalInfoDlg::OnInitDialog()
{
    SetWindowText(this, LoadString(IDS_CAPTION));
    SetDlgItemText(this, IDC_THANKS, LoadString(IDS_THANKS));
    SetDlgItemText(this, IDC_FILL_IN, LoadString(IDS_FILL_IN));
    SetDlgItemText(this, IDC_NAME_LABEL, LoadString(IDS_INIT_NAME));
    SetDlgItemText(this, IDC_COMPANY_LABEL, LoadString(IDS_COMPANY));
    SetDlgItemText(this, IDC_EMAIL_LABEL, LoadString(IDS_EMAIL));
    qobject_cast<QGroupBox*>(GetDlgItem(this, IDC_SERVER_GROUP))
        ->setTitle(ToQString(LoadString(IDS_SERVER_GROUP)));
    SetDlgItemText(this, IDC_SMTP_LABEL, LoadString(IDS_SMTP));
    m_pName->setFocus();
    return TRUE;
}

void CInitPersonalInfoDlg::OnChangeName()
{
    // OK is enabled exactly when the name holds text.
    m_pOK->setEnabled(!m_pName->text().isEmpty());
}

bool CInitPersonalInfoDlg::CheckName()
{
    const QString name = m_pName->text();
    // An empty name and a name holding ":" are refused with separate messages; the focus returns
    // to the name field.
    if (!name.isEmpty() && !name.contains(QLatin1Char(':')))
        return true;
    GetPrompt().MessageBox(this,
                           name.isEmpty() ? LoadString(IDS_INPUT_NAME) : CString("A name cannot hold \":\"."),
                           CString(), MB_OK | MB_ICONEXCLAMATION);
    m_pName->setFocus();
    return false;
}

void CInitPersonalInfoDlg::OnOK()
{
    // A refused name keeps the dialog open and keeps the earlier values.
    if (!CheckName())
        return;
    // The edits hold no more than their limits, so nothing is cut here.
    m_strName = FromQString(m_pName->text());
    m_strCompany = FromQString(m_pCompany->text());
    m_strEMail = FromQString(m_pEMail->text());
    m_strSmtpServer = FromQString(m_pSmtp->text());
    EndDialog(IDOK);
}

void CInitPersonalInfoDlg::keyPressEvent(QKeyEvent* event)
{
    // Every key except the two Enter keys goes to the base dialog unchanged.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        CSkinnedDialog::keyPressEvent(event);
        return;
    }
    // Accepted, so the base dialog does not also act on Enter.
    event->accept();
    // Enter presses the button that has the focus, as a dialog's default
    // button follows the focus; in the form it presses OK, never a disabled one.
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget()); focused && focused->isEnabled()) {
        focused->click();
        return;
    }
    // A disabled OK, meaning an empty name, makes Enter do nothing.
    if (m_pOK->isEnabled())
        OnOK();
}
