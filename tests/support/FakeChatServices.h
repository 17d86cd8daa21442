#pragma once

#include "platform/base/String.h"
#include "services/ChatServices.h"

#include <vector>

// The chat services for a chat window under test: every call is recorded as
// one line ("CancelChatRequest 127.0.0.21") in m_calls; the room, nickname
// and colours are fields the test sets (SetChatRoom sets them too).
class CFakeChatServices : public CChatServices
{
public:
    void RequestPrivateChat(const CString& name, const CString& ip) override
    {
        Record("RequestPrivateChat " + name + " " + ip);
    }
    void CancelChatRequest(const CString& ip) override { Record("CancelChatRequest " + ip); }
    void AcceptChatRequest(const CString& name, const CString& ip) override
    {
        Record("AcceptChatRequest " + name + " " + ip);
    }
    void RejectChatRequest(const CString& ip) override { Record("RejectChatRequest " + ip); }
    void SendChatNotification(UINT message) override { m_notifications.push_back(message); }
    void SetChatRoom(const CString& room, const CString& nickName) override
    {
        m_strRoom = room;
        m_strNickName = nickName;
        Record("SetChatRoom " + room + " " + nickName);
    }
    CString GetChatRoom() const override { return m_strRoom; }
    CString GetChatNickName() const override { return m_strNickName; }
    void SetMultiChatFree(BOOL free) override { Record(free ? "SetMultiChatFree 1" : "SetMultiChatFree 0"); }
    void OpenMultiChat() override { Record("OpenMultiChat"); }
    void OnChatRoomClosed() override { Record("OnChatRoomClosed"); }
    void OnRoomListClosed() override { Record("OnRoomListClosed"); }
    COLORREF GetChatTextColor() const override { return m_crText; }
    COLORREF GetChatBackgroundColor() const override { return m_crBackground; }

    CString m_strRoom;
    CString m_strNickName;
    COLORREF m_crText = 0x000000;
    COLORREF m_crBackground = 0xFFFFFF;
    std::vector<CString> m_calls;
    // The private-chat windows' notifications, in order.
    std::vector<UINT> m_notifications;

private:
    void Record(const CString& call) { m_calls.push_back(call); }
};
