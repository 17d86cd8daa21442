#include "tests/support/Eventually.h"
#include "tests/support/MessageBoxCapture.h"

#include "chatcore/ChatMessages.h"
#include "chatcore/DPChat.h"
#include "core/WSPChatTag.h"
#include "platform/base/MessageQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

// Engines on 127.0.0.160-165; their windows are message queues.
namespace {

using namespace std::chrono_literals;

CPlaySettings TestSettings(const char* address)
{
    CPlaySettings settings;
    settings.localAddress = address;
    settings.peerTimeout = 600ms;
    settings.connectTimeout = 1500ms;
    return settings;
}

struct Member
{
    // Looks for rooms at roomsAt.
    Member(const char* address, const char* roomsAt) : engine(TestSettings(address))
    {
        EXPECT_TRUE(engine.CreateDirectPlay());
        EXPECT_TRUE(engine.CreateTcpAddress(roomsAt));
        EXPECT_TRUE(engine.SelectServiceProvider(CDPChat::kServiceTcpIp));
        engine.SetRoomDlg(&roomWindow);
        engine.SetChatDlg(&chatWindow);
    }

    // Lists the rooms as the room window does, and lists again as its user
    // would while the list comes without rooms: the enumeration gives up
    // after a few ticks of 20 ms, and on a busy machine the host's answer can
    // come later than that. The first list with rooms, if one comes.
    std::optional<std::vector<CSessionInfo>> ListRooms()
    {
        std::optional<std::vector<CSessionInfo>> rooms;
        Eventually(
            [&] {
                engine.StartSessionEnum(20);
                const auto list = roomWindow.Wait(10s);
                if (!list) {
                    ADD_FAILURE() << "an enumeration ended without a list";
                    return true;
                }
                EXPECT_EQ(list->message, WM_ROOM_SESSION_LIST);
                if (const auto* found = list->Payload<std::vector<CSessionInfo>>())
                    rooms = *found;
                return rooms.has_value();
            },
            30s);
        return rooms;
    }

    // Lists the rooms and joins the first.
    BOOL ListAndJoin(const CString& nickName)
    {
        const auto rooms = ListRooms();
        if (!rooms || rooms->empty())
            return FALSE;
        return engine.JoinRoom(rooms->front().m_guidInstance, nickName);
    }

    CMessageQueue roomWindow;
    CMessageQueue chatWindow;
    CDPChat engine; // stops before the queues it posts to go
};

// The next message of the chat window, which must be of that kind.
template <typename T> std::optional<T> Next(CMessageQueue& window, UINT message)
{
    auto next = window.Wait(10s);
    if (!next) {
        ADD_FAILURE() << "no message " << message;
        return std::nullopt;
    }
    EXPECT_EQ(next->message, message);
    const T* payload = next->Payload<T>();
    if (!payload) {
        ADD_FAILURE() << "message " << next->message << " without the expected payload";
        return std::nullopt;
    }
    return *payload;
}

void ExpectMember(CMessageQueue& window, UINT message, const CString& name, DPID id, const CString& line)
{
    const auto member = Next<CChatMember>(window, message);
    ASSERT_TRUE(member);
    EXPECT_EQ(member->name, name);
    EXPECT_EQ(member->id, id);
    EXPECT_EQ(member->systemLine, line);
}

void ExpectLine(CMessageQueue& window, const CString& sender, DPID from, const CString& payload)
{
    const auto line = Next<CChatLine>(window, WM_CHAT_RECEIVE_TEXT);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->sender, sender);
    EXPECT_EQ(line->from, from);
    EXPECT_EQ(line->text, payload);
}

CString Tagged(int kind, const CString& text)
{
    CWSPChatTag tag;
    tag.SetMV(kind);
    tag.SetFontColor(RGB(255, 0, 0));
    tag.SetFontSize(9);
    return tag.MakeTaggedText(text);
}

