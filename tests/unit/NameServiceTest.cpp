/*
 * Tests the name service's packet codec and its unicast behaviour on loopback addresses, with
 * broadcast off in every config. FakePeer is a bare asio socket that plays the other side: it
 * sends raw datagrams to the service port 7886 and decodes what comes back. Each test can then
 * check which datagrams get an answer, who receives it, and what the service keeps in KnownPeers.
 * The packet tests pin the byte layout: magic TWNS, version 1, a kind byte, a nonce stored low
 * byte first, then length-prefixed fields.
 */
#include "tests/support/Eventually.h"

#include "platform/mailslot/NameService.h"
#include "platform/mailslot/NameServicePacket.h"

#include <asio.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <poll.h>
#include <thread>

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;
using udp = asio::ip::udp;

udp::endpoint At(const char* address, unsigned short port)
{
    return udp::endpoint(asio::ip::make_address_v4(address), port);
}

// A plain socket that plays the other side.
class FakePeer
{
public:
    // The socket binds in the constructor; port 0 lets the system pick one, as the queriers do.
    explicit FakePeer(udp::endpoint local) : m_socket(m_io, local) {}

    void Send(const Bytes& datagram, const udp::endpoint& to)
    {
        m_socket.send_to(asio::buffer(datagram), to);
    }

    // The next datagram within the wait, if any.
    std::optional<CNameServicePacket> Receive(std::chrono::milliseconds wait, udp::endpoint* from = nullptr)
    {
        // poll bounds the wait, so Receive never blocks past it; anything but exactly one ready
        // descriptor, whether a timeout or an error, gives nullopt.
        pollfd ready{m_socket.native_handle(), POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(wait.count())) != 1)
            return std::nullopt;
        // 2048 bytes is far above the 48-byte query, the largest packet. The vector is then cut to
        // the received length so Decode sees the exact size.
        Bytes got(2048);
        udp::endpoint sender;
        got.resize(m_socket.receive_from(asio::buffer(got), sender));
        if (from)
            *from = sender;
        // A datagram that does not decode also gives nullopt, the same as no datagram.
        return CNameServicePacket::Decode(got.data(), got.size());
    }

private:
    asio::io_context m_io;
    udp::socket m_socket;
};

CNameServiceConfig Config(const char* address, const char* name, const char* workgroup)
{
    CNameServiceConfig config;
    config.bindAddress = address;
    config.computerName = name;
    config.workgroup = workgroup;
    // With broadcast off, a service reaches only the addresses in its peer list and the queriers
    // that write to it.
    config.broadcast = false;
    return config;
}

Bytes Query(std::uint32_t nonce, const CString& wanted)
{
    return CNameServicePacket::MakeQuery(nonce, wanted).Encode();
}

bool Knows(const CNameService& service, const CString& name)
{
    const auto peers = service.KnownPeers();
    return std::any_of(peers.begin(), peers.end(),
                       [&](const CLanPeer& peer) { return peer.computerName == name; });
}

} // namespace

TEST(NameServicePacketTest, WellFormedPacketsRoundTrip)
{
    const Bytes query = Query(0x01020304, "ALPHA");
    ASSERT_EQ(query.size(), CNameServicePacket::kQuerySize);
    // Traced: magic TWNS, version 1, kind 1 for a query, nonce 0x01020304 stored low byte first as
    // 4,3,2,1, then name length 5 and ALPHA.
    EXPECT_EQ(Bytes(query.begin(), query.begin() + 16),
              (Bytes{'T', 'W', 'N', 'S', 1, 1, 4, 3, 2, 1, 5, 'A', 'L', 'P', 'H', 'A'}));
    auto decoded = CNameServicePacket::Decode(query.data(), query.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->kind, CNameServicePacket::query);
    EXPECT_EQ(decoded->nonce, 0x01020304u);
    EXPECT_EQ(decoded->computerName, "ALPHA");

    const Bytes answer = CNameServicePacket::MakeAnswer(7, "ALPHA", "TEAM", "10.1.2.3").Encode();
    // An answer is magic, version, kind 2, nonce 7 as 7,0,0,0, then ALPHA and TEAM each behind a
    // length byte, then the four address bytes: 25 bytes in all.
    EXPECT_EQ(answer, (Bytes{'T', 'W', 'N', 'S', 1,   2,   7,   0,   0,  0, 5, 'A', 'L',
                             'P', 'H', 'A', 4,   'T', 'E', 'A', 'M', 10, 1, 2, 3}));
    decoded = CNameServicePacket::Decode(answer.data(), answer.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->kind, CNameServicePacket::answer);
    EXPECT_EQ(decoded->workgroup, "TEAM");
    EXPECT_EQ(decoded->address, "10.1.2.3");
    // An answer is never larger than a query.
    const Bytes longest =
        CNameServicePacket::MakeAnswer(7, CString(15, 'N'), CString(15, 'W'), "10.1.2.3").Encode();
    EXPECT_LE(longest.size(), CNameServicePacket::kQuerySize);
    // Fields that do not fit are not encoded.
    EXPECT_TRUE(CNameServicePacket::MakeQuery(1, CString(16, 'N')).Encode().empty());
    EXPECT_TRUE(CNameServicePacket::MakeAnswer(1, "", "TEAM", "10.1.2.3").Encode().empty());
    EXPECT_TRUE(CNameServicePacket::MakeAnswer(1, "ALPHA", "TEAM", "not an address").Encode().empty());
}

