#include "PlayEventLog.h"
#include "tests/support/BroadcastNamespace.h"
#include "tests/support/Eventually.h"
#include "tests/support/PlayPeerProcess.h"
#include "tests/support/UdpPeer.h"

#include "platform/play/PlaySession.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// Sessions on 127.0.0.150-159, each on its own address: the discovery port
// (7960) and the link ports (7961-7990) are bound per address.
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
    explicit Member(const char* address) : Member(TestSettings(address)) {}
    explicit Member(const CPlaySettings& settings) : session(settings)
    {
        session.SetEvents(&log);
        EXPECT_TRUE(session.Start()) << settings.localAddress.c_str();
    }

    // The room that the host at that address announces, after one query.
    std::optional<CPlayRoom> FindRoom(const char* hostAddress)
    {
        EXPECT_TRUE(session.QueryRooms(hostAddress));
        if (!Eventually([this] { return !session.GetRooms().empty(); }, 10s))
            return std::nullopt;
        return session.GetRooms().front();
    }

    PlayResult JoinRoomAt(const char* hostAddress, const char* name)
    {
        const auto room = FindRoom(hostAddress);
        return room ? session.Join(room->instance, name) : PlayResult::NoSuchRoom;
    }

    PlayEventLog log; // outlives the session, which reports to it
    CPlaySession session;
};

std::vector<CString> Names(const std::vector<CPlayPlayer>& players)
{
    std::vector<CString> names;
    for (const CPlayPlayer& player : players)
        names.push_back(StringFormat("%u %s", player.id, player.name.c_str()));
    return names;
}

// The ids of this process's threads.
std::set<long> Threads()
{
    std::set<long> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(std::stol(entry.path().filename().string()));
    return ids;
}

// How often these threads were switched in, from /proc: each time a thread
// sleeps and wakes counts one.
long ContextSwitches(const std::vector<long>& threads)
{
    long total = 0;
    for (long id : threads) {
        std::ifstream status("/proc/self/task/" + std::to_string(id) + "/status");
        std::string field;
        long count = 0;
        while (status >> field)
            if ((field == "voluntary_ctxt_switches:" || field == "nonvoluntary_ctxt_switches:") &&
                status >> count)
                total += count;
    }
    return total;
}

// A session with nothing that runs on time sleeps until a command or a
// datagram wakes it: before any room, and once a room was left and its
// goodbyes are done. (It used to look at its sockets every 5 ms as long as
// the program ran, 100 wake-ups in the half second counted here.)
TEST(PlaySessionTest, ASessionWithNothingToDoSleeps)
{
    const std::set<long> before = Threads();
    Member host("127.0.0.150");
    std::vector<long> started;
    for (long id : Threads())
        if (!before.count(id))
            started.push_back(id);
    ASSERT_FALSE(started.empty());
    const auto wakeUpsWhileIdle = [&] {
        const long from = ContextSwitches(started);
        std::this_thread::sleep_for(500ms);
        return ContextSwitches(started) - from;
    };
    EXPECT_LT(wakeUpsWhileIdle(), 10) << "before any room";

    {
        Member guest("127.0.0.151");
        ASSERT_EQ(host.session.Host("Idle", "host", 4), PlayResult::Ok);
        ASSERT_EQ(guest.JoinRoomAt("127.0.0.150", "guest"), PlayResult::Ok);
        EXPECT_EQ(host.log.Next(), "joined 2 guest");
        ASSERT_EQ(guest.session.Send(kPlayAllPlayers, "hello"), PlayResult::Ok);
        EXPECT_EQ(host.log.Next(), "from 2: hello");
        guest.session.Leave();
        EXPECT_EQ(host.log.Next(), "left 2 guest");
    }
    host.session.Leave();
    // The goodbyes' moment, and the guest's link given up.
    std::this_thread::sleep_for(1s);
    EXPECT_LT(wakeUpsWhileIdle(), 10) << "after a room";
    EXPECT_FALSE(host.session.IsOpen());
}