TEST(DPChatTest, ThreeMembersListJoinTalkAndGoOnWhenTheHostQuits)
{
    Member alice("127.0.0.160", ""), bob("127.0.0.161", "127.0.0.160"), carol("127.0.0.162", "127.0.0.160");
    ASSERT_TRUE(alice.engine.HostRoom("Lobby", "alice", 10));
    EXPECT_TRUE(alice.engine.IsHost());

    // The room list, and who is in the selected room.
    const auto list = bob.ListRooms();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().m_strName, "Lobby");
    EXPECT_EQ(list->front().m_dwMaxPlayers, 10u);
    EXPECT_EQ(list->front().m_dwCurrentPlayers, 1u);
    EXPECT_EQ(bob.engine.GetSessionList().size(), 1u);
    EXPECT_TRUE(bob.engine.EnumPlayersOfSession(list->front().m_guidInstance));
    EXPECT_EQ(Next<CString>(bob.roomWindow, WM_ROOM_PLAYER_NAME), CString("alice"));

    ASSERT_TRUE(bob.engine.JoinRoom(list->front().m_guidInstance, "bob"));
    EXPECT_EQ(bob.engine.GetPlayerId(), 2u);
    EXPECT_TRUE(bob.engine.EnumLocalPlayers());
    ExpectMember(bob.chatWindow, WM_CHAT_MEMBER_LISTED, "alice", 1, "");
    ExpectMember(bob.chatWindow, WM_CHAT_MEMBER_LISTED, "bob", 2, "");
    ExpectMember(alice.chatWindow, WM_CHAT_MEMBER_JOINED, "bob", 2, "bob has joined.");

    ASSERT_TRUE(carol.ListAndJoin("carol"));
    ExpectMember(alice.chatWindow, WM_CHAT_MEMBER_JOINED, "carol", 3, "carol has joined.");
    ExpectMember(bob.chatWindow, WM_CHAT_MEMBER_JOINED, "carol", 3, "carol has joined.");

    // A line to all reaches both others with its sender; a private one only its target.
    const CString hello = Tagged(CWSPChatTag::kToEverybody, "hello");
    EXPECT_EQ(alice.engine.SendToAll(hello), CDPChat::kSendOk);
    ExpectLine(bob.chatWindow, "alice", 1, hello);
    ExpectLine(carol.chatWindow, "alice", 1, hello);
    const CString secret = Tagged(CWSPChatTag::kPrivate, "just you");
    EXPECT_EQ(carol.engine.SendTo(secret, 2), CDPChat::kSendOk);
    const CString after = Tagged(CWSPChatTag::kToEverybody, "after");
    EXPECT_EQ(carol.engine.SendToAll(after), CDPChat::kSendOk);
    ExpectLine(bob.chatWindow, "carol", 3, secret);
    ExpectLine(bob.chatWindow, "carol", 3, after);
    ExpectLine(alice.chatWindow, "carol", 3, after);
    EXPECT_EQ(carol.engine.SendTo(secret, 42), CDPChat::kSendNoPlayer);

    // The host quits: the lowest id takes over and the others talk on.
    alice.engine.LeaveSession();
    ExpectMember(bob.chatWindow, WM_CHAT_MEMBER_LEFT, "alice", 1, "alice has left.");
    EXPECT_EQ(Next<CString>(bob.chatWindow, WM_CHAT_BECAME_HOST), CString("You have become the host\r\n"));
    ExpectMember(carol.chatWindow, WM_CHAT_MEMBER_LEFT, "alice", 1, "alice has left.");
    EXPECT_TRUE(bob.engine.IsHost());
    const CString onward = Tagged(CWSPChatTag::kToEverybody, "onward");
    EXPECT_EQ(carol.engine.SendToAll(onward), CDPChat::kSendOk);
    ExpectLine(bob.chatWindow, "carol", 3, onward);
    EXPECT_EQ(alice.engine.SendToAll(onward), CDPChat::kSendNoSession);
    EXPECT_EQ(bob.engine.GetMalformedCount() + carol.engine.GetMalformedCount(), 0u);
}

TEST(DPChatTest, NoRoomFoundHandsOverNoListOnTheThirdTick)
{
    Member dave("127.0.0.163", "127.0.0.164");
    dave.engine.StartSessionEnum(20);
    const auto list = dave.roomWindow.Wait(5s);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->message, WM_ROOM_SESSION_LIST);
    EXPECT_EQ(list->payload, nullptr);
    EXPECT_FALSE(dave.roomWindow.Wait(100ms)); // the timer stopped
    EXPECT_TRUE(dave.engine.GetSessionList().empty());
}

TEST(DPChatTest, AFullRoomSaysSoAndLeavesNoRoomOpen)
{
    Member alice("127.0.0.160", ""), bob("127.0.0.161", "127.0.0.160"), carol("127.0.0.162", "127.0.0.160");
    ASSERT_TRUE(alice.engine.HostRoom("Pair", "alice", 2));
    ASSERT_TRUE(bob.ListAndJoin("bob"));
    MessageBoxCapture boxes;
    const auto rooms = carol.ListRooms();
    ASSERT_TRUE(rooms);
    ASSERT_EQ(rooms->size(), 1u);
    EXPECT_EQ(rooms->front().m_dwCurrentPlayers, 2u);
    EXPECT_FALSE(carol.engine.JoinRoom(rooms->front().m_guidInstance, "carol"));
    EXPECT_EQ(boxes.texts, std::vector<CString>{"The room is full."});
    EXPECT_EQ(carol.engine.GetPlayerId(), 0u);
    EXPECT_FALSE(carol.engine.EnumLocalPlayers());
}

