#pragma once

#include "chatcore/ChatMessages.h"
#include "chatcore/SessionInfo.h"
#include "platform/base/MessageTarget.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/play/PlaySessionEvents.h"
#include "platform/play/PlayTypes.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CPlaySession;

using HRESULT = LONG;

// The chat-room engine: lists the rooms on the LAN or at one address, opens or
// joins one with the user's nickname, sends chat lines to one member or to all,
// and tells its windows what happens. It reaches its windows only by posting
// the messages of chatcore/ChatMessages.h to their message targets; the session's
// network thread and the enumeration timer's thread never touch a window.
//
// The owner calls CreateDirectPlay, CreateTcpAddress and SelectServiceProvider
// (kind 2) first; the functions below run on the owner's thread.
class CDPChat : private CPlaySessionEvents
{
public:
    static constexpr int kServiceIpx = 1;
    static constexpr int kServiceTcpIp = 2;
    static constexpr int kServiceModem = 3;

    static constexpr HRESULT kSendOk = 0;
    static constexpr HRESULT kSendNoSession = -1; // no room open
    static constexpr HRESULT kSendNoPlayer = -2;  // no member of that id
    static constexpr HRESULT kSendTooLarge = -3;  // larger than a member takes

    // The enumeration hands its list over on the first tick after rooms
    // answered, or empty on this tick.
    static constexpr int kLastEnumTick = 3;

    // Lines waiting for the chat window (posted, not yet handled): at most
    // this many, holding at most this many bytes, and of those at most a
    // quarter from any one member, so that a member who floods the room drops
    // its own lines rather than the others'. A line beyond a bound is dropped
    // and counted, and the window is told once (WM_CHAT_LINES_DROPPED) until
    // it has caught up with every waiting line.
    static constexpr std::size_t kMaxWaitingLines = 1000;
    static constexpr std::size_t kMaxWaitingBytes = std::size_t{1024} * 1024;
    static constexpr std::size_t kMaxMemberLines = kMaxWaitingLines / 4;
    static constexpr std::size_t kMaxMemberBytes = kMaxWaitingBytes / 4;
    // A waiting line keeps what the window can show of it: its tag up to the
    // first ">}]" and at most kMaxShownTextBytes after it (what the tag's
    // three-digit length field can say), cut on a character boundary. A tag
    // runs at most kMaxTagBytes (a sender writes 47); of a line whose tag runs
    // longer only that many bytes are kept, and it shows nothing.
    static constexpr std::size_t kMaxShownTextBytes = 999;
    static constexpr std::size_t kMaxTagBytes = 256;

    explicit CDPChat(CPlaySettings settings = {});
    ~CDPChat() override;
    CDPChat(const CDPChat&) = delete;
    CDPChat& operator=(const CDPChat&) = delete;

    // Starts the session layer; FALSE when its network cannot start.
    BOOL CreateDirectPlay();
    // The address rooms are asked for: a dotted IPv4 address, or empty for
    // every computer of the LAN (broadcast). FALSE for anything else.
    BOOL CreateTcpAddress(const CString& address);
    // Only TCP/IP (kind 2) is offered; any other kind says so in a box.
    BOOL SelectServiceProvider(int kind);

    void SetRoomDlg(CMessageTarget* window);
    void SetChatDlg(CMessageTarget* window);

    // Asks for rooms on every tick of intervalMs and posts the list to the
    // room window (WM_ROOM_SESSION_LIST) on the first tick after some answered,
    // or with no list on the third tick or as soon as a query cannot be sent;
    // then the timer stops.
    void StartSessionEnum(UINT intervalMs);
    void StopSessionTimer();
    // The rooms of the last list handed to the room window.
    std::vector<CSessionInfo> GetSessionList() const;