TEST(PlaySessionTest, ThreeMembersListJoinTalkAndSeeJoinsAndLeaves)
{
    Member alice("127.0.0.150"), bob("127.0.0.151"), carol("127.0.0.152");
    ASSERT_EQ(alice.session.Host("Lobby", "alice", 10), PlayResult::Ok);
    EXPECT_TRUE(alice.session.IsHost());
    EXPECT_EQ(alice.session.GetOwnId(), 1u);

    const auto listed = bob.FindRoom("127.0.0.150");
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->name, "Lobby");
    EXPECT_EQ(listed->maxPlayers, 10u);
    EXPECT_EQ(listed->currentPlayers, 1u);
    EXPECT_EQ(listed->playerNames, std::vector<CString>{"alice"});
    EXPECT_EQ(listed->hostAddress, "127.0.0.150");
    ASSERT_EQ(bob.session.Join(listed->instance, "bob"), PlayResult::Ok);
    EXPECT_EQ(bob.session.GetOwnId(), 2u);
    EXPECT_FALSE(bob.session.IsHost());
    EXPECT_EQ(bob.session.GetRoomName(), "Lobby");
    EXPECT_EQ(alice.log.Next(), "joined 2 bob");

    const auto second = carol.FindRoom("127.0.0.150");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->currentPlayers, 2u);
    EXPECT_EQ(second->playerNames, (std::vector<CString>{"alice", "bob"}));
    ASSERT_EQ(carol.session.Join(second->instance, "carol"), PlayResult::Ok);
    EXPECT_EQ(alice.log.Next(), "joined 3 carol");
    EXPECT_EQ(bob.log.Next(), "joined 3 carol");
    const std::vector<CString> everyone{"1 alice", "2 bob", "3 carol"};
    EXPECT_EQ(Names(carol.session.GetPlayers()), everyone);
    EXPECT_TRUE(Eventually([&] { return Names(bob.session.GetPlayers()) == everyone; }, 10s));

    // To all: each of the others, in order.
    for (const char* line : {"one", "two", "three"})
        ASSERT_EQ(alice.session.Send(kPlayAllPlayers, line), PlayResult::Ok);
    for (Member* member : {&bob, &carol})
        for (const char* line : {"one", "two", "three"})
            EXPECT_EQ(member->log.Next(), std::string("from 1: ") + line);

    // To one: only that member; the next line to all shows the other got nothing.
    ASSERT_EQ(carol.session.Send(2, "psst"), PlayResult::Ok);
    ASSERT_EQ(carol.session.Send(kPlayAllPlayers, "all"), PlayResult::Ok);
    EXPECT_EQ(bob.log.Next(), "from 3: psst");
    EXPECT_EQ(bob.log.Next(), "from 3: all");
    EXPECT_EQ(alice.log.Next(), "from 3: all");
    EXPECT_EQ(carol.session.Send(9, "nobody"), PlayResult::NoSuchPlayer);

    bob.session.Leave();
    EXPECT_FALSE(bob.session.IsOpen());
    EXPECT_EQ(alice.log.Next(), "left 2 bob");
    EXPECT_EQ(carol.log.Next(), "left 2 bob");
    EXPECT_EQ(alice.session.Send(2, "gone"), PlayResult::NoSuchPlayer);
    EXPECT_EQ(alice.session.GetMalformedCount() + bob.session.GetMalformedCount() +
                  carol.session.GetMalformedCount(),
              0u);
}

TEST(PlaySessionTest, LowestIdTakesOverWhenTheHostLeaves)
{
    Member alice("127.0.0.150"), bob("127.0.0.151"), carol("127.0.0.152"), dave("127.0.0.153");
    ASSERT_EQ(alice.session.Host("Lobby", "alice", 10), PlayResult::Ok);
    ASSERT_EQ(bob.JoinRoomAt("127.0.0.150", "bob"), PlayResult::Ok);
    ASSERT_EQ(carol.JoinRoomAt("127.0.0.150", "carol"), PlayResult::Ok);
    EXPECT_EQ(bob.log.Next(), "joined 3 carol");

    alice.session.Leave();
    EXPECT_EQ(bob.log.Next(), "left 1 alice");
    EXPECT_EQ(bob.log.Next(), "host");
    EXPECT_EQ(carol.log.Next(), "left 1 alice");
    EXPECT_TRUE(bob.session.IsHost());
    EXPECT_FALSE(carol.session.IsHost());

    ASSERT_EQ(carol.session.Send(kPlayAllPlayers, "still here"), PlayResult::Ok);
    EXPECT_EQ(bob.log.Next(), "from 3: still here");

    // The new host lists the room and admits newcomers; ids are never given twice.
    const auto room = dave.FindRoom("127.0.0.151");
    ASSERT_TRUE(room);
    EXPECT_EQ(room->playerNames, (std::vector<CString>{"bob", "carol"}));
    ASSERT_EQ(dave.session.Join(room->instance, "dave"), PlayResult::Ok);
    EXPECT_EQ(dave.session.GetOwnId(), 4u);
    EXPECT_EQ(bob.log.Next(), "joined 4 dave");
    EXPECT_EQ(carol.log.Next(), "joined 4 dave");
    ASSERT_EQ(dave.session.Send(kPlayAllPlayers, "hi"), PlayResult::Ok);
    EXPECT_EQ(bob.log.Next(), "from 4: hi");
    EXPECT_EQ(carol.log.Next(), "from 4: hi");
    EXPECT_EQ(carol.log.Pending(), 0u);
}

// Lines sent faster than they are acknowledged wait behind the ones in flight
// and go out together; from several members at once, each still arrives once
// and in the order its sender sent it.
TEST(PlaySessionTest, BurstsFromSeveralMembersAtOnceArriveWholeAndInOrder)
{
    Member alice("127.0.0.150"), bob("127.0.0.151"), carol("127.0.0.152");
    ASSERT_EQ(alice.session.Host("Lobby", "alice", 10), PlayResult::Ok);
    ASSERT_EQ(bob.JoinRoomAt("127.0.0.150", "bob"), PlayResult::Ok);
    ASSERT_EQ(carol.JoinRoomAt("127.0.0.150", "carol"), PlayResult::Ok);
    EXPECT_EQ(alice.log.Next(), "joined 2 bob");
    EXPECT_EQ(alice.log.Next(), "joined 3 carol");
    EXPECT_EQ(bob.log.Next(), "joined 3 carol");

    constexpr int kLines = 2000;
    std::vector<Member*> members{&alice, &bob, &carol};
    std::vector<std::thread> senders;
    for (Member* member : members)
        senders.emplace_back([member] {
            for (int k = 0; k < kLines; ++k)
                ASSERT_EQ(member->session.Send(kPlayAllPlayers, std::to_string(k)), PlayResult::Ok);
        });
    for (auto& sender : senders)
        sender.join();

    for (std::size_t i = 0; i < members.size(); ++i) {
        std::vector<int> next(members.size() + 1, 0); // by sender id
        for (int got = 0; got < 2 * kLines; ++got) {
            const std::string event = members[i]->log.Next();
            unsigned from = 0;
            int line = -1;
            ASSERT_EQ(std::sscanf(event.c_str(), "from %u: %d", &from, &line), 2) << event;
            ASSERT_TRUE(from >= 1 && from <= members.size() && from != i + 1) << event;
            ASSERT_EQ(line, next[from]++) << "member " << i + 1 << " from " << from;
        }
        EXPECT_EQ(members[i]->log.Pending(), 0u);
    }
}

