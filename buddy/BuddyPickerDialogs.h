#pragma once

#include "buddy/BuddyPickers.h"

// The buddy window's questions asked through the buddy pickers, as modal dialogs.
class CBuddyPickerDialogs : public CBuddyPickers
{
public:
    bool AskNewMember(QWidget* parent, CString& name, CString& ip) override;
    bool AskImport(QWidget* parent, std::vector<BUDDYPICK>& picks) override;
    bool AskNewGroup(QWidget* parent, CString& group, std::vector<BUDDYPICK>& picks) override;
    bool AskAddMembers(CBuddyGroupPage* page, std::vector<BUDDYPICK>& picks) override;
};
