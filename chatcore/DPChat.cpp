#include "chatcore/DPChat.h"

#include "chatcore/ChatMessages.h"
#include "platform/base/MessageBox.h"
#include "platform/base/TextField.h"
#include "platform/play/PlaySession.h"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

namespace {

const char* const kNoProviderText =
    "Could not select service provider\n\nYou must install the required network protocol  ";
const char* const kRoomFullText = "The room is full.";
const char* const kJoinedText = " has joined.";
const char* const kLeftText = " has left.";
const char* const kBecameHostText = "You have become the host\r\n";

// The longest address the connection takes, as it is kept with its terminator.
constexpr std::size_t kMaxAddressBytes = 99;

} // namespace

// The lines posted to the chat window and not yet handled, in all and by
// member, counted by the network thread that posts them and by whichever
// thread lets them go.
class CDPChat::WaitingLines
{
public:
    // Takes a place for a line of bytes from a member; false (and the line
    // counted as dropped) when the lines or bytes would pass their bounds, in
    // all or the member's. tell is set for the first line dropped since the
    // window last caught up.
    bool Take(DPID from, std::size_t bytes, bool& tell)
    {
        std::lock_guard guard(m_lock);
        const auto found = m_members.find(from);
        const Share member = found == m_members.end() ? Share{} : found->second;
        if (m_all.lines + 1 > kMaxWaitingLines || m_all.bytes + bytes > kMaxWaitingBytes ||
            member.lines + 1 > kMaxMemberLines || member.bytes + bytes > kMaxMemberBytes) {
            ++m_dropped;
            tell = !std::exchange(m_told, true);
            return false;
        }
        m_all.Add(bytes);
        m_members[from].Add(bytes);
        return true;
    }
    void Give(DPID from, std::size_t bytes)
    {
        std::lock_guard guard(m_lock);
        m_all.Remove(bytes);
        if (const auto member = m_members.find(from); member != m_members.end()) {
            member->second.Remove(bytes);
            if (member->second.lines == 0)
                m_members.erase(member);
        }
        if (m_all.lines == 0)
            m_told = false;
    }
    std::uint64_t Dropped() const
    {
        std::lock_guard guard(m_lock);
        return m_dropped;
    }

private:
    struct Share
    {
        std::size_t lines = 0;
        std::size_t bytes = 0;
        void Add(std::size_t size)
        {
            ++lines;
            bytes += size;
        }
        void Remove(std::size_t size)
        {
            --lines;
            bytes -= size;
        }
    };

    mutable std::mutex m_lock;
    Share m_all;
    std::map<DPID, Share> m_members; // only members with lines waiting
    std::uint64_t m_dropped = 0;
    bool m_told = false;
};

// A line on its way to the window: the window reads it as a CChatLine, and
// its place is given back when the message goes, handled or dropped.
class CDPChat::WaitingLine : public CPayload<CChatLine>
{
public:
    WaitingLine(CChatLine line, std::shared_ptr<WaitingLines> waiting, std::size_t bytes)
        : CPayload<CChatLine>(std::move(line)), m_waiting(std::move(waiting)), m_bytes(bytes)
    {
    }
    ~WaitingLine() override { m_waiting->Give(value.from, m_bytes); }
    WaitingLine(const WaitingLine&) = delete;
    WaitingLine& operator=(const WaitingLine&) = delete;

private:
    std::shared_ptr<WaitingLines> m_waiting;
    std::size_t m_bytes;
};

CDPChat::CDPChat(CPlaySettings settings)
    : m_settings(std::move(settings)), m_waiting(std::make_shared<WaitingLines>())
{
}

CDPChat::~CDPChat()
{
    Shutdown();
}

BOOL CDPChat::CreateDirectPlay()
{
    if (m_session)
        return TRUE;
    auto session = std::make_unique<CPlaySession>(m_settings);
    if (!session->Start())
        return FALSE;
    session->SetEvents(this);
    m_session = std::move(session);
    return TRUE;
}

