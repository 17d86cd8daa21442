/*
 * Builds a small white dialog with a label, a masked edit and Ok and Cancel buttons, offset from
 * its parent's window. OnOK refuses, in order, an entry longer than kMaxLength, an empty one, one
 * holding ':' while choosing, and in mode 2 one that differs from the expected password; each
 * refusal shows a message and keeps the dialog open. Otherwise the entry is kept and the run ends
 * with IDOK. The setters have to be called before the dialog is created, because OnCreate and
 * OnInitDialog read the mode.
 */
#include "app/PasswordDlg.h"

#include "controls/NewButton.h"
#include "controls/WhitePalette.h"
#include "core/ProgramDirectory.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QLabel>
#include <QLineEdit>

CPasswordDlg::CPasswordDlg(QWidget* parent) : CSkinnedDialog(parent, false) {}

CPasswordDlg::~CPasswordDlg() = default;

int CPasswordDlg::OnCreate()
{
    // The re-type dialog stands visibly offset from the first one.
    const int offset = m_nMode == 1 ? 50 : 60;
    // The offset is taken from the parent's top-level window frame, or from the screen origin when
    // there is no parent.
    const QPoint origin = parentWidget() ? parentWidget()->window()->frameGeometry().topLeft() : QPoint(0, 0);
    move(origin + QPoint(offset, offset));
    setFixedSize(kWidth, kHeight);

    PaintWindowWhite(this);

    m_pLabel = new QLabel(ToQString(LoadString(IDS_PASSWORD_LABEL)), this);
    SetDlgCtrlID(m_pLabel, IDC_LABEL);
    m_pLabel->setGeometry(10, 10, 80, 20);
    m_pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_pEdit = new QLineEdit(this);
    SetDlgCtrlID(m_pEdit, IDC_PASSWORD);
    m_pEdit->setGeometry(100, 10, 80, 20);
    m_pEdit->setEchoMode(QLineEdit::Password);

    m_pOk = CNewButton::CreateDialogButton(this, IDOK, "Ok", 0, 25, 40);
    m_pCancel = CNewButton::CreateDialogButton(this, IDCANCEL, "Cancel", 1, 95, 40);
    // With Ok as the default button, Enter also goes through OnOK's checks.
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    return 0;
}

BOOL CPasswordDlg::OnInitDialog()
{
    // Mode 1 gets the enter title; any other mode gets the re-type title.
    SetWindowText(this, LoadString(m_nMode == 1 ? IDS_ENTER_TITLE : IDS_RETYPE_TITLE));
    // Both controls take the dialog's font after creation.
    m_pEdit->setFont(font());
    m_pLabel->setFont(font());
    m_pEdit->setFocus();
    return TRUE;
}

void CPasswordDlg::OnOK()
{
    const QString entry = m_pEdit->text();
    // The edit sets no maximum length, so longer text can be typed and is refused here, before
    // conversion.
    if (entry.size() > kMaxLength) {
        GetPrompt().MessageBox(this, StringFormat("Enter no more than %d characters.", kMaxLength), "",
                               MB_OK | MB_ICONEXCLAMATION);
        m_pEdit->setFocus();
        return;
    }
    // The entry is kept before the checks, so GetEnteredPassword holds an accepted value only
    // after IDOK.
    m_strPassword = FromQString(entry);
    if (m_strPassword.IsEmpty()) {
        GetPrompt().MessageBox(this, LoadString(IDS_ENTER_PASSWORD), "", MB_OK);
        return;
    }
    // Only a password being chosen is checked for ':'; a password typed to open a message is taken
    // as entered.
    if (m_bChoosing && m_strPassword.Find(':') >= 0) {
        GetPrompt().MessageBox(this, "A password cannot hold \":\".", "", MB_OK | MB_ICONEXCLAMATION);
        m_pEdit->setFocus();
        return;
    }
    // In mode 2 the entry must match the expected password exactly; a mismatch leaves the dialog
    // open for another try.
    if (m_nMode == 2 && m_strPassword != m_strExpected) {
        GetPrompt().MessageBox(this, LoadString(IDS_WRONG_PASSWORD), "", MB_OK);
        return;
    }
    EndDialog(IDOK);
}
