#pragma once

#include "buddy/BuddyPickers.h"
#include "contactscore/BuddyList.h"
#include "controls/XPageSheet.h"
#include "platform/base/String.h"

#include <memory>
#include <vector>

class CBuddyGroupPage;
class CBuddyPersonPage;
class CChatServices;
class CMessageDraft;
class CSkinSettings;

// The tab sheet of the buddy window: "Member" (tab 0) and "Group" (tab 1).
// It owns the buddies in memory (a CBuddyList, which changes the files) and
// keeps the pages in step with every change: it asks the user, shows the
// messages and renumbers rows and members as buddies come and go.
class CBuddySheet : public CXPageSheet
{
    Q_OBJECT

public:
    explicit CBuddySheet(QWidget* parent = nullptr);
    ~CBuddySheet() override;

    // Who the sheet is (settings), where a buddy is sent to (draft) and who
    // starts a private chat (chat); any may be null.
    void SetServices(CSkinSettings* settings, CMessageDraft* draft, CChatServices* chat)
    {
        m_pSettings = settings;
        m_pDraft = draft;
        m_pChat = chat;
    }
    CString GetOwnIP() const;

    // Creates both pages, adds them and selects tab 0.
    BOOL CreatePages();
    CBuddyPersonPage* GetPersonPage() const { return m_pPersonPage; }
    CBuddyGroupPage* GetGroupPage() const { return m_pGroupPage; }

    // Reads the person file (created empty with its folder when missing).
    BOOL LoadPersons();
    int GetPersonCount() const { return m_list.GetCount(); }
    const BUDDYREC& GetPerson(int i) const { return m_list.GetPerson(i); }
    const std::vector<BUDDYREC>& GetPersonList() const { return m_list.GetPersons(); }
    CBuddyList& GetBuddyList() { return m_list; }

    // Appends a buddy with its row; a name and IP some row shows already are
    // refused with "Same member already exist!". The new index, or -1.
    int AddPerson(const BUDDYREC& record);
    // Deletes buddy i, asking first when groups hold it; FALSE when the user
    // declined or the files could not be changed. The group page loses the
    // buddy's members; the caller removes and renumbers the person rows.
    BOOL DeletePerson(int i);
    // Adds the picks to the group (its file is created when missing): new
    // buddies get their rows; returns each pick's buddy index.
    std::vector<int> AddToGroup(const CString& group, const std::vector<BUDDYPICK>& picks);

    void PrivateChatWith(const CString& name, const CString& ip);
    void SendTo(const CString& name, const CString& ip);

    CBuddyPickers& GetPickers() { return *m_pPickers; }
    void SetPickers(std::unique_ptr<CBuddyPickers> pickers) { m_pPickers = std::move(pickers); }

private:
    CSkinSettings* m_pSettings = nullptr;
    CMessageDraft* m_pDraft = nullptr;
    CChatServices* m_pChat = nullptr;
    CBuddyList m_list;
    CBuddyPersonPage* m_pPersonPage = nullptr;
    CBuddyGroupPage* m_pGroupPage = nullptr;
    std::unique_ptr<CBuddyPickers> m_pPickers;
};