BOOL CDPChat::CreateTcpAddress(const CString& address)
{
    if (!m_session || address.size() > kMaxAddressBytes)
        return FALSE;
    in_addr parsed{};
    if (!address.empty() && inet_pton(AF_INET, address.c_str(), &parsed) != 1)
        return FALSE;
    m_strAddress = address;
    m_addressSet = true;
    return TRUE;
}

BOOL CDPChat::SelectServiceProvider(int kind)
{
    m_providerSelected = m_session && kind == kServiceTcpIp && m_addressSet;
    if (!m_providerSelected) {
        AfxMessageBox(kNoProviderText);
        return FALSE;
    }
    return TRUE;
}

void CDPChat::SetRoomDlg(CMessageTarget* window)
{
    std::lock_guard guard(m_lock);
    m_pRoomDlg = window;
}

void CDPChat::SetChatDlg(CMessageTarget* window)
{
    std::lock_guard guard(m_lock);
    m_pChatDlg = window;
}

void CDPChat::StartSessionEnum(UINT intervalMs)
{
    JoinTimer();
    std::lock_guard guard(m_lock);
    m_sessionList.clear();
    m_rooms.clear();
    m_nTickCount = 0;
    m_bTimerRunning = true;
    m_timer =
        std::thread([this, intervalMs, generation = m_timerGeneration] { RunTimer(intervalMs, generation); });
}

void CDPChat::StopSessionTimer()
{
    JoinTimer();
}

void CDPChat::JoinTimer()
{
    {
        std::lock_guard guard(m_lock);
        m_bTimerRunning = false;
        ++m_timerGeneration;
    }
    m_timerWake.notify_all();
    if (m_timer.joinable())
        m_timer.join();
}

void CDPChat::RunTimer(UINT intervalMs, std::uint64_t generation)
{
    const auto interval = std::chrono::milliseconds(std::max(intervalMs, 1u));
    for (;;) {
        {
            std::unique_lock lock(m_lock);
            if (m_timerWake.wait_for(lock, interval, [&] { return m_timerGeneration != generation; }))
                return;
        }
        if (!OnTimerTick(generation))
            return;
    }
}

bool CDPChat::OnTimerTick(std::uint64_t generation)
{
    std::lock_guard guard(m_lock);
    if (m_timerGeneration != generation || !m_bTimerRunning)
        return false;
    ++m_nTickCount;
    const std::vector<CPlayRoom> rooms = m_session ? m_session->GetRooms() : std::vector<CPlayRoom>{};
    if (!rooms.empty() || m_nTickCount >= kLastEnumTick) {
        HandOverRooms(rooms);
        return false;
    }
    // A query that cannot be sent (no session, no network to ask on) ends
    // the search as one that found nothing, so the room window says so.
    if (!m_session || !m_session->QueryRooms(m_strAddress)) {
        HandOverRooms({});
        return false;
    }
    return true;
}

void CDPChat::HandOverRooms(const std::vector<CPlayRoom>& rooms)
{
    m_rooms = rooms;
    m_sessionList.clear();
    for (const CPlayRoom& room : rooms) {
        CSessionInfo info;
        info.m_strName = room.name;
        info.m_guidInstance = room.instance;
        info.m_dwMaxPlayers = room.maxPlayers;
        info.m_dwCurrentPlayers = room.currentPlayers;
        m_sessionList.push_back(std::move(info));
    }
    if (m_pRoomDlg) {
        if (m_sessionList.empty())
            m_pRoomDlg->PostUserMessage(CUserMessage{WM_ROOM_SESSION_LIST, 0, 0, nullptr});
        else
            m_pRoomDlg->PostUserMessage(MakeUserMessage(WM_ROOM_SESSION_LIST, m_sessionList));
    }
    m_bTimerRunning = false;
}

std::vector<CSessionInfo> CDPChat::GetSessionList() const
{
    std::lock_guard guard(m_lock);
    return m_sessionList;
}