TEST(NameServicePacketTest, MalformedPacketsAreRejected)
{
    const Bytes query = Query(9, "ALPHA");
    const Bytes answer = CNameServicePacket::MakeAnswer(9, "ALPHA", "TEAM", "10.1.2.3").Encode();
    // Each case copies a good packet and changes only one byte or its length, so that one change
    // is what makes the decoder reject it.
    auto with = [](Bytes bytes, std::size_t at, std::uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    auto resized = [](Bytes bytes, std::size_t size) {
        bytes.resize(size, 0);
        return bytes;
    };
    // Case offsets follow the layout: byte 4 is the version, 5 the kind, 10 the name length, and
    // in this answer byte 16 is the workgroup length after the 5-byte ALPHA. Query sizes 47 and 49
    // sit on either side of the fixed query length, and byte 47 is its last, padding byte.
    struct Case
    {
        const char* what;
        Bytes datagram;
    } cases[] = {
        {"empty", {}},
        {"magic only", Bytes{'T', 'W', 'N', 'S'}},
        {"wrong magic", with(query, 0, 'X')},
        {"other version", with(query, 4, 2)},
        {"unknown kind", with(query, 5, 3)},
        {"query cut short", resized(query, 47)},
        {"query too long", resized(query, 49)},
        {"query with something in its padding", with(query, 47, 1)},
        {"wanted name too long", with(query, 10, 16)},
        {"wanted name with a control character", with(query, 11, '\n')},
        {"answer cut short", resized(answer, answer.size() - 1)},
        {"answer with a byte too many", resized(answer, answer.size() + 1)},
        {"answer without a name", with(answer, 10, 0)},
        {"answer name running past the end", with(answer, 10, 15)},
        {"answer workgroup running past the end", with(answer, 16, 12)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(CNameServicePacket::Decode(c.datagram.data(), c.datagram.size())) << c.what;
}

TEST(NameServicePacketTest, PeerListTakesAddressesOnly)
{
    // Only four-part dotted addresses survive, trimmed of spaces; junk, empty, host-name and
    // three-part entries are dropped.
    EXPECT_EQ(ParsePeerList(" 127.0.0.2, bad ,10.0.0.1,,host.example, 1.2.3"),
              (std::vector<CString>{"127.0.0.2", "10.0.0.1"}));
    EXPECT_TRUE(ParsePeerList("").empty());
}

TEST(NameServiceTest, AnswersEachWellFormedQueryOnceAndOnlyToTheQuerier)
{
    CNameService service(Config("127.0.0.26", "ALPHA", "TEAM"));
    ASSERT_TRUE(service.IsAnswering());
    FakePeer querier(At("127.0.0.27", 0));
    // The bystander holds the service port on another address, so an answer sent anywhere but the
    // querier would land there.
    FakePeer bystander(At("127.0.0.28", 7886));
    const udp::endpoint target = At("127.0.0.26", 7886);

    // None of the next four datagrams may be answered: a set padding byte, a truncated query, a
    // name nobody has, and an answer the service never asked for.
    Bytes badQuery = Query(1, "ALPHA");
    badQuery[47] = 1;
    querier.Send(badQuery, target);
    querier.Send(Bytes{'T', 'W', 'N', 'S', 1, 1}, target);
    querier.Send(Query(2, "SOMEONE"), target);
    querier.Send(CNameServicePacket::MakeAnswer(3, "BETA", "TEAM", "127.0.0.27").Encode(), target);
    for (std::uint32_t nonce : {10u, 11u, 12u}) {
        // Nonce 10 asks for the computer in lowercase, 11 asks for the workgroup, and 12 sends an
        // empty name; each of the three is answered.
        querier.Send(Query(nonce, nonce == 10 ? "alpha" : nonce == 11 ? "team" : ""), target);
        udp::endpoint from;
        const auto reply = querier.Receive(10s, &from);
        ASSERT_TRUE(reply) << nonce;
        EXPECT_EQ(reply->kind, CNameServicePacket::answer);
        EXPECT_EQ(reply->nonce, nonce); // nothing answered the earlier datagrams
        EXPECT_EQ(reply->computerName, "ALPHA");
        EXPECT_EQ(reply->workgroup, "TEAM");
        EXPECT_EQ(reply->address, "127.0.0.26");
        EXPECT_EQ(from, target);
    }
    // No further reply within 200 ms shows each query drew exactly one answer.
    EXPECT_FALSE(querier.Receive(200ms));
    EXPECT_FALSE(bystander.Receive(0ms));
    // Nonce 3 matched no query of the service's own, so BETA is not taken in.
    EXPECT_FALSE(Knows(service, "BETA")); // an answer nobody asked for
}

TEST(NameServiceTest, AnswersAreRateLimited)
{
    CNameService service(Config("127.0.0.26", "ALPHA", "TEAM"));
    FakePeer querier(At("127.0.0.27", 0));
    // Three seconds' worth of queries sent at once: a per-second limit must drop some, while at
    // least one answer shows the service still answers.
    const int queries = 3 * CNameService::kAnswersPerSecond;
    for (int i = 0; i < queries; ++i)
        querier.Send(Query(static_cast<std::uint32_t>(i), ""), At("127.0.0.26", 7886));
    int answers = 0;
    // Counting stops at the first gap of 500 ms.
    while (querier.Receive(500ms))
        ++answers;
    EXPECT_GE(answers, 1);
    EXPECT_LT(answers, queries);
}

// One address asking without end draws only its own share of the answers:
// another querier is still answered meanwhile.
TEST(NameServiceTest, OneAddressAskingWithoutEndLeavesAnswersForOthers)
{
    CNameService service(Config("127.0.0.26", "ALPHA", "TEAM"));
    ASSERT_TRUE(service.IsAnswering());
    const udp::endpoint target = At("127.0.0.26", 7886);
    FakePeer flooder(At("127.0.0.27", 0));
    // The flood asks for more than all the answers of a second before the
    // other querier asks, and goes on.
    std::uint32_t nonce = 0;
    // Before the other querier asks, this one address has already sent two seconds' worth of
    // queries.
    while (nonce < 2 * CNameService::kAnswersPerSecond)
        flooder.Send(Query(nonce++, ""), target);
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        // Far more than the answers of a second, in bursts small enough that
        // the service reads them all and the other query is not lost among them.
        while (flooding) {
            for (int i = 0; i < 32; ++i)
                flooder.Send(Query(nonce++, ""), target);
            // Between bursts, waits up to 1 ms and takes at most one reply off the flooder's
            // socket.
            flooder.Receive(1ms);
        }
    });
    FakePeer querier(At("127.0.0.28", 0));
    std::optional<CNameServicePacket> reply;
    // Up to five tries of a second each, since a single query may still be lost under the flood.
    for (std::uint32_t asked = 0; !reply && asked < 5; ++asked) {
        querier.Send(Query(1000000 + asked, "ALPHA"), target);
        reply = querier.Receive(1s);
    }
    flooding = false;
    // The flood thread is stopped and joined before the assertions, so a failing ASSERT cannot
    // leave the function with the thread still joinable.
    flood.join();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->computerName, "ALPHA");
}