// A member that leaves while another thread sends: every send is either
// taken or refused as not open, and the others hear the leave after the
// lines it took.
TEST(PlaySessionTest, LinesSentWhileLeavingAreTakenOrRefused)
{
    Member alice("127.0.0.150"), bob("127.0.0.151");
    ASSERT_EQ(alice.session.Host("Lobby", "alice", 10), PlayResult::Ok);
    ASSERT_EQ(bob.JoinRoomAt("127.0.0.150", "bob"), PlayResult::Ok);
    EXPECT_EQ(alice.log.Next(), "joined 2 bob");

    std::atomic<int> taken{0};
    std::thread sender([&] {
        for (int k = 0;; ++k) {
            const PlayResult result = bob.session.Send(kPlayAllPlayers, std::to_string(k));
            if (result != PlayResult::Ok) {
                EXPECT_EQ(result, PlayResult::NotOpen);
                return;
            }
            taken = k + 1;
        }
    });
    ASSERT_TRUE(Eventually([&] { return taken > 100; }, 10s));
    bob.session.Leave();
    sender.join();
    for (int k = 0; k < taken; ++k)
        ASSERT_EQ(alice.log.Next(), "from 2: " + std::to_string(k));
    EXPECT_EQ(alice.log.Next(), "left 2 bob");
}

TEST(PlaySessionTest, ADeadHostIsGivenUpAndTheRoomGoesOn)
{
    CPlayPeerProcess peer(PLAY_PEER, {"127.0.0.155", "Lobby", "ghost", "10", "600"});
    ASSERT_TRUE(peer.WaitReady());
    Member bob("127.0.0.156"), carol("127.0.0.157");
    ASSERT_EQ(bob.JoinRoomAt("127.0.0.155", "bob"), PlayResult::Ok);
    ASSERT_EQ(carol.JoinRoomAt("127.0.0.155", "carol"), PlayResult::Ok);
    EXPECT_EQ(bob.log.Next(), "joined 3 carol");

    peer.Kill();
    EXPECT_EQ(bob.log.Next(), "left 1 ghost");
    EXPECT_EQ(bob.log.Next(), "host");
    EXPECT_EQ(carol.log.Next(), "left 1 ghost");
    ASSERT_EQ(bob.session.Send(kPlayAllPlayers, "alone now"), PlayResult::Ok);
    EXPECT_EQ(carol.log.Next(), "from 2: alone now");
    EXPECT_EQ(Names(carol.session.GetPlayers()), (std::vector<CString>{"2 bob", "3 carol"}));
}

// Loopback has no broadcast: the test runs itself again in a network
// namespace whose one link holds 10.9.0.1 and 10.9.0.2 and which has no
// default route, as on a LAN without a gateway.
TEST(PlaySessionBroadcastTest, ARoomIsFoundOnALanWithoutADefaultRoute)
{
    if (!std::getenv("TW_BROADCAST_NAMESPACE")) {
        RunSelfInBroadcastNamespace("PlaySessionBroadcastTest.ARoomIsFoundOnALanWithoutADefaultRoute");
        return;
    }
    // Both bind every address, as they do unless an address is fixed: the
    // limited broadcast (255.255.255.255) has no route to go by.
    Member alice(""), bob("");
    ASSERT_EQ(alice.session.Host("Lobby", "alice", 10), PlayResult::Ok);
    ASSERT_TRUE(bob.session.QueryRooms(""));
    ASSERT_TRUE(Eventually([&] { return !bob.session.GetRooms().empty(); }, 10s));
    const CPlayRoom room = bob.session.GetRooms().front();
    EXPECT_EQ(room.name, "Lobby");
    ASSERT_EQ(bob.session.Join(room.instance, "bob"), PlayResult::Ok);
    EXPECT_EQ(alice.log.Next(), "joined 2 bob");
}

TEST(PlaySessionTest, ASearchOfTheLanFromLoopbackCannotBeSent)
{
    // Loopback has no broadcast address to ask on.
    Member bob("127.0.0.151");
    EXPECT_FALSE(bob.session.QueryRooms(""));
    EXPECT_TRUE(bob.session.QueryRooms("127.0.0.150"));
}

TEST(PlaySessionTest, ASearchOfTheLanAlsoAsksTheListedPeers)
{
    // Without broadcast the listed peers are asked one by one; a peer that
    // hosts nothing stays silent.
    Member alice("127.0.0.150");
    CPlaySettings settings = TestSettings("127.0.0.151");
    settings.lanPeers = {"127.0.0.152", "not an address", "127.0.0.150"};
    Member bob(settings);
    ASSERT_EQ(alice.session.Host("Lobby", "alice", 10), PlayResult::Ok);
    ASSERT_TRUE(bob.session.QueryRooms(""));
    ASSERT_TRUE(Eventually([&] { return !bob.session.GetRooms().empty(); }, 10s));
    const CPlayRoom room = bob.session.GetRooms().front();
    EXPECT_EQ(room.name, "Lobby");
    EXPECT_EQ(room.hostAddress, "127.0.0.150");
    EXPECT_EQ(bob.session.Join(room.instance, "bob"), PlayResult::Ok);
}

