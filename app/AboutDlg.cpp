/*
 * Builds the fixed-size About box from plain Qt widgets. OnCreate makes and places the icon, the
 * bold name label, the description label, the hyperlink and OK. OnInitDialog then fills their
 * texts from the string table and sets the link's address. OnInitDialog uses the widgets OnCreate
 * made, so it has to run after it.
 */
#include "app/AboutDlg.h"

#include "app/ProgramIcon.h"
#include "controls/HyperLink.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScreenPlace.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : CSkinnedDialog(parent, false) {}

CAboutDlg::~CAboutDlg() = default;

int CAboutDlg::OnCreate()
{
    setFixedSize(kWidth, kHeight);
    // Only a dialog with a parent is moved, 55 pixels right and 40 down from the frame corner of
    // the parent's top-level window.
    if (parentWidget())
        MoveOnScreen(this, parentWidget()->window()->frameGeometry().topLeft() + QPoint(55, 40));

    m_pIcon = new QLabel(this);
    m_pIcon->setGeometry(14, 14, 32, 32);
    m_pIcon->setPixmap(LoadProgramIcon().pixmap(32, 32));

    m_pName = new QLabel(this);
    SetDlgCtrlID(m_pName, IDC_NAME);
    m_pName->setGeometry(60, 12, kWidth - 72, 18);
    // A copy of the label's own font, so only the weight changes.
    QFont bold = m_pName->font();
    bold.setBold(true);
    m_pName->setFont(bold);

    m_pDescription = new QLabel(this);
    SetDlgCtrlID(m_pDescription, IDC_DESCRIPTION);
    m_pDescription->setGeometry(60, 32, kWidth - 72, 18);

    m_pLink = new CHyperLink(this);
    SetDlgCtrlID(m_pLink, IDC_HOMEPAGE);
    m_pLink->setGeometry(60, 56, kWidth - 72, 18);

    m_pOk = new QPushButton(this);
    SetDlgCtrlID(m_pOk, IDOK);
    m_pOk->setGeometry(kWidth - 90, kHeight - 34, 76, 24);
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    return 0;
}

BOOL CAboutDlg::OnInitDialog()
{
    const CString name = LoadString(IDS_ABOUT_NAME);
    SetWindowText(this, name);
    SetWindowText(m_pName, name);
    SetWindowText(m_pDescription, LoadString(IDS_DESCRIPTION));
    m_pLink->SetWindowText(LoadString(IDS_HOMEPAGE));
    m_pLink->SetURL(kHomePage);
    m_pLink->ModifyLinkStyle(0, CHyperLink::StyleUseHover);
    SetWindowText(m_pOk, LoadString(IDS_OK));
    m_pOk->setFocus();
    return TRUE;
}
