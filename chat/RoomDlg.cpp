/*
 * The room list window. The constructor registers handlers for the room list, player names and
 * join results the engine posts, links itself to the engine and shows itself, and OnInitDialog
 * starts the engine's room search under a wait cursor. Selecting a row records that room and asks
 * the engine for its players. Join and Make run a modal form, start the engine's background join
 * and keep the buttons off until WM_ROOM_JOIN_DONE arrives. m_bWaiting keeps the wait cursor set
 * at most once at a time, so EndWaiting can be called from every way out.
 */
#include "chat/RoomDlg.h"

#include "chat/NickNameDlg.h"
#include "chat/RoomInfoDlg.h"
#include "chatcore/ChatMessages.h"
#include "chatcore/DPChat.h"
#include "controls/NewButton.h"
#include "controls/WhitePalette.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"
#include "services/ChatServices.h"
#include "services/SkinSettings.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QTreeWidget>

namespace {

constexpr int kMakeCell = 5;
constexpr int kJoinCell = 6;
constexpr int kCancelCell = 1;
constexpr COLORREF kPanelColour = 0x99C9FF;
// A player's row is the name after four blanks.
const char* const kPlayerIndent = "    ";

} // namespace

CRoomDlg::CRoomDlg(CChatServices* owner, CSkinSettings* settings, CDPChat* engine)
    : m_pOwner(owner), m_pEngine(engine)
{
    SetFrameImage(2);
    SetMinSize(300, 300);
    SetFrameRect(CRect(100, 100, 400, 400), FALSE);
    SetFrameColors(0x9CF7FF, 0x39EDF7);
    SetSkinned(settings ? settings->Get3DBorder() : FALSE);
    SetDeleteOnDestroy(true);
    OnMessage(WM_ROOM_SESSION_LIST, [this](const CUserMessage& message) {
        SetSessionList(message.Payload<std::vector<CSessionInfo>>());
        return 0;
    });
    OnMessage(WM_ROOM_PLAYER_NAME, [this](const CUserMessage& message) {
        // Names of a room selected before this one are dropped.
        const CString* name = message.Payload<CString>();
        // The lists may not exist yet when this arrives. wParam is the room's index in the list
        // handed over, so names for row 2 arriving after the user moved to row 3 fail the check.
        if (name && m_pRoomList && static_cast<int>(message.wParam) == m_nSelectedRow)
            AddPlayerName(*name);
        return 0;
    });
    OnMessage(WM_ROOM_JOIN_DONE, [this](const CUserMessage& message) {
        if (const CRoomJoinResult* result = message.Payload<CRoomJoinResult>())
            OnJoinDone(*result);
        return 0;
    });
    // From here the engine may post to this window from its threads; OnDestroy and OnCloseButton
    // cut the link again.
    if (m_pEngine)
        m_pEngine->SetRoomDlg(this);
    CreateModeless();
}

CRoomDlg::~CRoomDlg()
{
    EndWaiting();
}

void CRoomDlg::OnDestroy()
{
    EndWaiting();
    // Nothing the engine posts may reach a window that is gone.
    if (m_pEngine)
        m_pEngine->SetRoomDlg(nullptr);
}

int CRoomDlg::OnCreate()
{
    if (CResizingDlg::OnCreate() != 0)
        return -1;
    m_pRoomList = new QTreeWidget(this);
    SetDlgCtrlID(m_pRoomList, IDC_ROOMLIST);
    m_pRoomList->setColumnCount(3);
    m_pRoomList->setHeaderLabels({ToQString(LoadString(IDS_ROOM)), ToQString(LoadString(IDS_NUM)),
                                  ToQString(LoadString(IDS_ROOM_TITLE))});
    m_pRoomList->setColumnWidth(0, 50);
    m_pRoomList->setColumnWidth(1, 50);
    m_pRoomList->setColumnWidth(2, 165);
    m_pRoomList->setRootIsDecorated(false);
    m_pRoomList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pRoomList->setSelectionBehavior(QAbstractItemView::SelectRows);
    PaintListWhite(m_pRoomList);
    // The filter lets eventFilter swallow Enter before the tree widget turns it into
    // itemActivated, which would join.
    m_pRoomList->installEventFilter(this);
    connect(m_pRoomList, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { OnRoomChanged(current); });
    connect(m_pRoomList, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        // SelectRoom refuses rows outside m_sessions, so only a listed room starts a join.
        if (SelectRoom(m_pRoomList->indexOfTopLevelItem(item)))
            OnJoin();
    });

    m_pPlayers = new QListWidget(this);
    SetDlgCtrlID(m_pPlayers, IDC_PLAYERS);
    m_pPlayers->setSortingEnabled(true);
    PaintListWhite(m_pPlayers);

    m_pMake = CNewButton::CreateDialogButton(this, IDC_MAKE, "Make", kMakeCell, 0, 0);
    m_pJoin = CNewButton::CreateDialogButton(this, IDC_JOIN, "Join", kJoinCell, 0, 0);
    m_pCancel = CNewButton::CreateDialogButton(this, IDC_CANCEL, "Cancel", kCancelCell, 0, 0);
    connect(m_pMake, &QPushButton::clicked, this, [this] { OnMake(); });
    connect(m_pJoin, &QPushButton::clicked, this, [this] { OnJoin(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCloseButton(); });
    return 0;
}