TEST(NameServiceTest, TakesAnswersToItsOwnQueriesAndRemembersABoundedNumber)
{
    CNameServiceConfig config = Config("127.0.0.26", "ALPHA", "TEAM");
    // The fake peer is the only unicast target, and at most 8 peers are kept.
    config.peers = {"127.0.0.28"};
    config.maxPeers = 8;
    CNameService service(config);
    FakePeer peers(At("127.0.0.28", 7886));
    const udp::endpoint target = At("127.0.0.26", 7886);

    // Sent before the service has asked anything, with a nonce of its own, so it must not be
    // remembered.
    peers.Send(CNameServicePacket::MakeAnswer(1234, "UNASKED", "TEAM", "127.0.0.28").Encode(), target);
    // The query goes to the peer list with an empty computer name, which the earlier test shows
    // every service answers.
    service.Query();
    udp::endpoint from;
    const auto query = peers.Receive(10s, &from);
    ASSERT_TRUE(query);
    ASSERT_EQ(query->kind, CNameServicePacket::query);
    EXPECT_EQ(query->computerName, "");
    EXPECT_EQ(from, target);
    for (int i = 0; i < 40; ++i) {
        const CString name = StringFormat("PEER%d", i);
        // Each answer echoes the nonce of the received query, so the service treats it as asked
        // for.
        peers.Send(CNameServicePacket::MakeAnswer(query->nonce, name, "TEAM", "127.0.0.28").Encode(), target);
        // After every eighth answer, the test waits until that name is known, so the 40 answers go
        // past the bound of 8 five times.
        if (i % 8 == 7) {
            ASSERT_TRUE(Eventually([&] { return Knows(service, name); }, 10s)) << name;
        }
    }
    const auto known = service.KnownPeers();
    // 40 names were answered and 8 are kept, with the latest, PEER39, among them.
    EXPECT_EQ(known.size(), 8u);
    EXPECT_FALSE(Knows(service, "UNASKED"));
    EXPECT_TRUE(Knows(service, "PEER39"));
    EXPECT_EQ(known.front().address, "127.0.0.28");
}

