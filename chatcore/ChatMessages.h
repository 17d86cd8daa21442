#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/play/PlayTypes.h"

// The messages the chat-room engine posts to its windows. Each event reaches
// its window as one message that carries everything about it (who sent a
// line, who joined or left and the line to show for it), so the network thread
// never touches a window and a window never asks the engine afterwards.

// A chat line from another member (payload CChatLine).
struct CChatLine
{
    CString sender; // the member's name
    DPID from = 0;
    CString text; // the tagged line as received, cut to what can show (CDPChat::ShownPart)
};

// A member of the open room (payload CChatMember).
struct CChatMember
{
    CString name;
    DPID id = 0;
    CString systemLine; // the transcript line of a join or leave; empty when listed
};

// To the chat-room window:
// a line arrived (CChatLine).
inline constexpr UINT WM_CHAT_RECEIVE_TEXT = WM_USER + 170;
// a member joined (CChatMember, systemLine "<name> has joined.").
inline constexpr UINT WM_CHAT_MEMBER_JOINED = WM_USER + 171;
// a member left or was given up (CChatMember, systemLine "<name> has left.").
inline constexpr UINT WM_CHAT_MEMBER_LEFT = WM_USER + 172;
// a member of the open room, one message each, from EnumLocalPlayers (CChatMember).
inline constexpr UINT WM_CHAT_MEMBER_LISTED = WM_USER + 173;
// the host left and this player is host now (CString: the system line).
inline constexpr UINT WM_CHAT_BECAME_HOST = WM_USER + 174;
// lines came faster than the window took them and some were dropped (CString:
// the system line); once until the window has caught up.
inline constexpr UINT WM_CHAT_LINES_DROPPED = WM_USER + 177;
// The system line of such a drop, in a room as in a private chat.
inline constexpr const char* kChatLinesDroppedText =
    "Lines came faster than they could be shown; some were dropped.";

// To the room list window:
// the rooms found (std::vector<CSessionInfo>), or no payload when none was found.
inline constexpr UINT WM_ROOM_SESSION_LIST = WM_USER + 175;
// a player of the selected room, one message each, from EnumPlayersOfSession
// (CString; wParam: the room's place in the list handed over).
inline constexpr UINT WM_ROOM_PLAYER_NAME = WM_USER + 176;

// The end of a join or host begun with CDPChat::BeginJoinRoom or
// BeginHostRoom (payload CRoomJoinResult).
struct CRoomJoinResult
{
    bool joined = false;
    CString notice; // a box the window shows before it says the join failed; empty for none
};
inline constexpr UINT WM_ROOM_JOIN_DONE = WM_USER + 178;

// To the send window, sent by the chat windows as they close:
// the chat-room window closed.
inline constexpr UINT WM_CHATROOM_CLOSED = WM_USER + 161;
// the room list closed.
inline constexpr UINT WM_ROOMLIST_CLOSED = WM_USER + 162;