TEST(DPChatTest, OnlyTcpIpToADottedAddressOrTheLanIsOffered)
{
    MessageBoxCapture boxes;
    CDPChat engine(TestSettings("127.0.0.165"));
    EXPECT_FALSE(engine.CreateTcpAddress("")); // nothing created yet
    ASSERT_TRUE(engine.CreateDirectPlay());
    EXPECT_FALSE(engine.HostRoom("Lobby", "eve", 5)); // no connection chosen
    for (const CString& address : {CString("host.example"), CString("127.0.0"), CString(100, '1')})
        EXPECT_FALSE(engine.CreateTcpAddress(address)) << address;
    for (const CString& address : {CString(""), CString("127.0.0.165")})
        EXPECT_TRUE(engine.CreateTcpAddress(address)) << address;
    EXPECT_FALSE(engine.SelectServiceProvider(CDPChat::kServiceIpx));
    EXPECT_FALSE(engine.SelectServiceProvider(CDPChat::kServiceModem));
    const CString noProvider =
        "Could not select service provider\n\nYou must install the required network protocol  ";
    EXPECT_EQ(boxes.texts, (std::vector<CString>{noProvider, noProvider}));
    EXPECT_TRUE(engine.SelectServiceProvider(CDPChat::kServiceTcpIp));
    EXPECT_TRUE(engine.HostRoom("Lobby", "eve", 5));
    engine.Shutdown();
    EXPECT_EQ(engine.GetPlayerId(), 0u);
    EXPECT_EQ(engine.SendToAll("x"), CDPChat::kSendNoSession);
}

TEST(DPChatTest, ASearchWhoseQueryCannotBeSentHandsOverNoList)
{
    // The room window hears that nothing was found, and the search ends.
    const auto expectNoList = [](CDPChat& engine, CMessageQueue& roomWindow) {
        engine.StartSessionEnum(20);
        const auto list = roomWindow.Wait(5s);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->message, WM_ROOM_SESSION_LIST);
        EXPECT_EQ(list->payload, nullptr);
        EXPECT_FALSE(roomWindow.Wait(100ms)); // the timer stopped
        EXPECT_TRUE(engine.GetSessionList().empty());
    };
    {
        SCOPED_TRACE("no session");
        CMessageQueue roomWindow;
        CDPChat engine(TestSettings("127.0.0.165"));
        engine.SetRoomDlg(&roomWindow);
        expectNoList(engine, roomWindow);
    }
    {
        SCOPED_TRACE("asking the LAN from loopback, which has no broadcast address");
        Member eve("127.0.0.165", "");
        expectNoList(eve.engine, eve.roomWindow);
    }
}

} // namespace

// What of a received line waits for the window: its tag and at most 999
// bytes of text, cut on a character boundary.
TEST(DPChatTest, AWaitingLineKeepsItsTagAndWhatItsTextCanShow)
{
    const CString tag = "[{<MI:01 MV:100 ML:999 FC:255   0   0 FS: 20>}]";
    const CString accents = [] {
        CString text;
        for (int i = 0; i < 800; ++i)
            text += "\xC3\xA9"; // é, two bytes
        return text;
    }();
    const CString longTag = "[{<MI:01 MV:" + CString(300, ' ') + "100>}]";
    struct Case
    {
        const char* what;
        CString payload;
        CString kept;
    };
    const Case cases[] = {
        {"a short line stays whole", tag + "hello", tag + "hello"},
        {"999 bytes of text stay", tag + CString(999, 'x'), tag + CString(999, 'x')},
        {"a longer text is cut to 999 bytes", tag + CString(60000, 'x'), tag + CString(999, 'x')},
        {"and on a character boundary", tag + accents, tag + accents.Left(998)},
        {"text after a later marker counts as text", tag + ">}]" + CString(2000, 'y'),
         tag + ">}]" + CString(996, 'y')},
        {"a tag past 256 bytes is kept to them", longTag + "hello", longTag.Left(256)},
        {"no tag: 256 bytes", CString(5000, 'z'), CString(256, 'z')},
    };
    for (const Case& test : cases) {
        const CString kept = CDPChat::ShownPart(test.payload);
        EXPECT_EQ(kept.size(), test.kept.size()) << test.what;
        EXPECT_TRUE(kept == test.kept) << test.what;
    }
}