BOOL CRoomDlg::OnInitDialog()
{
    CResizingDlg::OnInitDialog();
    SetWindowText(this, "Multi Room");
    SetTopMost(true);
    // The search runs on the engine's timer thread; its answer comes back as WM_ROOM_SESSION_LIST,
    // whose handler ends the wait cursor set below.
    if (m_pEngine)
        m_pEngine->StartSessionEnum(kEnumIntervalMs);
    // Until the list comes the user waits.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_bWaiting = true;
    return TRUE;
}

void CRoomDlg::LayoutControls()
{
    const int w = GetWidth();
    const int h = GetHeight();
    if (m_pRoomList)
        m_pRoomList->setGeometry(10, 10, w - 20, h - 100);
    // The rest sits below the list. For example, a 300 by 300 window gives a list 200 high,
    // players at y 210, and buttons at y 275 with x 50, so Make, Join and Cancel sit at 55, 120
    // and 190.
    const int c = m_pRoomList ? m_pRoomList->height() : h - 100;
    if (m_pPlayers)
        m_pPlayers->setGeometry(10, c + 10, w - 20, 60);
    const int x = (w - 200) / 2;
    if (m_pMake)
        m_pMake->move(x + 5, c + 75);
    if (m_pJoin)
        m_pJoin->move(x + 70, c + 75);
    if (m_pCancel)
        m_pCancel->move(x + 140, c + 75);
    SetPanel(10, h - 40, w - 10, h - 10, kPanelColour, FALSE);
}

void CRoomDlg::Reposition()
{
    SetFrameRect(GetWindowRect(), FALSE);
}

void CRoomDlg::EndWaiting()
{
    if (m_bWaiting) {
        QApplication::restoreOverrideCursor();
        m_bWaiting = false;
    }
}

void CRoomDlg::SetSessionList(const std::vector<CSessionInfo>* sessions)
{
    EndWaiting();
    if (!m_pRoomList)
        return;
    // With no rooms the list and m_sessions stay as they were and only Join goes off.
    if (!sessions || sessions->empty()) {
        m_pJoin->setEnabled(false);
        return;
    }
    m_sessions = *sessions;
    for (const CSessionInfo& session : m_sessions) {
        auto* row = new QTreeWidgetItem(m_pRoomList);
        // Column 0 numbers rows from the running row count, so the first room added to an empty
        // list shows 1.
        row->setText(0, QString::number(m_pRoomList->topLevelItemCount()));
        row->setText(1, QStringLiteral("%1/%2").arg(session.m_dwCurrentPlayers).arg(session.m_dwMaxPlayers));
        row->setText(2, ToQString(session.m_strName));
    }
    m_pJoin->setEnabled(true);
    // Making the first row current fires currentItemChanged, which selects that room and asks the
    // engine for its players.
    m_pRoomList->setCurrentItem(m_pRoomList->topLevelItem(0));
    m_pRoomList->setFocus();
}

void CRoomDlg::AddPlayerName(const CString& name)
{
    // A room selected again lists its players again: each shows once.
    const QString row = ToQString(kPlayerIndent + name);
    // The match is exact and case-sensitive on the indented text.
    if (m_pPlayers && m_pPlayers->findItems(row, Qt::MatchExactly).isEmpty())
        m_pPlayers->addItem(row);
}

bool CRoomDlg::SelectRoom(int index)
{
    if (index < 0 || index >= static_cast<int>(m_sessions.size()))
        return false;
    m_nSelectedRow = index;
    // The guid and name are copied out so a later join uses them even if m_sessions is replaced.
    m_guidInstance = m_sessions[index].m_guidInstance;
    m_strRoomName = m_sessions[index].m_strName;
    m_bRoomSelected = TRUE;
    return true;
}

void CRoomDlg::OnRoomChanged(QTreeWidgetItem* current)
{
    if (!current || !SelectRoom(m_pRoomList->indexOfTopLevelItem(current)))
        return;
    // Cleared before asking, so only the new room's names collect here.
    m_pPlayers->clear();
    if (m_pEngine)
        m_pEngine->EnumPlayersOfSession(m_guidInstance);
}

