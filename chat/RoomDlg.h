#pragma once

#include "chatcore/SessionInfo.h"
#include "controls/ResizingDlg.h"
#include "platform/base/String.h"
#include "platform/play/PlayTypes.h"

#include <vector>

class CDPChat;
struct CRoomJoinResult;
class CNewButton;
class CChatServices;
class CSkinSettings;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

// "Multi Room": the chat rooms found on the network with the players of the
// one selected. Join asks for a nickname (refused when a player of the room
// has it already) and joins; Make asks for a new room's title, nickname and
// size and opens it. Either way the send window then opens the chat-room
// window. The engine hands the list over as WM_ROOM_SESSION_LIST and the
// players as WM_ROOM_PLAYER_NAME; the window never reads them from the
// engine's threads. Joining and making a room never wait on the network: the
// engine does it on its own thread and posts the end as WM_ROOM_JOIN_DONE;
// until then the window shows the wait cursor, Make and Join are off, and it
// goes on painting and handling its messages.
class CRoomDlg : public CResizingDlg
{
    Q_OBJECT

public:
    static constexpr int IDD = 266;
    static constexpr int IDC_ROOMLIST = 152;
    static constexpr int IDC_PLAYERS = 153;
    static constexpr int IDC_MAKE = 159;
    static constexpr int IDC_JOIN = 160;
    static constexpr int IDC_CANCEL = 161;
    // The room list asks every 2 seconds until rooms answer.
    static constexpr UINT kEnumIntervalMs = 2000;

    // Links itself to the engine and shows itself. The engine must outlive
    // the window's DestroyWindow, which unlinks it.
    CRoomDlg(CChatServices* owner, CSkinSettings* settings, CDPChat* engine);
    ~CRoomDlg() override;

    // The rooms found, in order; an empty list disables Join.
    void SetSessionList(const std::vector<CSessionInfo>* sessions);
    // One player of the selected room (listed once).
    void AddPlayerName(const CString& name);
    // The end of the join or make under way: the chat-room window opens, or
    // the boxes say why not.
    void OnJoinDone(const CRoomJoinResult& result);
    // Whether a join or make is under way.
    bool IsJoining() const { return m_bJoining; }

    // The user's commands.
    void OnJoin();
    void OnMake();
    void OnCloseButton() override;

    QTreeWidget* GetRoomList() const { return m_pRoomList; }
    QListWidget* GetPlayerList() const { return m_pPlayers; }
    BOOL IsRoomSelected() const { return m_bRoomSelected; }
    CString GetSelectedRoomName() const { return m_strRoomName; }

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void Reposition() override;
    void LayoutControls() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnDestroy() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The row at index becomes the selected room.
    bool SelectRoom(int index);
    void OnRoomChanged(QTreeWidgetItem* current);
    // The user's nickname unless a player of the selected room has it, ignoring case.
    bool IsNickNameTaken(const CString& nickName) const;
    void EndWaiting();
    // The engine has begun joining room as nickName: wait for its end.
    void StartJoining(const CString& room, const CString& nickName);
    static bool IsEnter(const QEvent* event);

    CChatServices* m_pOwner = nullptr;
    CDPChat* m_pEngine = nullptr;
    std::vector<CSessionInfo> m_sessions;
    CString m_strRoomName;
    CPlayGuid m_guidInstance;
    BOOL m_bRoomSelected = FALSE;
    int m_nSelectedRow = -1;
    bool m_bWaiting = false;
    bool m_bJoining = false;
    bool m_bJoinWasEnabled = true; // Join as it was before the join under way
    CString m_strJoiningRoom;      // the room and nickname of the join under way
    CString m_strJoiningNick;
    QTreeWidget* m_pRoomList = nullptr;
    QListWidget* m_pPlayers = nullptr;
    CNewButton* m_pMake = nullptr;
    CNewButton* m_pJoin = nullptr;
    CNewButton* m_pCancel = nullptr;
};