BOOL CDPChat::EnumPlayersOfSession(const CPlayGuid& instance)
{
    std::lock_guard guard(m_lock);
    const auto room = std::find_if(m_rooms.begin(), m_rooms.end(),
                                   [&](const CPlayRoom& known) { return known.instance == instance; });
    if (room == m_rooms.end())
        return FALSE;
    // Each name says which room of the list it belongs to, so a window that
    // has moved on to another room by the time it arrives can drop it.
    const auto index = static_cast<WPARAM>(room - m_rooms.begin());
    if (m_pRoomDlg)
        for (const CString& name : room->playerNames)
            m_pRoomDlg->PostUserMessage(MakeUserMessage(WM_ROOM_PLAYER_NAME, name, index));
    return TRUE;
}

BOOL CDPChat::EnumLocalPlayers()
{
    if (!m_session || !m_session->IsOpen())
        return FALSE;
    for (const CPlayPlayer& player : m_session->GetPlayers())
        PostToChat(MakeUserMessage(WM_CHAT_MEMBER_LISTED, CChatMember{player.name, player.id, {}}));
    return TRUE;
}

BOOL CDPChat::HostRoom(const CString& roomName, const CString& nickName, DWORD maxPlayers)
{
    StopSessionTimer();
    if (!m_session || !m_providerSelected)
        return FALSE;
    return m_session->Host(roomName, nickName, maxPlayers) == PlayResult::Ok;
}

BOOL CDPChat::JoinRoom(const CPlayGuid& instance, const CString& nickName)
{
    StopSessionTimer();
    if (!m_session || !m_providerSelected)
        return FALSE;
    const PlayResult result = m_session->Join(instance, nickName);
    if (result == PlayResult::RoomFull)
        AfxMessageBox(kRoomFullText);
    return result == PlayResult::Ok;
}

BOOL CDPChat::BeginJoinRoom(const CPlayGuid& instance, const CString& nickName)
{
    return BeginRoomWork([this, instance, nickName] {
        const PlayResult result = m_session->Join(instance, nickName);
        return CRoomJoinResult{result == PlayResult::Ok,
                               result == PlayResult::RoomFull ? CString(kRoomFullText) : CString()};
    });
}

BOOL CDPChat::BeginHostRoom(const CString& roomName, const CString& nickName, DWORD maxPlayers)
{
    return BeginRoomWork([this, roomName, nickName, maxPlayers] {
        return CRoomJoinResult{m_session->Host(roomName, nickName, maxPlayers) == PlayResult::Ok, {}};
    });
}

BOOL CDPChat::IsJoining() const
{
    std::lock_guard guard(m_lock);
    return m_bJoining;
}

BOOL CDPChat::BeginRoomWork(std::function<CRoomJoinResult()> work)
{
    StopSessionTimer();
    if (!m_session || !m_providerSelected)
        return FALSE;
    CMessageTarget* target = nullptr;
    {
        std::lock_guard guard(m_lock);
        if (m_bJoining)
            return FALSE;
        target = m_pRoomDlg;
    }
    // The thread of an earlier join has posted its end already: only its return is left.
    if (m_joiner.joinable())
        m_joiner.join();
    std::lock_guard guard(m_lock);
    m_bJoining = true;
    m_joiner = std::thread([this, work = std::move(work), target] { RunRoomWork(work, target); });
    return TRUE;
}

void CDPChat::RunRoomWork(const std::function<CRoomJoinResult()>& work, CMessageTarget* target)
{
    CRoomJoinResult result = work();
    {
        std::lock_guard guard(m_lock);
        if (target && m_pRoomDlg == target) {
            m_bJoining = false;
            target->PostUserMessage(MakeUserMessage(WM_ROOM_JOIN_DONE, std::move(result)));
            m_joinEnded.notify_all();
            return;
        }
    }
    // Nobody waits for this room any more: it is left again, so that no room
    // stays open without a window.
    if (result.joined)
        m_session->Leave();
    std::lock_guard guard(m_lock);
    m_bJoining = false;
    m_joinEnded.notify_all();
}