TEST(PlaySessionTest, AFullRoomRefusesTheNextJoiner)
{
    Member alice("127.0.0.150"), bob("127.0.0.151"), carol("127.0.0.152");
    ASSERT_EQ(alice.session.Host("Pair", "alice", 2), PlayResult::Ok);
    ASSERT_EQ(bob.JoinRoomAt("127.0.0.150", "bob"), PlayResult::Ok);
    EXPECT_EQ(carol.JoinRoomAt("127.0.0.150", "carol"), PlayResult::RoomFull);
    EXPECT_FALSE(carol.session.IsOpen());
    EXPECT_EQ(alice.log.Next(), "joined 2 bob");
    EXPECT_EQ(alice.session.Send(kPlayAllPlayers, "still two"), PlayResult::Ok);
    EXPECT_EQ(bob.log.Next(), "from 1: still two");
    EXPECT_EQ(alice.log.Next(200ms), "");
}

// ---- malformed input ----

std::string Bytes(std::initializer_list<int> bytes)
{
    std::string out;
    for (int byte : bytes)
        out.push_back(static_cast<char>(byte));
    return out;
}

std::string Name(const std::string& name)
{
    return static_cast<char>(name.size()) + name;
}

// Every discovery query is padded to this size; no answer is longer.
constexpr std::size_t kQueryBytes = 1024;
// The version byte of discovery datagrams (after the magic "TWPL").
constexpr int kVersion = 2;

// The same datagram as an older version wrote it.
std::string WithVersion(std::string datagram, int version)
{
    datagram[4] = static_cast<char>(version);
    return datagram;
}

// A discovery query as a member writes it.
std::string Query(const std::string& nonce)
{
    std::string query = "TWPL" + Bytes({kVersion, 1}) + nonce;
    query.resize(kQueryBytes, '\0');
    return query;
}

// A discovery answer as a host writes it: `listed` names of `players` (the
// same number unless given), for the room numbered `room`.
std::string Answer(const std::string& nonce, int maxPlayers, const std::string& names, int listed,
                   int players = -1, int room = 0)
{
    return "TWPL" + Bytes({kVersion, 2}) + nonce + std::string(14, '\x11') + Bytes({room >> 8, room & 0xFF}) +
           Bytes({0x1f, 0x19}) + Bytes({0, maxPlayers}) + Name("Room") +
           static_cast<char>(players < 0 ? listed : players) + static_cast<char>(listed) + names;
}

TEST(PlaySessionTest, MalformedDiscoveryDatagramsAreDroppedAndCounted)
{
    Member alice("127.0.0.150"), bob("127.0.0.151");
    ASSERT_EQ(alice.session.Host("Lobby", "alice", 10), PlayResult::Ok);

    // Queries to the host's discovery port.
    const std::string nonce = Bytes({1, 2, 3, 4});
    const std::string queries[] = {
        "",
        "TWPL",
        "TWPX" + Bytes({kVersion, 1}) + nonce,       // wrong magic
        WithVersion(Query(nonce), kVersion + 1),     // unknown version
        WithVersion(Query(nonce), 1),                // the version before padding was asked for
        WithVersion(Query(nonce), 1).substr(0, 10),  // as that version wrote it
        "TWPL" + Bytes({kVersion, 2}) + nonce,       // an answer, not a query
        "TWPL" + Bytes({kVersion, 1}) + nonce + "x", // trailing byte
        "TWPL" + Bytes({kVersion, 1, 0, 0}),         // nonce cut short
        "TWPL" + Bytes({kVersion, 1}) + nonce,       // not padded: its answer would be larger
        Query(nonce).substr(0, kQueryBytes - 1),
        Query(nonce) + '\0',
        Query(nonce).replace(kQueryBytes - 1, 1, 1, 'x'), // padding that is not zero
    };
    CUdpPeer raw("127.0.0.158", 0);
    EXPECT_TRUE(raw.Bound());
    const sockaddr_in discovery = CUdpPeer::Address("127.0.0.150", kPlayDiscoveryPort);
    std::uint64_t expected = 0;
    for (const std::string& query : queries) {
        raw.SendTo(discovery, query);
        ++expected;
        EXPECT_TRUE(Eventually([&] { return alice.session.GetMalformedCount() == expected; }, 10s))
            << expected;
    }
    // The host still answers a well-formed query, never with more bytes than it took.
    EXPECT_TRUE(bob.FindRoom("127.0.0.150"));
    raw.SendTo(discovery, Query(nonce));
    const std::string answer = raw.Receive().value_or("");
    EXPECT_FALSE(answer.empty());
    EXPECT_LE(answer.size(), kQueryBytes);

    // Answers to a member's query, from a pretended host.
    CUdpPeer fakeHost("127.0.0.159", kPlayDiscoveryPort);
    EXPECT_TRUE(fakeHost.Bound());
    ASSERT_TRUE(bob.session.QueryRooms("127.0.0.159"));
    const std::string query = fakeHost.Receive().value_or("");
    const sockaddr_in querier = fakeHost.LastSender();
    ASSERT_EQ(query.size(), kQueryBytes);
    const std::string asked = query.substr(6, 4);
    const std::string answers[] = {
        WithVersion(Answer(asked, 10, Name("ann"), 1), 1),         // of the version before
        Answer(asked, 10, Name("ann"), 1).substr(0, 30),           // cut short
        Answer(asked, 10, Name("ann"), 2),                         // fewer names than counted
        Answer(asked, 10, Name("ann") + "x", 1),                   // trailing byte
        Answer(asked, 10, Bytes({0}), 1),                          // empty name
        Answer(asked, 10, Bytes({200}) + "ann", 1),                // name longer than what is left
        Answer(asked, 10, Bytes({3}) + std::string("a\0b", 3), 1), // zero byte in a name
        Answer(asked, 1, Name("ann"), 1),                          // limit below two
        Answer(asked, 2, Name("a") + Name("b") + Name("c"), 3),    // more players than the limit
        Answer(asked, 10, Name(std::string(64, 'n')), 1),          // name over 63 bytes
        Answer(asked, 10, Name("ann") + Name("bo"), 2, 1),         // more names than players
        Answer(
            asked, 40,
            [] { // longer than a query
                std::string names;
                for (int i = 0; i < 20; ++i)
                    names += Name(std::string(60, static_cast<char>('a' + i)));
                return names;
            }(),
            20),
    };
    const std::uint64_t before = bob.session.GetMalformedCount();
    expected = before;
    for (const std::string& answer : answers) {
        fakeHost.SendTo(querier, answer);
        ++expected;
        EXPECT_TRUE(Eventually([&] { return bob.session.GetMalformedCount() == expected; }, 10s))
            << expected - before;
    }
    // A well-formed answer to another query is ignored, not counted.
    fakeHost.SendTo(querier, Answer(Bytes({9, 9, 9, 9}), 10, Name("old"), 1));
    // A room with more players than the answer had room to name.
    fakeHost.SendTo(querier, Answer(asked, 10, Name("ann"), 1, 5));
    ASSERT_TRUE(Eventually([&] { return !bob.session.GetRooms().empty(); }, 10s));
    const auto rooms = bob.session.GetRooms();
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].playerNames, std::vector<CString>{"ann"});
    EXPECT_EQ(rooms[0].currentPlayers, 5u);
    EXPECT_EQ(rooms[0].hostAddress, "127.0.0.159");
    EXPECT_EQ(bob.session.GetMalformedCount(), expected);
}

