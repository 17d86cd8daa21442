#pragma once

#include "platform/base/Color.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"

// What the chat windows ask of the program: the private-chat handshake, the
// chat room chosen and the user's nickname in it, and the chat colours.
class CChatServices
{
public:
    // Private chat. Asks ip for a private chat (nothing for the own address or
    // while a request or chat is open), and what the request windows' buttons
    // do: withdraw the request to ip, accept or refuse the request from ip.
    virtual void RequestPrivateChat(const CString& name, const CString& ip) = 0;
    virtual void CancelChatRequest(const CString& ip) = 0;
    virtual void AcceptChatRequest(const CString& name, const CString& ip) = 0;
    virtual void RejectChatRequest(const CString& ip) = 0;
    // A private-chat window's notification (chat/PrivateChatMessages.h),
    // handled before the call returns.
    virtual void SendChatNotification(UINT message) = 0;

    // Chat rooms. The room chosen or made and the user's nickname in it, kept
    // for the chat-room window.
    virtual void SetChatRoom(const CString& room, const CString& nickName) = 0;
    virtual CString GetChatRoom() const = 0;
    virtual CString GetChatNickName() const = 0;
    // TRUE: no chat room is open (the Chat menu offers one again).
    virtual void SetMultiChatFree(BOOL free) = 0;
    // After Make or Join in the room list: closes the room list and opens the
    // chat-room window.
    virtual void OpenMultiChat() = 0;
    // The chat-room window (WM_USER+161) or the room list (WM_USER+162) was
    // closed by the user: it is destroyed and forgotten.
    virtual void OnChatRoomClosed() = 0;
    virtual void OnRoomListClosed() = 0;

    // The chat windows' text colour and background, from the options.
    virtual COLORREF GetChatTextColor() const = 0;
    virtual COLORREF GetChatBackgroundColor() const = 0;

protected:
    ~CChatServices() = default;
};
