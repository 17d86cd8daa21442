/*
 * Shows the "Notice" dialog. OnCreate makes a fixed white 300 by 130 window with a red, wrapped
 * message, the check box and a skinned Ok button. OnInitDialog, which needs those controls, then
 * fills in the title, the message given to SetMessage and the box's state from m_bCheck. OnOK
 * copies the box back into m_bCheck before closing with IDOK.
 */
#include "app/OnceDisplayDlg.h"

#include "controls/NewButton.h"
#include "core/ProgramDirectory.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QCheckBox>
#include <QLabel>

COnceDisplayDlg::COnceDisplayDlg(QWidget* parent) : CSkinnedDialog(parent, false) {}

COnceDisplayDlg::~COnceDisplayDlg() = default;

int COnceDisplayDlg::OnCreate()
{
    setFixedSize(kWidth, kHeight);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    m_pMessage = new QLabel(this);
    SetDlgCtrlID(m_pMessage, IDC_MESSAGE);
    m_pMessage->setGeometry(12, 10, kWidth - 24, 56);
    m_pMessage->setWordWrap(true);
    m_pMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette red = m_pMessage->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_pMessage->setPalette(red);

    m_pCheck = new QCheckBox(this);
    SetDlgCtrlID(m_pCheck, IDC_CHECK);
    m_pCheck->setGeometry(12, 70, kWidth - 24, 20);

    m_pOk = new CNewButton("Ok", this);
    SetDlgCtrlID(m_pOk, IDOK);
    // Centred: 300 / 2 - 29 = 121, so the 59-wide button spans x 121 to 180, 25 pixels above the
    // bottom edge.
    m_pOk->setGeometry(kWidth / 2 - 29, kHeight - 25, 59, 15);
    m_pOk->setAutoDefault(false);
    m_pOk->setDefault(true);
    m_pOk->SetSkin(GetProgramDirectory() + "/", "Button1U.img", "Button1D.img", "Button1X.img",
                   "Button1H.img", 59, 15, 0, 0, 0, 0);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    return 0;
}

BOOL COnceDisplayDlg::OnInitDialog()
{
    SetWindowText(this, LoadString(IDS_NOTICE));
    m_pMessage->setText(ToQString(m_strMessage));
    m_pCheck->setText(ToQString(LoadString(IDS_DONT_SHOW_AGAIN)));
    m_pCheck->setChecked(m_bCheck != FALSE);
    return TRUE;
}

void COnceDisplayDlg::OnOK()
{
    // Only this handler copies the box into m_bCheck; otherwise GetCheck returns the value it held
    // before the dialog ran.
    m_bCheck = m_pCheck->isChecked() ? TRUE : FALSE;
    EndDialog(IDOK);
}
