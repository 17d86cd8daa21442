#pragma once

#include "contactscore/BuddyRecord.h"
#include "platform/base/String.h"

#include <vector>

class CBuddyGroupPage;
class QWidget;

// The questions the buddy window and its group page ask through the buddy
// pickers: each runs its picker and gives what the user chose, or false when
// the user cancelled. The buddy window asks through one of these, so tests
// answer without modal dialogs.
class CBuddyPickers
{
public:
    virtual ~CBuddyPickers() = default;

    // A new buddy's name and IP address.
    virtual bool AskNewMember(QWidget* parent, CString& name, CString& ip) = 0;
    // Address-book persons that are not yet buddies.
    virtual bool AskImport(QWidget* parent, std::vector<BUDDYPICK>& picks) = 0;
    // A new group's name (one no group has) and its members.
    virtual bool AskNewGroup(QWidget* parent, CString& group, std::vector<BUDDYPICK>& picks) = 0;
    // Members to add to the current group of the page.
    virtual bool AskAddMembers(CBuddyGroupPage* page, std::vector<BUDDYPICK>& picks) = 0;
};