// A member whose window does not keep up: the lines of a member beyond its
// share of the bound are dropped and counted, the window is told once, and
// once it has caught up the lines wait again (and a later flood is told
// again).
TEST(DPChatTest, LinesBeyondTheWaitingBoundAreDroppedCountedAndToldOnce)
{
    Member alice("127.0.0.160", ""), bob("127.0.0.161", "127.0.0.160");
    ASSERT_TRUE(alice.engine.HostRoom("Flood", "alice", 4));
    ASSERT_TRUE(bob.ListAndJoin("bob"));
    ExpectMember(alice.chatWindow, WM_CHAT_MEMBER_JOINED, "bob", 2, "bob has joined.");

    // Bounded by the number of lines, then (with lines of the longest tag
    // and text) by their bytes.
    const CString shortLine = Tagged(CWSPChatTag::kToEverybody, "flood");
    const CString padded = "[{<MI:01 MV:" + CString(CDPChat::kMaxTagBytes - 50, ' ') + "100>}]";
    const CString longLine = padded.Left(CDPChat::kMaxTagBytes) + CString(5000, 'x');
    const std::size_t longBytes = CDPChat::ShownPart(longLine).size() + CString("alice").size();
    struct Flood
    {
        CString line;
        std::size_t waiting;
    };
    const Flood floods[] = {{shortLine, CDPChat::kMaxMemberLines},
                            {longLine, CDPChat::kMaxMemberBytes / longBytes}};
    ASSERT_LT(floods[1].waiting, CDPChat::kMaxMemberLines);
    std::uint64_t droppedBefore = 0;
    for (const Flood& flood : floods) {
        const std::size_t sent = flood.waiting + 100;
        for (std::size_t i = 0; i < sent; ++i)
            ASSERT_EQ(alice.engine.SendToAll(flood.line), CDPChat::kSendOk);
        ASSERT_TRUE(Eventually([&] { return bob.engine.GetDroppedLineCount() == droppedBefore + 100; }, 30s))
            << bob.engine.GetDroppedLineCount();
        droppedBefore += 100;
        ASSERT_EQ(bob.chatWindow.Size(), flood.waiting + 1);
        for (std::size_t i = 0; i < flood.waiting; ++i)
            ExpectLine(bob.chatWindow, "alice", 1, CDPChat::ShownPart(flood.line));
        EXPECT_EQ(Next<CString>(bob.chatWindow, WM_CHAT_LINES_DROPPED),
                  CString("Lines came faster than they could be shown; some were dropped."));
        // Caught up: a line waits again.
        ASSERT_EQ(alice.engine.SendToAll(shortLine), CDPChat::kSendOk);
        ExpectLine(bob.chatWindow, "alice", 1, shortLine);
        EXPECT_EQ(bob.engine.GetDroppedLineCount(), droppedBefore);
    }
    EXPECT_EQ(bob.engine.GetMalformedCount(), 0u);
}

// One member floods another's window, which does not keep up: the flood
// drops its own lines beyond its share, and every line of a third member
// that talks meanwhile waits for the window.
TEST(DPChatTest, AFloodingMemberDropsItsOwnLinesNotTheOthers)
{
    Member alice("127.0.0.160", ""), bob("127.0.0.161", "127.0.0.160"), carol("127.0.0.162", "127.0.0.160");
    ASSERT_TRUE(alice.engine.HostRoom("Flood", "alice", 4));
    ASSERT_TRUE(bob.ListAndJoin("bob"));
    ASSERT_TRUE(carol.ListAndJoin("carol"));
    ExpectMember(bob.chatWindow, WM_CHAT_MEMBER_JOINED, "carol", 3, "carol has joined.");

    // More than the whole bound, so that in one shared bound nobody else would fit.
    const std::size_t flood = CDPChat::kMaxWaitingLines + 100;
    const CString floodLine = Tagged(CWSPChatTag::kToEverybody, "flood");
    for (std::size_t i = 0; i < flood; ++i)
        ASSERT_EQ(carol.engine.SendToAll(floodLine), CDPChat::kSendOk);
    ASSERT_TRUE(
        Eventually([&] { return bob.engine.GetDroppedLineCount() == flood - CDPChat::kMaxMemberLines; }, 30s))
        << bob.engine.GetDroppedLineCount();
    const int honest = 36;
    for (int i = 0; i < honest; ++i)
        ASSERT_EQ(alice.engine.SendToAll(Tagged(CWSPChatTag::kToEverybody, StringFormat("line %d", i))),
                  CDPChat::kSendOk);
    ASSERT_TRUE(
        Eventually([&] { return bob.chatWindow.Size() == CDPChat::kMaxMemberLines + 1 + honest; }, 30s))
        << bob.chatWindow.Size();
    for (std::size_t i = 0; i < CDPChat::kMaxMemberLines; ++i)
        ExpectLine(bob.chatWindow, "carol", 3, floodLine);
    EXPECT_EQ(Next<CString>(bob.chatWindow, WM_CHAT_LINES_DROPPED),
              CString("Lines came faster than they could be shown; some were dropped."));
    for (int i = 0; i < honest; ++i)
        ExpectLine(bob.chatWindow, "alice", 1, Tagged(CWSPChatTag::kToEverybody, StringFormat("line %d", i)));
    EXPECT_EQ(bob.engine.GetDroppedLineCount(), flood - CDPChat::kMaxMemberLines);
}