    // Posts WM_ROOM_PLAYER_NAME to the room window for each player of a
    // listed room, with the room's place in the list as wParam; FALSE when
    // that room is not in the list.
    BOOL EnumPlayersOfSession(const CPlayGuid& instance);
    // Posts WM_CHAT_MEMBER_LISTED to the chat window for each member of the
    // open room, this player included; FALSE when no room is open.
    BOOL EnumLocalPlayers();

    // These two wait for the network (a join up to the connect time-out):
    // never for a window's thread, which uses the Begin functions below.
    BOOL HostRoom(const CString& roomName, const CString& nickName, DWORD maxPlayers);
    // A full room says "The room is full." in a box.
    BOOL JoinRoom(const CPlayGuid& instance, const CString& nickName);

    // Join or host without waiting: the work runs on a thread of the
    // engine's own and its end reaches the room window linked now as one
    // WM_ROOM_JOIN_DONE (CRoomJoinResult; a full room's notice is "The room
    // is full."). A room joined after that window was unlinked is left
    // again. FALSE, with nothing posted, when no connection is chosen or
    // another join or host is still running.
    BOOL BeginJoinRoom(const CPlayGuid& instance, const CString& nickName);
    BOOL BeginHostRoom(const CString& roomName, const CString& nickName, DWORD maxPlayers);
    // Whether a join or host begun above has not ended yet.
    BOOL IsJoining() const;

    // The payload (a tagged chat line) as its bytes, guaranteed and in order.
    HRESULT SendTo(const CString& payload, DPID to);
    HRESULT SendToAll(const CString& payload);

    void LeaveSession();
    // Stops the timer, leaves the room and stops the session layer.
    void Shutdown();

    BOOL IsHost() const;
    DPID GetPlayerId() const;
    // Session messages from the network refused as malformed.
    std::uint64_t GetMalformedCount() const;
    // Lines dropped because too many were waiting for the chat window.
    std::uint64_t GetDroppedLineCount() const;

    // What of a received payload waits for the chat window (see kMaxTagBytes).
    static CString ShownPart(std::string payload);

private:
    void OnPlayerJoined(const CPlayPlayer& player) override;
    void OnPlayerLeft(const CPlayPlayer& player) override;
    void OnReceive(const CPlayPlayer& from, std::string data) override;
    void OnBecameHost() override;

    class WaitingLines;
    class WaitingLine;

    void PostToChat(CUserMessage message);
    void RunTimer(UINT intervalMs, std::uint64_t generation);
    bool OnTimerTick(std::uint64_t generation);
    // Keeps the rooms as the list handed over, posts it to the room window
    // (no list when empty) and ends the search. Called with m_lock held.
    void HandOverRooms(const std::vector<CPlayRoom>& rooms);
    void JoinTimer();
    // Runs work on the join thread and posts its end to target.
    BOOL BeginRoomWork(std::function<CRoomJoinResult()> work);
    void RunRoomWork(const std::function<CRoomJoinResult()>& work, CMessageTarget* target);
    // Ends a running join (leaving the room it may have reached) and waits
    // for the join thread.
    void EndRoomWork();

    CPlaySettings m_settings;
    std::unique_ptr<CPlaySession> m_session;
    CString m_strAddress;
    bool m_addressSet = false;
    bool m_providerSelected = false;

    mutable std::mutex m_lock; // guards the window targets and the enumeration state
    CMessageTarget* m_pRoomDlg = nullptr;
    CMessageTarget* m_pChatDlg = nullptr;
    // Shared with the lines on their way, which give their place back when
    // the window has handled or dropped them, the engine gone or not.
    std::shared_ptr<WaitingLines> m_waiting;
    std::vector<CSessionInfo> m_sessionList;
    std::vector<CPlayRoom> m_rooms; // the rooms behind the list, with their players
    int m_nTickCount = 0;
    bool m_bTimerRunning = false;
    std::uint64_t m_timerGeneration = 0;
    std::condition_variable m_timerWake;
    std::thread m_timer;
    bool m_bJoining = false; // guarded by m_lock
    std::condition_variable m_joinEnded;
    std::thread m_joiner;
};
