#pragma once

#include "contactscore/BuddyRecord.h"
#include "controls/ResizingDlg.h"
#include "messenger/MessengerEvents.h"
#include "platform/base/String.h"
#include "platform/ui/Rect.h"

#include <memory>
#include <optional>
#include <vector>

class CBuddySheet;
class CNewButton;
class CChatServices;
class CMessageDraft;
class CMessenger;
class CSkinSettings;
class CWindowPlacement;

// "Buddy List": the small resizable window beside the send window that lists
// the buddies on two tabs, persons and groups, with the presence of each.
// Every kPollPeriodMs it has the messenger ask each buddy (over the buddy
// channels, UDP 7891 to the peer's 7892) and starts all pictures afresh; each
// presence the messenger reports sets the picture of the rows of its address
// on the tab shown. The messenger answers the queries of other copies. It docks to the send window's left,
// right or top edge when dropped within kDockDistance pixels of it.
class CBuddyListDlg : public CResizingDlg, private CMessengerEvents
{
    Q_OBJECT

public:
    static constexpr UINT IDD = 420;
    static constexpr int IDC_ADD = 177;
    static constexpr UINT kPollTimer = 100;
    static constexpr int kDockDistance = 10;
    // The Add menus: persons (tab 0) and groups (tab 1).
    static constexpr UINT IDR_PERSON_MENU = 426;
    static constexpr UINT IDR_GROUP_MENU = 436;
    static constexpr UINT ID_NEW_MEMBER = 32817;
    static constexpr UINT ID_IMPORT_ADDRESS_BOOK = 32828;
    static constexpr UINT ID_NEW_GROUP = 32820;

    // owner: the send window it docks to; settings, draft and chat serve the
    // sheet; the messenger polls the buddies and reports their presence. Any
    // pointer may be null.
    CBuddyListDlg(CWindowPlacement* owner, CSkinSettings* settings, CMessageDraft* draft, CChatServices* chat,
                  CMessenger& messenger);
    ~CBuddyListDlg() override;

    // Builds the window modeless at the frame rectangle set before.
    BOOL Create();

    CBuddySheet* GetSheet() const { return m_pSheet; }
    CNewButton* GetAddButton() const { return m_pAddButton; }

    // Where a window at rect docks against the owner at owner: flush with its
    // left, right or top edge when within kDockDistance of it and beside it;
    // nothing when it stays where it is (there is no docking below).
    static std::optional<CRect> DockedRect(const CRect& owner, const CRect& rect);
    // Docks to the send window when close to one of its edges and records the
    // place (the send window calls it when it is dragged).
    void Reposition() override;

    // One poll: every picture back to absent, a query to every buddy.
    void Poll();

    // The Add button's menu for the tab shown, and its commands.
    std::unique_ptr<QMenu> MakeAddMenu() const;
    void OnAdd();
    void OnCommand(UINT command);
    void AddNewMember();
    void ImportAddressBook();
    void AddNewGroup();
    // What those commands do with the pickers' answers: a new buddy (the
    // address book learns it too), and a new group of these picks; FALSE
    // when the group's name cannot be a group file or another group has it.
    void AddMember(const CString& name, const CString& ip);
    BOOL AddGroup(const CString& group, const std::vector<BUDDYPICK>& picks);

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnTimer(UINT id) override;
    void LayoutControls() override;
    void OnCloseButton() override;
    void OnOK() override {}
    void OnCancel() override {}
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A buddy's presence, as the messenger reports it.
    void OnBuddyPresence(const CString& address, int image) override;
    static bool IsSwallowedKey(int key);

    CWindowPlacement* m_pOwner;
    CSkinSettings* m_pSettings;
    CMessageDraft* m_pDraft;
    CChatServices* m_pChat;
    CMessenger& m_messenger;
    CBuddySheet* m_pSheet = nullptr;
    CNewButton* m_pAddButton = nullptr;
    CPoint m_ptAdd;
};
