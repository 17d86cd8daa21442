#pragma once

#include "contacts/BuddyPickers.h"

// The buddy window's questions asked through the buddy pickers' dialogs, run
// modally over the window that asks.
class CBuddyDialogPickers : public CBuddyPickers
{
public:
    bool AskNewMember(QWidget* parent, CString& name, CString& ip) override;
    bool AskImport(QWidget* parent, std::vector<BUDDYPICK>& picks) override;
    bool AskNewGroup(QWidget* parent, CString& group, std::vector<BUDDYPICK>& picks) override;
    // Offers what the page's current group (the current item, or the group of
    // the current member) does not hold; false without a current item.
    bool AskAddMembers(CBuddyGroupPage* page, std::vector<BUDDYPICK>& picks) override;
};
