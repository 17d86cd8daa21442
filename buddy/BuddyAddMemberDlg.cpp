/*
 * Builds the dialog's label, check-box list and Ok/Cancel row on creation, fills the list when the
 * dialog is initialised, and ends with the checked rows on Ok. The rows come from CBuddyPickRows:
 * the import rows when SetImportMode was called, otherwise the rows for the group given by
 * SetGroup.
 */
#include "buddy/BuddyAddMemberDlg.h"

#include "buddy/BuddyPickList.h"
#include "contactscore/BuddyPickRows.h"
#include "controls/WhitePalette.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QLabel>

CBuddyAddMemberDlg::CBuddyAddMemberDlg(QWidget* parent) : CBuddyPickDlg(parent) {}

CBuddyAddMemberDlg::~CBuddyAddMemberDlg() = default;

int CBuddyAddMemberDlg::OnCreate()
{
    setFixedSize(kWidth, kHeight);
    PaintWindowWhite(this);
    auto* label = new QLabel(ToQString(LoadString(IDS_SELECT_MEMBERS)), this);
    SetDlgCtrlID(label, IDC_LABEL);
    label->setGeometry(10, 10, 200, 20);
    m_pList = new CBuddyPickList(this, IDC_LIST);
    // The list keeps 10 px margins at the sides and sits 32 px from the top; at 290 px high it is
    // 218 px tall, which leaves 40 px below it for the Ok/Cancel row.
    m_pList->setGeometry(10, 32, kWidth - 20, kHeight - 72);

    CreateOkCancel(kWidth, kHeight);
    return 0;
}

BOOL CBuddyAddMemberDlg::OnInitDialog()
{
    SetWindowText(this, LoadString(IDS_ADD_GROUP_MEMBERS));
    m_pList->SetRows(m_bImportMode ? CBuddyPickRows::ForImport() : CBuddyPickRows::ForGroup(m_strGroup));
    m_pList->setFocus();
    return TRUE;
}

void CBuddyAddMemberDlg::OnOK()
{
    EndWithPicks();
}
