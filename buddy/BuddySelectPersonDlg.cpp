/*
 * Builds the new-group dialog. OnCreate lays out the name field, the pick list and the shared
 * buttons. OnInitDialog fills the list and disables Ok until a name is typed. OnOK checks the name
 * before keeping it together with the picks; when the name is refused, a message appears and the
 * dialog stays open.
 */
#include "buddy/BuddySelectPersonDlg.h"

#include "buddy/BuddyPickList.h"
#include "contactscore/BuddyFiles.h"
#include "contactscore/BuddyPickRows.h"
#include "controls/NewButton.h"
#include "controls/WhitePalette.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QLabel>
#include <QLineEdit>

CBuddySelectPersonDlg::CBuddySelectPersonDlg(QWidget* parent) : CBuddyPickDlg(parent) {}

CBuddySelectPersonDlg::~CBuddySelectPersonDlg() = default;

int CBuddySelectPersonDlg::OnCreate()
{
    setFixedSize(kWidth, kHeight);
    PaintWindowWhite(this);
    auto* nameLabel = new QLabel(ToQString(LoadString(IDS_BUDDY_GROUP_NAME)), this);
    SetDlgCtrlID(nameLabel, IDC_NAME_LABEL);
    nameLabel->setGeometry(10, 12, 85, 20);
    m_pName = new QLineEdit(this);
    SetDlgCtrlID(m_pName, IDC_GROUP_NAME);
    m_pName->setGeometry(100, 12, 210, 20);
    // Names longer than kMaxName (30) characters cannot be typed.
    m_pName->setMaxLength(kMaxName);
    auto* membersLabel = new QLabel(ToQString(LoadString(IDS_GROUP_MEMBERS)), this);
    SetDlgCtrlID(membersLabel, IDC_MEMBERS_LABEL);
    membersLabel->setGeometry(10, 42, 200, 20);
    m_pList = new CBuddyPickList(this, IDC_LIST);
    // The list fills the width less 10-pixel margins and leaves 62 pixels above it and 40 below
    // for the buttons; at 320 x 300 it is 300 x 198.
    m_pList->setGeometry(10, 62, kWidth - 20, kHeight - 102);

    CreateOkCancel(kWidth, kHeight);
    connect(m_pName, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_pOk->setEnabled(!text.isEmpty()); });
    return 0;
}

BOOL CBuddySelectPersonDlg::OnInitDialog()
{
    SetWindowText(this, LoadString(IDS_CREATE_GROUP));
    m_pList->SetRows(CBuddyPickRows::ForNewGroup());
    m_pOk->setEnabled(false);
    m_pName->setFocus();
    return TRUE;
}

void CBuddySelectPersonDlg::OnOK()
{
    const CString name = FromQString(m_pName->text());
    // Enter reaches here too, also while Ok is disabled.
    if (name.IsEmpty())
        return;
    // The name becomes a file name in the buddy folder and must stay there.
    if (!CBuddyFiles::IsValidGroupName(name)) {
        GetPrompt().MessageBox(this, "The group name \"" + name + "\" cannot be used as a file name.", "",
                               MB_OK | MB_ICONEXCLAMATION);
        // After either refusal the dialog stays open, so the user can edit the name.
        return;
    }
    if (CBuddyFiles::GroupExists(name)) {
        GetPrompt().MessageBox(this, LoadString(IDS_SAME_GROUP), "", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_strGroupName = name;
    EndWithPicks();
}
