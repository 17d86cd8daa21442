#pragma once

#include "app/SkinInfo.h"
#include "platform/base/Color.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/ui/Rect.h"

#include <functional>
#include <vector>

struct ADDRPERSON;
class CReceivedList;
class CWSPMessageData;
class CSkinFile;
class CStringList;
class CWspSettings;
class QWidget;

// What the program's other windows may ask of the send window: the skin and
// the settings it holds, the received messages, a few services and the state
// they show. The send window implements it; every other window takes it, so
// no window but the send window's own code needs the send window's class.
class CWspServices
{
public:
    // The settings in memory; every write to the settings file goes through it.
    virtual CWspSettings& GetSettings() = 0;
    // The current skin: its pictures, colours and link, read once per skin change.
    virtual const CSkinFile& GetSkin() const = 0;
    // Applies and stores the skin of description file skinFile, read as info,
    // in every open window; false (after saying why) when it is refused.
    virtual bool ChangeSkin(const CString& skinFile, const SKININFO& info) = 0;
    // The received messages and the one the received-message window shows.
    virtual CReceivedList& GetReceivedList() = 0;

    // Identity and state.
    virtual CString GetOwnIP() const = 0;
    virtual CString GetComputerName() const = 0;
    virtual CString GetFullName() const = 0;
    // 1 normal, 2 auto reply, 3 deny receiving, 4 hide me.
    virtual int GetReceiveMode() const = 0;
    virtual BOOL Get3DBorder() const = 0;
    virtual COLORREF GetChatTextColor() const = 0;
    virtual COLORREF GetChatBackgroundColor() const = 0;

    // The send window's place on the screen (docked windows follow it).
    virtual CRect GetSendWindowRect() const = 0;
    virtual void ShowConfirmWindow(BOOL show) = 0;
    // Records whether the buddy window shows and shows or hides it.
    virtual void ShowBuddyWindow(BOOL show) = 0;

    // Services.
    virtual void AddPersonToAddressBook(const CString& name, const CString& ip) = 0;
    virtual void SendToBuddy(const CString& name, const CString& ip) = 0;
    // The persons chosen in the address book become the recipients.
    virtual void SetAddressBookRecipients(const std::vector<ADDRPERSON>& persons) = 0;
    // Whether the user has written a title or body that a reply would replace.
    virtual bool HasDraft() const = 0;
    // The title and body of the message being written ("\n" between lines),
    // and putting others in their place.
    virtual void GetDraft(CString& title, CString& body) const = 0;
    virtual void SetDraft(const CString& title, const CString& body) = 0;
    // Brings the send window to the front ready to answer ip: the recipient
    // box names recipientName, the title is title, the body empty.
    virtual void StartReply(const CString& ip, const CString& recipientName, const CString& title) = 0;
    // Plays the opening transition over window (the received-message window
    // when sendImage is FALSE), then calls done.
    virtual void PlayTransition(QWidget* window, int pauseMs, int effect, BOOL sendImage,
                                std::function<void()> done = {}) = 0;
    // The computers (or whole workgroups) picked on the network become the
    // recipients of the next message: one by its name, several as "-<GROUP>-";
    // none empties the recipient box.
    virtual void SetNetworkRecipients(const CStringList& computers) = 0;
    // Shows text in the recipient box while the user picks, without choosing it.
    virtual void ShowRecipientText(const CString& text) = 0;
    // The received-message window destroyed itself: the send window forgets it.
    virtual void OnReceiveWindowClosed() = 0;

    // Private chat. Asks ip for a private chat (nothing for the own address or
    // while a request or chat is open), and what the request windows' buttons
    // do: withdraw the request to ip, accept or refuse the request from ip.
    virtual void RequestPrivateChat(const CString& name, const CString& ip) = 0;
    virtual void CancelChatRequest(const CString& ip) = 0;
    virtual void AcceptChatRequest(const CString& name, const CString& ip) = 0;
    virtual void RejectChatRequest(const CString& ip) = 0;
    // A private-chat window's notification (chat/PrivateChatMessages.h),
    // handled by the send window before the call returns.
    virtual void SendChatNotification(UINT message) = 0;
    // Chat rooms. The room chosen or made and the user's nickname in it, kept
    // by the send window for the chat-room window.
    virtual void SetChatRoom(const CString& room, const CString& nickName) = 0;
    virtual CString GetChatRoom() const = 0;
    virtual CString GetChatNickName() const = 0;
    // TRUE: no chat room is open (the Chat menu offers one again).
    virtual void SetMultiChatFree(BOOL free) = 0;
    // After Make or Join in the room list: closes the room list and opens the
    // chat-room window.
    virtual void OpenMultiChat() = 0;
    // Fills the send window with an invitation to room from name.
    virtual void ComposeInvitation(const CString& name, const CString& room) = 0;
    // The chat-room window (WM_USER+161) or the room list (WM_USER+162) was
    // closed by the user: the send window destroys it and forgets it.
    virtual void OnChatRoomClosed() = 0;
    virtual void OnRoomListClosed() = 0;

protected:
    ~CWspServices() = default;
};