// A query's source may be forged, so a host answers no system port and gives
// each address only its share of the answers: a burst from one address draws
// a few, and another querier is still answered.
TEST(PlaySessionTest, DiscoveryAnswersGoToNoSystemPortAndEachAddressGetsItsShare)
{
    Member alice("127.0.0.150"), bob("127.0.0.151");
    ASSERT_EQ(alice.session.Host("Lobby", "alice", 10), PlayResult::Ok);
    const sockaddr_in discovery = CUdpPeer::Address("127.0.0.150", kPlayDiscoveryPort);
    const std::string query = Query(Bytes({1, 2, 3, 4}));

    constexpr int kBurst = 40;
    CUdpPeer flooder("127.0.0.157", 0);
    EXPECT_TRUE(flooder.Bound());
    for (int i = 0; i < kBurst; ++i)
        flooder.SendTo(discovery, query);
    int answered = 0;
    while (flooder.Receive(300ms))
        ++answered;
    EXPECT_GE(answered, 1);
    EXPECT_LT(answered, kBurst);
    EXPECT_TRUE(bob.FindRoom("127.0.0.150"));

    // Skipped without the right to bind a system port.
    CUdpPeer system("127.0.0.156", 999);
    if (system.Bound()) {
        CUdpPeer ordinary("127.0.0.156", 0);
        EXPECT_TRUE(ordinary.Bound());
        system.SendTo(discovery, query);
        ordinary.SendTo(discovery, query);
        EXPECT_TRUE(ordinary.Receive());
        EXPECT_FALSE(system.Receive(0ms));
    }
}

TEST(PlaySessionTest, TheRoomListTakesOneRoomPerAddressAndRoomAndAtMost256)
{
    Member bob("127.0.0.151");
    CUdpPeer fakeHost("127.0.0.159", kPlayDiscoveryPort);
    EXPECT_TRUE(fakeHost.Bound());
    ASSERT_TRUE(bob.session.QueryRooms("127.0.0.159"));
    const std::string asked = fakeHost.Receive().value_or("").substr(6, 4);
    const sockaddr_in querier = fakeHost.LastSender();
    // Answers from an address of their own (127.0.2.0 and on, by number).
    const auto answerFrom = [&](int address, int room, int players) {
        CUdpPeer raw(StringFormat("127.0.%d.%d", 2 + address / 256, address % 256).c_str(), 0);
        EXPECT_TRUE(raw.Bound());
        raw.SendTo(querier, Answer(asked, 10, Name("ann"), 1, players, room));
    };
    // Datagrams are read in order: once a malformed one sent last is counted,
    // every answer before it has been taken or left out. (Floods go in steps
    // of 50, which the socket's buffer holds.)
    const auto allRead = [&] {
        const std::uint64_t before = bob.session.GetMalformedCount();
        fakeHost.SendTo(querier, "TWPL");
        return Eventually([&] { return bob.session.GetMalformedCount() == before + 1; }, 10s);
    };
    const auto listed = [&] {
        std::vector<std::string> rooms;
        for (const CPlayRoom& room : bob.session.GetRooms())
            rooms.push_back(StringFormat("%s %d %u", room.hostAddress.c_str(), room.instance.bytes[15],
                                         room.currentPlayers));
        return rooms;
    };

    // Many rooms from one address: the first is listed, and updated by a
    // later answer about it.
    for (int room = 0; room < 300; ++room) {
        fakeHost.SendTo(querier, Answer(asked, 10, Name("ann"), 1, 1, room));
        if (room % 50 == 49) {
            ASSERT_TRUE(allRead());
        }
    }
    fakeHost.SendTo(querier, Answer(asked, 10, Name("ann"), 1, 3, 0));
    ASSERT_TRUE(allRead());
    EXPECT_EQ(listed(), std::vector<std::string>{"127.0.0.159 0 3"});

    // A room already listed is not taken again from another address.
    answerFrom(1, 0, 9);
    answerFrom(2, 7, 2);
    ASSERT_TRUE(allRead());
    EXPECT_EQ(listed(), (std::vector<std::string>{"127.0.0.159 0 3", "127.0.2.2 7 2"}));

    // Answers from more addresses than the list holds.
    for (int address = 3; address < 400; ++address) {
        answerFrom(address, 1000 + address, 1);
        if (address % 50 == 49) {
            ASSERT_TRUE(allRead());
        }
    }
    ASSERT_TRUE(allRead());
    EXPECT_EQ(bob.session.GetRooms().size(), 256u);
}