void CDPChat::EndRoomWork()
{
    std::unique_lock lock(m_lock);
    m_pRoomDlg = nullptr; // the end of the join is posted nowhere now
    while (m_bJoining) {
        lock.unlock();
        // Ends a join still waiting for its host; asked again in case the
        // join thread had not reached the session yet.
        if (m_session)
            m_session->Leave();
        lock.lock();
        m_joinEnded.wait_for(lock, std::chrono::milliseconds(20), [&] { return !m_bJoining; });
    }
    lock.unlock();
    if (m_joiner.joinable())
        m_joiner.join();
}

HRESULT CDPChat::SendTo(const CString& payload, DPID to)
{
    if (!m_session)
        return kSendNoSession;
    switch (m_session->Send(to, payload)) {
    case PlayResult::Ok:
        return kSendOk;
    case PlayResult::NoSuchPlayer:
        return kSendNoPlayer;
    case PlayResult::InvalidArgument:
        return kSendTooLarge;
    default:
        return kSendNoSession;
    }
}

HRESULT CDPChat::SendToAll(const CString& payload)
{
    return SendTo(payload, kPlayAllPlayers);
}

void CDPChat::LeaveSession()
{
    if (m_session)
        m_session->Leave();
}

void CDPChat::Shutdown()
{
    StopSessionTimer();
    EndRoomWork();
    if (!m_session)
        return;
    m_session->SetEvents(nullptr);
    m_session.reset(); // leaves the room and stops the network thread
    m_providerSelected = false;
}

BOOL CDPChat::IsHost() const
{
    return m_session && m_session->IsHost();
}

DPID CDPChat::GetPlayerId() const
{
    return m_session ? m_session->GetOwnId() : 0;
}

std::uint64_t CDPChat::GetMalformedCount() const
{
    return m_session ? m_session->GetMalformedCount() : 0;
}

std::uint64_t CDPChat::GetDroppedLineCount() const
{
    return m_waiting->Dropped();
}

CString CDPChat::ShownPart(std::string payload)
{
    const std::size_t close = payload.find(">}]");
    std::size_t keep = kMaxTagBytes;
    if (close != std::string::npos && close + 3 <= kMaxTagBytes)
        keep = close + 3 + kMaxShownTextBytes;
    if (payload.size() <= keep)
        return CString(std::move(payload));
    return CutUtf8(payload, keep);
}

void CDPChat::PostToChat(CUserMessage message)
{
    std::lock_guard guard(m_lock);
    if (m_pChatDlg)
        m_pChatDlg->PostUserMessage(std::move(message));
}

void CDPChat::OnPlayerJoined(const CPlayPlayer& player)
{
    PostToChat(MakeUserMessage(WM_CHAT_MEMBER_JOINED,
                               CChatMember{player.name, player.id, player.name + kJoinedText}));
}

void CDPChat::OnPlayerLeft(const CPlayPlayer& player)
{
    PostToChat(
        MakeUserMessage(WM_CHAT_MEMBER_LEFT, CChatMember{player.name, player.id, player.name + kLeftText}));
}

void CDPChat::OnReceive(const CPlayPlayer& from, std::string data)
{
    CChatLine line{from.name, from.id, ShownPart(std::move(data))};
    const std::size_t bytes = line.sender.size() + line.text.size();
    bool tell = false;
    if (!m_waiting->Take(line.from, bytes, tell)) {
        if (tell)
            PostToChat(MakeUserMessage(WM_CHAT_LINES_DROPPED, CString(kChatLinesDroppedText)));
        return;
    }
    PostToChat(CUserMessage{WM_CHAT_RECEIVE_TEXT, 0, 0,
                            std::make_unique<WaitingLine>(std::move(line), m_waiting, bytes)});
}

void CDPChat::OnBecameHost()
{
    PostToChat(MakeUserMessage(WM_CHAT_BECAME_HOST, CString(kBecameHostText)));
}
