/*
 * Builds the fixed-size dialog that asks for a new buddy's name and IP address. OnCreate lays out
 * the labels, the name field, the IP field and the buttons. OnInitDialog sets the title and starts
 * with Ok disabled. OnOK checks the input and, on success, stores the cut name and the address
 * before ending with IDOK.
 */
#include "buddy/BuddyPersonInfoDlg.h"

#include "contacts/EditorLook.h"
#include "contactscore/BuddyRecord.h"
#include "contactsui/IPAddressCtrl.h"
#include "controls/NewButton.h"
#include "controls/WhitePalette.h"
#include "platform/base/TextField.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QLabel>
#include <QLineEdit>

CBuddyPersonInfoDlg::CBuddyPersonInfoDlg(QWidget* parent) : CSkinnedDialog(parent, false) {}

CBuddyPersonInfoDlg::~CBuddyPersonInfoDlg() = default;

int CBuddyPersonInfoDlg::OnCreate()
{
    setFixedSize(kWidth, kHeight);
    PaintWindowWhite(this);
    const auto label = [this](int id, UINT text, int top) {
        auto* control = new QLabel(ToQString(LoadString(text)), this);
        SetDlgCtrlID(control, id);
        control->setGeometry(10, top, 75, 20);
    };
    label(IDC_NAME_LABEL, IDS_NAME, 12);
    label(IDC_IP_LABEL, IDS_IP_ADDRESS, 42);
    m_pName = new QLineEdit(this);
    SetDlgCtrlID(m_pName, IDC_NAME);
    m_pName->setGeometry(90, 12, 150, 20);
    // The length limit counts characters, not bytes. Thirty two-byte UTF-8 characters make 60
    // bytes, so the byte cut in OnOK can still shorten the name.
    m_pName->setMaxLength(kMaxName);
    m_pIP = new CIPAddressCtrl(this);
    SetDlgCtrlID(m_pIP, IDC_IPADDRESS);
    m_pIP->setGeometry(90, 42, 150, 20);

    // Cancel sits at the right edge, Ok 69 pixels to its left.
    const int cancelLeft = kWidth - 79;
    const int top = kHeight - 25;
    m_pOk = MakeSkinnedButton(this, IDOK, "Ok", 0, cancelLeft - 69, top);
    m_pCancel = MakeSkinnedButton(this, IDCANCEL, "Cancel", 1, cancelLeft, top);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // The button's enabled state follows every edit, so it turns back off whenever the field is
    // cleared.
    connect(m_pName, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_pOk->setEnabled(!text.isEmpty()); });
    return 0;
}

BOOL CBuddyPersonInfoDlg::OnInitDialog()
{
    SetWindowText(this, LoadString(IDS_MEMBER_INFORMATION));
    // textChanged has not fired for the empty field yet, so Ok has to be disabled by hand.
    m_pOk->setEnabled(false);
    m_pName->setFocus();
    return TRUE;
}

void CBuddyPersonInfoDlg::OnOK()
{
    // Enter reaches here too, also while Ok is disabled.
    if (m_pName->text().isEmpty())
        return;
    const CString ip = m_pIP->GetAddress();
    if (ip == "0.0.0.0") {
        GetPrompt().MessageBox(this, LoadString(IDS_INPUT_IP), "", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The name is cut to one byte less than the record's name field, so a record built from it
    // fits.
    m_strName = CutUtf8(FromQString(m_pName->text()), sizeof(BUDDYREC::name) - 1);
    m_strIP = ip;
    EndDialog(IDOK);
}