TEST(NameServiceTest, ResolvesComputersAndWorkgroupsThroughTheUnicastList)
{
    CNameServiceConfig config = Config("127.0.0.26", "ALPHA", "TEAM");
    config.peers = {"127.0.0.27", "127.0.0.28"};
    CNameService alpha(config);
    CNameService bravo(Config("127.0.0.27", "BRAVO", "TEAM"));
    CNameService charlie(Config("127.0.0.28", "CHARLIE", "OTHERS"));

    // The lowercase bravo finds BRAVO. OTHERS is CHARLIE's workgroup, so resolving a workgroup
    // name gives the addresses of its members.
    EXPECT_EQ(alpha.Resolve("bravo", 5s), std::vector<CString>{"127.0.0.27"});
    EXPECT_EQ(alpha.Resolve("CHARLIE", 5s), std::vector<CString>{"127.0.0.28"});
    EXPECT_EQ(alpha.Resolve("OTHERS", 500ms), std::vector<CString>{"127.0.0.28"});
    // An unknown name gives an empty list once the wait is over.
    EXPECT_TRUE(alpha.Resolve("NOBODY", 300ms).empty());
    const auto peers = alpha.Browse(300ms);
    // Browse reports the two other copies, each with its own workgroup.
    ASSERT_EQ(peers.size(), 2u);
    for (const CLanPeer& peer : peers) {
        const CString expected = peer.computerName == "BRAVO" ? "TEAM" : "OTHERS";
        EXPECT_EQ(peer.workgroup, expected) << peer.computerName;
    }
}

TEST(NameServiceTest, CopyThatCannotBindThePortStillAsksOthers)
{
    // Both copies use 127.0.0.27. The first holds the service port there, so the second cannot
    // bind it.
    CNameService first(Config("127.0.0.27", "BRAVO", "TEAM"));
    CNameServiceConfig config = Config("127.0.0.27", "SECOND", "TEAM");
    config.peers = {"127.0.0.27"};
    CNameService second(config);
    EXPECT_TRUE(first.IsAnswering());
    EXPECT_FALSE(second.IsAnswering());
    // The copy that is not answering still resolves the first, through its peer list.
    EXPECT_EQ(second.Resolve("BRAVO", 5s), std::vector<CString>{"127.0.0.27"});
}
