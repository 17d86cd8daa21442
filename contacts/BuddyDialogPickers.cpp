/*
 * Answers the buddy window's questions by running a modal dialog for each one. The dialog's fields
 * are copied out only when it ends with IDOK; on any other end the outputs stay untouched and
 * false is returned.
 */
#include "contacts/BuddyDialogPickers.h"

#include "contacts/BuddyAddMemberDlg.h"
#include "contacts/BuddyGroupPage.h"
#include "contacts/BuddyPersonInfoDlg.h"
#include "contacts/BuddySelectPersonDlg.h"
#include "platform/ui/QtString.h"

#include <QTreeWidgetItem>

bool CBuddyDialogPickers::AskNewMember(QWidget* parent, CString& name, CString& ip)
{
    CBuddyPersonInfoDlg dialog(parent);
    if (dialog.DoModal() != IDOK)
        return false;
    name = dialog.m_strName;
    ip = dialog.GetIP();
    return true;
}

bool CBuddyDialogPickers::AskImport(QWidget* parent, std::vector<BUDDYPICK>& picks)
{
    CBuddyAddMemberDlg dialog(parent);
    dialog.SetImportMode();
    if (dialog.DoModal() != IDOK)
        return false;
    picks = dialog.GetPicks();
    return true;
}

bool CBuddyDialogPickers::AskNewGroup(QWidget* parent, CString& group, std::vector<BUDDYPICK>& picks)
{
    CBuddySelectPersonDlg dialog(parent);
    if (dialog.DoModal() != IDOK)
        return false;
    group = dialog.m_strGroupName;
    picks = dialog.GetPicks();
    return true;
}

bool CBuddyDialogPickers::AskAddMembers(CBuddyGroupPage* page, std::vector<BUDDYPICK>& picks)
{
    const QTreeWidgetItem* item = page ? page->GetCurrent() : nullptr;
    if (!item)
        return false;
    // A member's row is a child of its group's row, so the top-level row gives the group, whose
    // name is in column 0.
    if (item->parent())
        item = item->parent();
    CBuddyAddMemberDlg dialog(page);
    dialog.SetGroup(FromQString(item->text(0)));
    if (dialog.DoModal() != IDOK)
        return false;
    picks = dialog.GetPicks();
    return true;
}
