/*
 * Asks for a nickname in a fixed 250 by 95 dialog. OnCreate builds the label, a field limited to
 * kMaxNameChars, and the Ok and Cancel buttons. OnInitDialog puts m_strName into the field, and
 * OnOK writes the field back to m_strName only when it is not empty.
 */
#include "chat/NickNameDlg.h"

#include "controls/NewButton.h"
#include "controls/WhitePalette.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QLabel>
#include <QLineEdit>

CNickNameDlg::CNickNameDlg(QWidget* parent) : CSkinnedDialog(parent, false) {}

CNickNameDlg::~CNickNameDlg() = default;

int CNickNameDlg::OnCreate()
{
    setFixedSize(250, 95);
    PaintWindowWhite(this);
    auto* label = new QLabel(ToQString(LoadString(IDS_NAME)), this);
    SetDlgCtrlID(label, IDC_NAME_LABEL);
    label->setGeometry(10, 10, 60, 20);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pName = new QLineEdit(this);
    SetDlgCtrlID(m_pName, IDC_NAME);
    m_pName->setGeometry(80, 10, 140, 20);
    m_pName->setMaxLength(kMaxNameChars);
    m_pOk = CNewButton::CreateDialogButton(this, IDOK, "Ok", 0, 55, 40);
    m_pCancel = CNewButton::CreateDialogButton(this, IDCANCEL, "Cancel", 1, 125, 40);
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    return 0;
}

BOOL CNickNameDlg::OnInitDialog()
{
    SetWindowText(this, LoadString(IDS_PERSONAL_INFORMATION));
    m_pName->setText(ToQString(m_strName));
    m_pName->setFocus();
    return TRUE;
}

void CNickNameDlg::OnOK()
{
    const CString name = FromQString(m_pName->text());
    // An empty name shows a message and keeps the dialog open with focus back in the field;
    // m_strName keeps its earlier value.
    if (name.IsEmpty()) {
        GetPrompt().MessageBox(this, LoadString(IDS_INPUT_NAME), CString(), MB_OK);
        m_pName->setFocus();
        return;
    }
    m_strName = name;
    EndDialog(IDOK);
}