// Only the host admits members. A stranger who knows the room links to a
// member and says hello as the next member to come, before it comes: the
// member waits for the host to announce that member, and when it is another
// address that joins, the stranger never becomes a member and its line is
// never shown; the real member links and talks.
TEST(PlaySessionTest, AHelloSpeaksOnlyForAMemberTheHostAnnouncedFromItsAddress)
{
    Member alice("127.0.0.150"), bob("127.0.0.151"), carol("127.0.0.152");
    ASSERT_EQ(alice.session.Host("Lobby", "alice", 10), PlayResult::Ok);
    const auto room = bob.FindRoom("127.0.0.150");
    ASSERT_TRUE(room);
    ASSERT_EQ(bob.session.Join(room->instance, "bob"), PlayResult::Ok);
    EXPECT_EQ(alice.log.Next(), "joined 2 bob");

    ENetAddress any{};
    any.host = htonl(0x7f00009e); // 127.0.0.158
    ENetHost* client = enet_host_create(&any, 1, 1, 0, 0);
    ASSERT_NE(client, nullptr);
    ENetAddress bobAddress{};
    enet_address_set_host_ip(&bobAddress, "127.0.0.151");
    bobAddress.port = bob.session.GetLinkPort();
    ENetPeer* link = enet_host_connect(client, &bobAddress, 1, 0);
    ENetEvent event;
    ASSERT_GT(enet_host_service(client, &event, 5000), 0);
    ASSERT_EQ(event.type, ENET_EVENT_TYPE_CONNECT);
    // Bob keeps what the link sends after its hello, as a joiner's, but only
    // so much: the largest lines take it up, and one more is dropped. An
    // unknown type last: once it is counted, bob has read what came before.
    const std::string guid(reinterpret_cast<const char*>(room->instance.bytes.data()), 16);
    std::vector<std::string> messages{
        Bytes({13}) + guid + Bytes({0, 0, 0, 3}) + Name("carol"), // hello as member 3
        Bytes({15}) + "I am carol",                               // a line
    };
    for (int i = 0; i < 4; ++i)
        messages.push_back(Bytes({15}) + std::string(kPlayMaxMessageBytes, 'x'));
    messages.push_back(Bytes({99}));
    for (const std::string& message : messages)
        enet_peer_send(link, 0,
                       enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(client);
    EXPECT_TRUE(Eventually(
        [&] {
            enet_host_service(client, &event, 0);
            return bob.session.GetMalformedCount() == 2;
        },
        10s));

    ASSERT_EQ(carol.JoinRoomAt("127.0.0.150", "carol"), PlayResult::Ok);
    EXPECT_EQ(bob.log.Next(), "joined 3 carol");
    ASSERT_EQ(carol.session.Send(kPlayAllPlayers, "hello from carol"), PlayResult::Ok);
    EXPECT_EQ(bob.log.Next(), "from 3: hello from carol");
    EXPECT_EQ(bob.log.Pending(), 0u);
    EXPECT_EQ(Names(bob.session.GetPlayers()), (std::vector<CString>{"1 alice", "2 bob", "3 carol"}));
    enet_peer_reset(link);
    enet_host_destroy(client);
}

// A joiner may link to a member and say hello (and a line) before the host's
// announcement of it reaches that member: the member keeps them until the
// announcement comes, and then takes the joiner and its line.
TEST(PlaySessionTest, AHelloBeforeTheHostsAnnouncementWaitsForIt)
{
    // Bob gives the joiner's link, a stranger's until the announcement,
    // long enough even on a loaded machine.
    CPlaySettings patient = TestSettings("127.0.0.151");
    patient.connectTimeout = 15s;
    Member alice("127.0.0.150"), bob(patient);
    ASSERT_EQ(alice.session.Host("Lobby", "alice", 10), PlayResult::Ok);
    const auto room = bob.FindRoom("127.0.0.150");
    ASSERT_TRUE(room);
    ASSERT_EQ(bob.session.Join(room->instance, "bob"), PlayResult::Ok);
    EXPECT_EQ(alice.log.Next(), "joined 2 bob");

    // The joiner, written by hand: first to bob, then to the host.
    ENetAddress any{};
    any.host = htonl(0x7f00009e); // 127.0.0.158
    ENetHost* client = enet_host_create(&any, 2, 1, 0, 0);
    ASSERT_NE(client, nullptr);
    const auto connect = [&](const char* address, WORD port) {
        ENetAddress to{};
        enet_address_set_host_ip(&to, address);
        to.port = port;
        ENetPeer* peer = enet_host_connect(client, &to, 1, 0);
        ENetEvent event;
        EXPECT_GT(enet_host_service(client, &event, 5000), 0);
        EXPECT_EQ(event.type, ENET_EVENT_TYPE_CONNECT);
        return peer;
    };
    const auto send = [&](ENetPeer* peer, const std::string& message) {
        enet_peer_send(peer, 0,
                       enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(client);
    };
    const std::string guid(reinterpret_cast<const char*>(room->instance.bytes.data()), 16);
    ENetPeer* toBob = connect("127.0.0.151", bob.session.GetLinkPort());
    send(toBob, Bytes({13}) + guid + Bytes({0, 0, 0, 3}) + Name("dave"));
    send(toBob, Bytes({15}) + "early");
    ENetPeer* toHost = connect("127.0.0.150", alice.session.GetLinkPort());
    send(toHost, Bytes({10}) + guid + Name("dave"));
    ENetEvent event;
    const auto serviced = [&](const std::function<std::string()>& next) {
        std::string got;
        Eventually(
            [&] {
                // What the host sends (its welcome) is read and let go.
                if (enet_host_service(client, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
                got = next();
                return !got.empty();
            },
            10s);
        return got;
    };
    EXPECT_EQ(serviced([&] { return alice.log.Next(0ms); }), "joined 3 dave");
    EXPECT_EQ(serviced([&] { return bob.log.Next(0ms); }), "joined 3 dave");
    EXPECT_EQ(serviced([&] { return bob.log.Next(0ms); }), "from 3: early");
    enet_peer_reset(toBob);
    enet_peer_reset(toHost);
    enet_host_destroy(client);
}

TEST(PlaySessionTest, MalformedSessionMessagesAreDroppedAndCounted)
{
    Member alice("127.0.0.150"), bob("127.0.0.151");
    ASSERT_EQ(alice.session.Host("Lobby", "alice", 10), PlayResult::Ok);

    // A link from outside the room, sending what no member would.
    ENetAddress any{};
    any.host = htonl(0x7f00009e); // 127.0.0.158
    ENetHost* client = enet_host_create(&any, 1, 1, 0, 0);
    ASSERT_NE(client, nullptr);
    ENetAddress hostAddress{};
    enet_address_set_host_ip(&hostAddress, "127.0.0.150");
    hostAddress.port = alice.session.GetLinkPort();
    ENetPeer* link = enet_host_connect(client, &hostAddress, 1, 0);
    ENetEvent event;
    ASSERT_GT(enet_host_service(client, &event, 5000), 0);
    ASSERT_EQ(event.type, ENET_EVENT_TYPE_CONNECT);

    const std::string guid(16, '\x42');
    const std::string messages[] = {
        "",                                                   // no type
        Bytes({99}),                                          // unknown type
        Bytes({10}) + guid.substr(0, 5),                      // join cut short
        Bytes({10}) + guid + Bytes({200}) + "bob",            // name longer than the message
        Bytes({10}) + guid + Bytes({0}),                      // empty name
        Bytes({10}) + guid + Name("bob") + "x",               // trailing byte
        Bytes({11}) + guid + Bytes({0, 0, 0, 2, 0, 0, 0, 1}), // welcome to a host that joins nobody
        Bytes({12, 1}),                                       // refusal to a host that asked nothing
        Bytes({13}) + guid + Bytes({0, 0, 0, 0}) + Name("x"), // hello with id 0
        Bytes({13}) + guid + Bytes({0, 0, 0, 7}) + Name("x"), // hello naming another room
        Bytes({14, 0, 0, 0, 5}) + Name("x") + Bytes({127, 0, 0, 1, 0x1f, 0x20}), // announce from a non-host
        Bytes({15}) + "hello", // data from a link that is no member
        Bytes({16}),           // goodbye from a link that is no member
    };
    std::uint64_t expected = 0;
    for (const std::string& message : messages) {
        enet_peer_send(link, 0,
                       enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(client);
        ++expected;
        EXPECT_TRUE(Eventually(
            [&] {
                enet_host_service(client, &event, 0);
                return alice.session.GetMalformedCount() == expected;
            },
            10s))
            << "message " << expected;
    }
    enet_peer_reset(link);
    enet_host_destroy(client);

    // The room is unharmed: nobody was announced, a real member joins and talks.
    ASSERT_EQ(bob.JoinRoomAt("127.0.0.150", "bob"), PlayResult::Ok);
    EXPECT_EQ(alice.log.Next(), "joined 2 bob");
    ASSERT_EQ(bob.session.Send(kPlayAllPlayers, "fine"), PlayResult::Ok);
    EXPECT_EQ(alice.log.Next(), "from 2: fine");
    EXPECT_EQ(Names(alice.session.GetPlayers()), (std::vector<CString>{"1 alice", "2 bob"}));
}

// ---- link slots ----

// Connects to a room's host from outside, never getting as far as a join: each
// ENet host holds `links` connects from its own address (the first one given,
// then the next ones). With `answer` false
// the hosts are never serviced after the first datagram, so the handshake
// never finishes (as with forged connects); with `answer` true a thread
// services them, so they finish the handshake and then keep their links alive
// saying nothing.
class Strangers
{
public:
    Strangers(const char* hostAddress, WORD hostPort, const char* firstAddress, int addresses, int links,
              bool answer)
    {
        in_addr first{};
        inet_pton(AF_INET, firstAddress, &first);
        ENetAddress target{};
        enet_address_set_host_ip(&target, hostAddress);
        target.port = hostPort;
        for (int i = 0; i < addresses; ++i) {
            ENetAddress own{};
            own.host = htonl(ntohl(first.s_addr) + static_cast<std::uint32_t>(i));
            ENetHost* host = enet_host_create(&own, static_cast<std::size_t>(links), 1, 0, 0);
            EXPECT_NE(host, nullptr) << i;
            if (!host)
                continue;
            m_hosts.push_back(host);
            for (int link = 0; link < links; ++link)
                enet_host_connect(host, &target, 1, 0);
            enet_host_flush(host);
        }
        if (answer)
            m_servicing = std::thread([this] {
                while (!m_stop) {
                    ENetEvent event;
                    for (ENetHost* host : m_hosts)
                        while (enet_host_service(host, &event, 0) > 0)
                            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                                enet_packet_destroy(event.packet);
                    std::this_thread::sleep_for(2ms);
                }
            });
    }
    ~Strangers()
    {
        m_stop = true;
        if (m_servicing.joinable())
            m_servicing.join();
        for (ENetHost* host : m_hosts)
            enet_host_destroy(host);
    }
    // Links that finished the handshake, as the strangers see them.
    int Connected() const
    {
        int connected = 0;
        for (ENetHost* host : m_hosts)
            for (std::size_t i = 0; i < host->peerCount; ++i)
                connected += host->peers[i].state == ENET_PEER_STATE_CONNECTED ? 1 : 0;
        return connected;
    }

private:
    std::vector<ENetHost*> m_hosts;
    std::atomic<bool> m_stop{false};
    std::thread m_servicing;
};

struct StrangerCase
{
    const char* name;
    const char* from; // the strangers' first address
    int addresses;
    int linksEach;
    bool finishHandshake;
};

void PrintTo(const StrangerCase& which, std::ostream* out)
{
    *out << which.name;
}

const StrangerCase kStrangerCases[] = {
    {"ForgedConnectsFromOneAddress", "127.0.1.1", 1, 100, false},
    {"ForgedConnectsFromManyAddresses", "127.0.1.1", 100, 1, false},
    {"LinksThatNeverJoin", "127.0.1.1", 24, 4, true},
    // The joiner's own address is used up by forged connects until they time
    // out, well within the joiner's wait.
    {"ForgedConnectsFromTheJoinersAddress", "127.0.0.151", 1, 100, false},
};

class PlayStrangerTest : public ::testing::TestWithParam<StrangerCase>
{
};

TEST_P(PlayStrangerTest, AJoinerGetsInWhileStrangersHoldLinksOpen)
{
    const StrangerCase& which = GetParam();
    // The joiner waits as long as by default, so that a connect that goes
    // unanswered is tried again.
    CPlaySettings joiner = TestSettings("127.0.0.151");
    joiner.connectTimeout = CPlaySettings{}.connectTimeout;
    joiner.peerTimeout = CPlaySettings{}.peerTimeout;
    Member alice("127.0.0.150"), bob(joiner);
    ASSERT_EQ(alice.session.Host("Lobby", "alice", 10), PlayResult::Ok);
    const auto room = bob.FindRoom("127.0.0.150");
    ASSERT_TRUE(room);

    Strangers strangers("127.0.0.150", alice.session.GetLinkPort(), which.from, which.addresses,
                        which.linksEach, which.finishHandshake);
    // Their connects reach the host before the joiner's; those that finish
    // the handshake are in before the joiner comes.
    if (which.finishHandshake) {
        ASSERT_TRUE(Eventually([&] { return strangers.Connected() >= 8; }, 10s));
    }

    ASSERT_EQ(bob.session.Join(room->instance, "bob"), PlayResult::Ok);
    EXPECT_EQ(alice.log.Next(), "joined 2 bob");
    ASSERT_EQ(bob.session.Send(kPlayAllPlayers, "in"), PlayResult::Ok);
    EXPECT_EQ(alice.log.Next(), "from 2: in");
    EXPECT_EQ(Names(alice.session.GetPlayers()), (std::vector<CString>{"1 alice", "2 bob"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayStrangerTest, ::testing::ValuesIn(kStrangerCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Leaving while a join still waits for a host that no longer answers ends the
// join at once with NoConnection: the thread that joins is never left waiting
// for an answer that will not come.
TEST(PlaySessionTest, LeavingEndsAJoinThatWaitsForItsHost)
{
    CPlaySettings patient = TestSettings("127.0.0.151");
    patient.connectTimeout = 60s; // longer than the test waits: only Leave ends the join
    auto alice = std::make_unique<Member>("127.0.0.150");
    Member bob(patient);
    ASSERT_EQ(alice->session.Host("Lobby", "alice", 10), PlayResult::Ok);
    const auto room = bob.FindRoom("127.0.0.150");
    ASSERT_TRUE(room);
    alice.reset(); // listed, but nobody answers for the room now

    std::atomic<bool> ended{false};
    std::atomic<PlayResult> result{PlayResult::Ok};
    std::thread joiner([&] {
        result = bob.session.Join(room->instance, "bob");
        ended = true;
    });
    // Asked again until the join has begun and ended.
    EXPECT_TRUE(Eventually(
        [&] {
            bob.session.Leave();
            return ended.load();
        },
        10s));
    joiner.join();
    EXPECT_EQ(result.load(), PlayResult::NoConnection);
    EXPECT_FALSE(bob.session.IsOpen());
    EXPECT_EQ(bob.session.GetOwnId(), 0u);
}