bool CRoomDlg::IsNickNameTaken(const CString& nickName) const
{
    const QString wanted = ToQString(nickName);
    // Each row starts with the four-blank indent, so mid(4) leaves just the name; nickname "BOB"
    // matches row "    bob".
    const int indent = static_cast<int>(CString(kPlayerIndent).size());
    for (int row = 0; row < m_pPlayers->count(); ++row)
        if (m_pPlayers->item(row)->text().mid(indent).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void CRoomDlg::OnJoin()
{
    // This also covers a double click in the list while a join runs, where the disabled buttons do
    // not help.
    if (m_bJoining)
        return;
    if (!m_bRoomSelected) {
        GetPrompt().MessageBox(this, LoadString(IDS_CHOOSE_ROOM), CString(), MB_OK);
        return;
    }
    CNickNameDlg nickName(this);
    if (nickName.DoModal() != IDOK)
        return;
    if (IsNickNameTaken(nickName.m_strName)) {
        GetPrompt().MessageBox(this, LoadString(IDS_SAME_PERSON), CString(), MB_OK);
        return;
    }
    // BeginJoinRoom returns at once; false means the engine could not start, for example with no
    // session, no provider selected or a join already running.
    if (!m_pEngine || !m_pEngine->BeginJoinRoom(m_guidInstance, nickName.m_strName)) {
        GetPrompt().MessageBox(this, LoadString(IDS_JOIN_FAILED), CString(), MB_OK);
        return;
    }
    StartJoining(m_strRoomName, nickName.m_strName);
}

void CRoomDlg::OnMake()
{
    if (m_bJoining)
        return;
    CRoomInfoDlg info(this);
    if (info.DoModal() != IDOK)
        return;
    if (!m_pEngine ||
        !m_pEngine->BeginHostRoom(info.m_strTitle, info.m_strName, static_cast<DWORD>(info.m_nMaximum))) {
        GetPrompt().MessageBox(this, LoadString(IDS_JOIN_FAILED), CString(), MB_OK);
        return;
    }
    StartJoining(info.m_strTitle, info.m_strName);
}

void CRoomDlg::StartJoining(const CString& room, const CString& nickName)
{
    m_bJoining = true;
    m_strJoiningRoom = room;
    m_strJoiningNick = nickName;
    // An empty room list leaves Join off, so OnJoinDone restores this state rather than turning
    // Join on.
    m_bJoinWasEnabled = m_pJoin->isEnabled();
    m_pMake->setEnabled(false);
    m_pJoin->setEnabled(false);
    // The cursor may still be up if the list has not come yet; setting it twice would need two
    // restores, and EndWaiting does one.
    if (!m_bWaiting) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_bWaiting = true;
    }
}

void CRoomDlg::OnJoinDone(const CRoomJoinResult& result)
{
    // Without a join under way a result is ignored, so it cannot turn the buttons back on.
    if (!m_bJoining)
        return;
    m_bJoining = false;
    EndWaiting();
    m_pMake->setEnabled(true);
    m_pJoin->setEnabled(m_bJoinWasEnabled);
    if (!result.joined) {
        // The engine's notice, such as the room being full, comes before the general failure box.
        if (!result.notice.empty())
            GetPrompt().MessageBox(this, result.notice, CString(), MB_OK);
        GetPrompt().MessageBox(this, LoadString(IDS_JOIN_FAILED), CString(), MB_OK);
        return;
    }
    if (m_pOwner) {
        // The names saved by StartJoining are used, not the current selection, which the user may
        // change while waiting.
        m_pOwner->SetChatRoom(m_strJoiningRoom, m_strJoiningNick);
        m_pOwner->OpenMultiChat();
    }
}

void CRoomDlg::OnCloseButton()
{
    EndWaiting();
    if (m_pEngine) {
        // Once the timer is stopped and the link is cut, nothing more is posted here, and a join
        // still running is left again by the engine instead of reported.
        m_pEngine->StopSessionTimer();
        m_pEngine->SetRoomDlg(nullptr);
    }
    if (m_pOwner) {
        m_pOwner->SetMultiChatFree(TRUE);
        m_pOwner->OnRoomListClosed();
    }
}

bool CRoomDlg::IsEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    // Both the main Return key and the keypad Enter count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void CRoomDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter neither joins nor closes the window.
    if (IsEnter(event))
        return;
    CResizingDlg::keyPressEvent(event);
}

bool CRoomDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Not even in the room list: a double click joins, Enter does nothing.
    if (watched == m_pRoomList && IsEnter(event))
        return true;
    return CResizingDlg::eventFilter(watched, event);
}
