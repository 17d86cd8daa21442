/*
 * Answers the buddy pickers' questions with modal dialogs. Each method builds its dialog and runs
 * DoModal, and it fills the out parameters only on IDOK; otherwise it leaves them untouched and
 * returns false.
 */
#include "buddy/BuddyPickerDialogs.h"

#include "buddy/BuddyAddMemberDlg.h"
#include "buddy/BuddyGroupPage.h"
#include "buddy/BuddyPersonInfoDlg.h"
#include "buddy/BuddySelectPersonDlg.h"
#include "platform/ui/QtString.h"

#include <QTreeWidgetItem>

bool CBuddyPickerDialogs::AskNewMember(QWidget* parent, CString& name, CString& ip)
{
    CBuddyPersonInfoDlg dialog(parent);
    if (dialog.DoModal() != IDOK)
        return false;
    name = dialog.m_strName;
    ip = dialog.GetIP();
    return true;
}

bool CBuddyPickerDialogs::AskImport(QWidget* parent, std::vector<BUDDYPICK>& picks)
{
    CBuddyAddMemberDlg dialog(parent);
    dialog.SetImportMode();
    if (dialog.DoModal() != IDOK)
        return false;
    picks = dialog.GetPicks();
    return true;
}

bool CBuddyPickerDialogs::AskNewGroup(QWidget* parent, CString& group, std::vector<BUDDYPICK>& picks)
{
    CBuddySelectPersonDlg dialog(parent);
    if (dialog.DoModal() != IDOK)
        return false;
    group = dialog.m_strGroupName;
    picks = dialog.GetPicks();
    return true;
}

bool CBuddyPickerDialogs::AskAddMembers(CBuddyGroupPage* page, std::vector<BUDDYPICK>& picks)
{
    // A null page, or a current item that is not a group, returns false without any dialog being
    // shown.
    const QTreeWidgetItem* group = page ? page->GetCurrent() : nullptr;
    if (!CBuddyGroupPage::IsGroupItem(group))
        return false;
    CBuddyAddMemberDlg dialog(page);
    // The group's name is taken from column 0 of the page's current item.
    dialog.SetGroup(FromQString(group->text(0)));
    if (dialog.DoModal() != IDOK)
        return false;
    picks = dialog.GetPicks();
    return true;
}
