// The send window's half of the chat rooms: the multi-chat command, the room
// list and the chat-room window it opens, and invitations to a room.
#include "app/WspDlg.h"

#include "chat/DPChatDlg.h"
#include "chat/RoomDlg.h"
#include "chatcore/ChatMessages.h"
#include "chatcore/DPChat.h"
#include "contactsui/SelectNetworkDlg.h"
#include "core/WSPMessageData.h"
#include "messenger/Messenger.h"
#include "platform/base/Environment.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <chrono>
#include <cstdlib>

namespace {

// Whether a received title is an invitation to a chat room, in any of the
// spellings copies have sent.
bool IsInvitationTitle(const CString& title)
{
    return title == LoadString(IDS_INVITE_TITLE) || title == LoadKoreanString(IDS_INVITE_TITLE) ||
           title == "[Invite Message]";
}

CPlaySettings ChatSessionSettings()
{
    CPlaySettings settings;
#ifdef TW_TEST_HOOKS
    // Tests give up silent members sooner than the users' 10 seconds.
    if (const int timeout = std::atoi(GetEnvironment("TANDEMWISP_TEST_CHAT_TIMEOUT_MS").c_str()); timeout > 0)
        settings.peerTimeout = std::chrono::milliseconds(timeout);
#endif
    return settings;
}

// Whether two addresses share their network: each up to its last "."; an
// address without one counts as empty.
bool IsSameSubnet(const CString& ip, const CString& ownIP)
{
    const auto network = [](const CString& address) {
        const int dot = address.ReverseFind('.');
        return dot < 0 ? CString() : address.Left(dot);
    };
    return network(ip) == network(ownIP);
}

} // namespace

void CWspDlg::RegisterMultiChatHandlers()
{
    OnMessage(WM_CHATROOM_CLOSED, [this](const CUserMessage&) {
        if (m_pDPChatDlg)
            m_pDPChatDlg->DestroyWindow();
        m_pDPChatDlg = nullptr;
        return LRESULT(0);
    });
    OnMessage(WM_ROOMLIST_CLOSED, [this](const CUserMessage&) {
        if (m_pRoomDlg)
            m_pRoomDlg->DestroyWindow();
        m_pRoomDlg = nullptr;
        return LRESULT(0);
    });
}

void CWspDlg::OnMultiChat()
{
    // One multi chat at a time: its room list or room stays as it is.
    if (m_bMultiChatBusy)
        return;
    // A new engine for every multi chat; the windows of an earlier one go first.
    CloseMultiChat();
    CDPChat* engine = m_messenger.OpenChatRoomEngine(ChatSessionSettings());
    if (!engine) {
        GetPrompt().MessageBox(this, LoadString(IDS_NEEDS_SESSIONS), CString(), MB_OK);
        return;
    }

    // An invitation from another subnet offers its sender's address.
    CSelectNetworkDlg chooser(this);
    bool external = false;
    if (m_pReceiveDlg) {
        if (const CWSPMessageData* shown = m_messenger.GetReceivedList().GetShown();
            shown && IsInvitationTitle(shown->GetTitle()) &&
            !IsSameSubnet(shown->GetSenderIP(), m_strOwnIP)) {
            chooser.SetInitialIP(shown->GetSenderIP());
            external = true;
        }
    }
    chooser.SetExternal(external);
    if (chooser.DoModal() != IDOK) {
        m_messenger.CloseChatRoomEngine();
        return;
    }
    const CString address = chooser.IsExternal() ? chooser.GetAddress() : CString();
    if (!engine->CreateTcpAddress(address) || !engine->SelectServiceProvider(CDPChat::kServiceTcpIp)) {
        m_messenger.CloseChatRoomEngine();
        GetPrompt().MessageBox(this, LoadString(IDS_NEEDS_SESSIONS), CString(), MB_OK);
        return;
    }
    SetMultiChatFree(FALSE);
    // The room list links itself to the engine before it asks for rooms.
    m_pRoomDlg = new CRoomDlg(this, this, engine);
}

void CWspDlg::SetChatRoom(const CString& room, const CString& nickName)
{
    m_strChatRoom = room;
    m_strChatNickName = nickName;
}

CDPChat* CWspDlg::GetDPChat() const
{
    return m_messenger.GetChatRoomEngine();
}

void CWspDlg::OpenMultiChat()
{
    CDPChat* engine = m_messenger.GetChatRoomEngine();
    if (!engine)
        return;
    engine->StopSessionTimer();
    engine->SetRoomDlg(nullptr);
    if (m_pRoomDlg)
        m_pRoomDlg->DestroyWindow();
    m_pRoomDlg = nullptr;
    SetMultiChatFree(FALSE);
    auto* chat = new CDPChatDlg(this, this, this, engine);
    m_pDPChatDlg = chat;
    // Linked before it lists the members, so no arrival falls between.
    engine->SetChatDlg(chat);
    chat->Create();
    m_arrangement.AddChatWindow(chat);
}

void CWspDlg::ComposeInvitation(const CString& name, const CString& room)
{
    // The invitation is addressed and sent here: the send window comes
    // forward, out from behind the chat room, as it does for a reply.
    m_arrangement.ShowSendWindow(TRUE);
    if (!m_arrangement.IsSendOnTop()) {
        raise();
        activateWindow();
    }
    // A message being written is replaced only when the user agrees, as Reply asks.
    if (HasDraft() &&
        GetPrompt().MessageBox(this, LoadString(IDS_CLEAR_CURRENT), "", MB_OKCANCEL | MB_ICONSTOP) != IDOK)
        return;
    SetDlgItemText(this, IDC_TITLE, LoadString(IDS_INVITE_TITLE));
    SetDlgItemText(this, IDC_BODY, name + LoadString(IDS_INVITED_YOU) + "'" + room + "'");
    ApplyColors();
}

void CWspDlg::OnChatRoomClosed()
{
    SendUserMessage(WM_CHATROOM_CLOSED, 0, 0);
}

void CWspDlg::OnRoomListClosed()
{
    SendUserMessage(WM_ROOMLIST_CLOSED, 0, 0);
}

void CWspDlg::CloseMultiChat()
{
    // The engine's threads stop first, so nothing is posted to a window
    // being deleted; then the windows, then the engine they point at.
    if (CDPChat* engine = m_messenger.GetChatRoomEngine())
        engine->Shutdown();
    delete m_pRoomDlg.data();
    delete m_pDPChatDlg.data();
    m_messenger.CloseChatRoomEngine();
}
