#include "tests/support/Eventually.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include "core/UserMessages.h"
#include "platform/base/MessageQueue.h"
#include "platform/mailslot/MailslotWriter.h"
#include "transports/MailSlot.h"

#include <asio.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

Bytes Header(std::uint8_t id, std::uint8_t count, std::uint8_t index)
{
    return {id, count, index};
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Text(const CString& text)
{
    return Bytes(text.begin(), text.end());
}

// The packets of one message, laid out here independently of CMailSlot.
std::vector<Bytes> Packets(std::uint8_t id, const CString& name, const CString& text)
{
    Bytes body{static_cast<std::uint8_t>(name.size()), static_cast<std::uint8_t>(text.size() & 0xFF),
               static_cast<std::uint8_t>(text.size() >> 8)};
    body = body + Text(name) + Text(text);
    const std::size_t count = (body.size() + 349) / 350;
    std::vector<Bytes> packets;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t end = std::min(body.size(), (i + 1) * 350);
        packets.push_back(Header(id, static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(i + 1)) +
                          Bytes(body.begin() + static_cast<std::ptrdiff_t>(i * 350),
                                body.begin() + static_cast<std::ptrdiff_t>(end)));
    }
    return packets;
}

// What a receiver queues for a text of which only the first got bytes came.
CString Incomplete(const CString& text, std::size_t got)
{
    return text.Left(static_cast<int>(got)) + StringFormat(CMailSlot::kIncompleteNote, got, text.size());
}

// One datagram, or an empty one when none arrives within ten seconds.
Bytes ReceiveWithin(asio::ip::udp::socket& socket, asio::ip::udp::endpoint& from)
{
    pollfd wait{socket.native_handle(), POLLIN, 0};
    if (::poll(&wait, 1, 10000) != 1)
        return {};
    Bytes got(1024);
    got.resize(socket.receive_from(asio::buffer(got), from));
    return got;
}

CString Sized(std::size_t length, char first = 'a')
{
    CString text;
    for (std::size_t i = 0; i < length; ++i)
        text += static_cast<char>(first + i % 26);
    return text;
}

// Lookups of names beginning "hang-" that the system resolver is holding.
struct HeldLookups
{
    std::mutex lock;
    std::condition_variable changed;
    int held = 0;
    int most = 0;
    bool release = false;
};

HeldLookups& Held()
{
    static auto* held = new HeldLookups; // lookups may still end after the tests
    return *held;
}

} // namespace

// The system resolver of this test program: a name beginning "hang-" is held
// until the test lets it go, as a lookup with no answering name server would
// be; every other name goes to the system's own.
extern "C" int getaddrinfo(const char* name, const char* service, const addrinfo* hints, addrinfo** result)
{
    if (name && std::strncmp(name, "hang-", 5) == 0) {
        HeldLookups& held = Held();
        std::unique_lock lock(held.lock);
        held.most = std::max(held.most, ++held.held);
        held.changed.wait(lock, [&] { return held.release; });
        --held.held;
        return EAI_NONAME;
    }
    using Function = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto system = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return system(name, service, hints, result);
}

TEST(MailSlotPacketTest, BodiesAreCutIntoPacketsOfAtMost353Bytes)
{
    ScopedEnv address("TANDEMWISP_ADDRESS", "127.0.0.20");
    ScopedEnv name("TANDEMWISP_COMPUTERNAME", "SENDER7");
    CMailSlot slot(nullptr);
    struct Case
    {
        std::size_t textLength; // body = 3 + 7 + text
        std::vector<std::size_t> sizes;
    } cases[] = {
        {340, {353}},      // body of 350 bytes: one full packet
        {341, {353, 4}},   // body of 351: the second packet carries 1 byte
        {690, {353, 353}}, // body of 700: two full packets
        {0, {13}},
    };
    for (const Case& c : cases) {
        const CString text = Sized(c.textLength);
        ASSERT_EQ(slot.BuildPackets(text), static_cast<int>(c.sizes.size())) << c.textLength;
        const auto& packets = slot.GetPackets();
        ASSERT_EQ(packets.size(), c.sizes.size());
        const std::uint8_t id = packets[0][0];
        EXPECT_NE(id, 0);
        const std::vector<Bytes> expected = Packets(id, "SENDER7", text);
        for (std::size_t i = 0; i < packets.size(); ++i) {
            EXPECT_EQ(packets[i].size(), c.sizes[i]) << c.textLength << " packet " << i + 1;
            EXPECT_EQ(packets[i], expected[i]) << c.textLength << " packet " << i + 1;
        }
    }
    // Spelled out for the body of 351 bytes: lengths, name, text, and one byte left over.
    const CString text = Sized(341);
    slot.BuildPackets(text);
    const auto& packets = slot.GetPackets();
    const std::uint8_t id = packets[0][0];
    EXPECT_EQ(Bytes(packets[0].begin(), packets[0].begin() + 13),
              (Bytes{id, 2, 1, 7, 0x55, 0x01, 'S', 'E', 'N', 'D', 'E', 'R', '7'}));
    EXPECT_EQ(packets[0].back(), static_cast<std::uint8_t>(text[339]));
    EXPECT_EQ(packets[1], (Bytes{id, 2, 2, static_cast<std::uint8_t>(text[340])}));
}

TEST(MailSlotPacketTest, EveryMessageGetsANewNonZeroId)
{
    ScopedEnv address("TANDEMWISP_ADDRESS", "127.0.0.20");
    CMailSlot slot(nullptr);
    std::uint8_t previous = 0;
    // Built messages are never written here, so each id stays taken: no id
    // comes round again before all 255 have been used.
    std::map<std::uint8_t, int> lastUse;
    for (int i = 0; i < 800; ++i) {
        slot.BuildPackets("same text");
        const std::uint8_t id = slot.GetPackets()[0][0];
        EXPECT_NE(id, 0);
        EXPECT_NE(id, previous);
        if (const auto used = lastUse.find(id); used != lastUse.end()) {
            EXPECT_EQ(i - used->second, 255) << "message " << i << " reuses id " << int{id};
        }
        lastUse[id] = i;
        previous = id;
    }
    EXPECT_EQ(lastUse.size(), 255u);
}

// A mailslot on 127.0.0.21 named RECEIVER, fed by a plain socket on 127.0.0.22.
class MailSlotReceiveTest : public ::testing::Test
{
protected:
    MailSlotReceiveTest()
        : m_socket(m_io, asio::ip::udp::endpoint(asio::ip::make_address_v4("127.0.0.22"), 0))
    {
        EXPECT_TRUE(m_slot.IsSlotOpen());
    }

    void Send(const Bytes& datagram) { m_socket.send_to(asio::buffer(datagram), m_target); }
    void Send(const std::vector<Bytes>& packets)
    {
        for (const Bytes& packet : packets)
            Send(packet);
    }
    // Waits for the next announcement and takes the text it announces.
    CString NextText()
    {
        auto message = m_owner.Wait(10s);
        if (!message)
            return "(nothing announced)";
        EXPECT_EQ(message->message, WM_USER + 122u);
        EXPECT_EQ(message->wParam, 0u);
        EXPECT_EQ(message->lParam, 0);
        return m_slot.GetNextMessage(nullptr, &m_lastWhole);
    }
    // Whether the text NextText took last arrived whole.
    bool m_lastWhole = true;

    ScopedEnv m_address{"TANDEMWISP_ADDRESS", "127.0.0.21"};
    ScopedEnv m_name{"TANDEMWISP_COMPUTERNAME", "RECEIVER"};
    ScopedEnv m_peers{"TANDEMWISP_PEERS", nullptr};
    CMessageQueue m_owner;
    CMailSlot m_slot{&m_owner};
    asio::io_context m_io;
    asio::ip::udp::socket m_socket;
    asio::ip::udp::endpoint m_target{asio::ip::make_address_v4("127.0.0.21"), 7885};
};

TEST_F(MailSlotReceiveTest, MessageOfSeveralPacketsIsReassembledAndAnnounced)
{
    EXPECT_EQ(m_slot.GetNextMessage(), "<{[NONE]}>");
    const CString text = Sized(1000);
    const auto packets = Packets(17, "OTHER", text);
    ASSERT_EQ(packets.size(), 3u);
    Send(packets);
    EXPECT_EQ(NextText(), text);
    EXPECT_EQ(m_slot.GetNextMessage(), "<{[NONE]}>");
}

TEST_F(MailSlotReceiveTest, RepeatedMessageIsQueuedOnce)
{
    const auto packets = Packets(5, "OTHER", Sized(500));
    Send(packets);
    Send(packets);
    Send(Packets(6, "OTHER", "after"));
    EXPECT_EQ(NextText(), Sized(500));
    EXPECT_EQ(NextText(), "after");
    EXPECT_EQ(m_slot.GetNextMessage(), "<{[NONE]}>");
}

TEST_F(MailSlotReceiveTest, DuplicatedPacketsAreTakenOnce)
{
    const auto packets = Packets(14, "OTHER", Sized(1000));
    for (const Bytes& packet : packets) {
        Send(packet);
        Send(packet);
    }
    Send(Packets(15, "OTHER", "after"));
    EXPECT_EQ(NextText(), Sized(1000));
    EXPECT_EQ(NextText(), "after");
}

TEST_F(MailSlotReceiveTest, InterleavedMessagesOfTwoSendersAreBothReassembled)
{
    asio::ip::udp::socket second(m_io, asio::ip::udp::endpoint(asio::ip::make_address_v4("127.0.0.24"), 0));
    const auto mine = Packets(16, "OTHER", Sized(800, 'a'));
    const auto theirs = Packets(16, "THIRD", Sized(800, 'b'));
    for (std::size_t i = 0; i < mine.size(); ++i) {
        Send(mine[i]);
        second.send_to(asio::buffer(theirs[i]), m_target);
    }
    const CString first = NextText();
    const CString other = NextText();
    EXPECT_EQ(std::min(first, other), Sized(800, 'a'));
    EXPECT_EQ(std::max(first, other), Sized(800, 'b'));
}

TEST_F(MailSlotReceiveTest, EachTextComesWithTheAddressItsPacketsCameFrom)
{
    // Whatever the text names, the source is where its datagrams left from.
    asio::ip::udp::socket second(m_io, asio::ip::udp::endpoint(asio::ip::make_address_v4("127.0.0.24"), 0));
    Send(Packets(30, "OTHER", "[{<IP:127.0.0.23 >}]short"));
    ASSERT_TRUE(m_owner.Wait(10s));
    for (const Bytes& packet : Packets(31, "THIRD", Sized(700)))
        second.send_to(asio::buffer(packet), m_target);
    ASSERT_TRUE(m_owner.Wait(10s));

    CString source = "stale";
    EXPECT_EQ(m_slot.GetNextMessage(&source), "[{<IP:127.0.0.23 >}]short");
    EXPECT_EQ(source, "127.0.0.22");
    EXPECT_EQ(m_slot.GetNextMessage(&source), Sized(700));
    EXPECT_EQ(source, "127.0.0.24");
    EXPECT_EQ(m_slot.GetNextMessage(&source), "<{[NONE]}>");
    EXPECT_EQ(source, "");
}

TEST_F(MailSlotReceiveTest, NewMessageWithTheIdOfAHalfReceivedOneIsKeptApart)
{
    // The half-received message is given up, as far as it got and marked as
    // incomplete, when a new
    // one with its id comes from the same sender.
    const auto broken = Packets(50, "OTHER", Sized(900, 'a'));
    const auto next = Packets(50, "OTHER", Sized(900, 'b'));
    ASSERT_EQ(broken.size(), 3u);
    Send(broken[0]);
    Send(broken[1]);
    Send(next);
    EXPECT_EQ(NextText(), Incomplete(Sized(900, 'a'), 2 * 350 - 3 - 5));
    EXPECT_FALSE(m_lastWhole);
    EXPECT_EQ(NextText(), Sized(900, 'b'));
    EXPECT_TRUE(m_lastWhole);

    // Two senders on one address, each with a socket of its own.
    asio::ip::udp::socket second(m_io, asio::ip::udp::endpoint(asio::ip::make_address_v4("127.0.0.22"), 0));
    const auto mine = Packets(51, "OTHER", Sized(800, 'c'));
    const auto theirs = Packets(51, "THIRD", Sized(800, 'd'));
    for (std::size_t i = 0; i < mine.size(); ++i) {
        Send(mine[i]);
        second.send_to(asio::buffer(theirs[i]), m_target);
    }
    const CString first = NextText();
    const CString other = NextText();
    EXPECT_EQ(std::min(first, other), Sized(800, 'c'));
    EXPECT_EQ(std::max(first, other), Sized(800, 'd'));
}

TEST_F(MailSlotReceiveTest, TextStillWaitingIsNotQueuedAgain)
{
    Send(Packets(5, "OTHER", "hello"));
    Send(Packets(6, "OTHER", "hello"));
    Send(Packets(7, "OTHER", "after"));
    ASSERT_TRUE(m_owner.Wait(10s));
    ASSERT_TRUE(m_owner.Wait(10s));
    EXPECT_EQ(m_slot.GetNextMessage(), "hello");
    EXPECT_EQ(m_slot.GetNextMessage(), "after");
    // Once taken, the same text is new again.
    Send(Packets(8, "OTHER", "hello"));
    EXPECT_EQ(NextText(), "hello");
}

TEST_F(MailSlotReceiveTest, DifferentMessagesOfTheSameSizeAreBothQueued)
{
    Send(Packets(9, "OTHER", "first"));
    Send(Packets(10, "OTHER", "other"));
    EXPECT_EQ(NextText(), "first");
    EXPECT_EQ(NextText(), "other");
}

TEST_F(MailSlotReceiveTest, OnlyMessagesWithTheOwnNameFromTheOwnAddressAreDropped)
{
    // Another machine may carry the same computer name: a message is our own
    // only when both its name and its source address are ours.
    struct Case
    {
        const char* from;
        const char* name;
        bool queued;
    } cases[] = {
        {"127.0.0.21", "RECEIVER", false},
        {"127.0.0.22", "RECEIVER", true},
        {"127.0.0.21", "OTHER", true},
    };
    std::uint8_t id = 40;
    for (const Case& c : cases) {
        asio::ip::udp::socket from(m_io, asio::ip::udp::endpoint(asio::ip::make_address_v4(c.from), 0));
        const CString text = StringFormat("%s from %s", c.name, c.from);
        for (const Bytes& packet : Packets(++id, c.name, text))
            from.send_to(asio::buffer(packet), m_target);
        Send(Packets(++id, "OTHER", "sentinel"));
        if (c.queued) {
            EXPECT_EQ(NextText(), text);
        }
        EXPECT_EQ(NextText(), "sentinel") << text;
    }
    // Also through the real sending road, to the own address.
    ASSERT_TRUE(m_slot.SendTo("127.0.0.21", "sent to myself"));
    ASSERT_TRUE(m_slot.WaitForDeliveries(10s));
    Send(Packets(++id, "OTHER", "from another"));
    EXPECT_EQ(NextText(), "from another");
    EXPECT_EQ(m_slot.GetNextMessage(), "<{[NONE]}>");
}

TEST_F(MailSlotReceiveTest, AMessageGivenUpIsQueuedAsFarAsItGotWithANote)
{
    const CString text = Sized(900);
    const auto packets = Packets(13, "OTHER", text);
    // A packet lost on the way.
    Send(packets[0]);
    Send(packets[2]);
    EXPECT_EQ(NextText(), Incomplete(text, 350 - 3 - 5));
    // The last packets never come.
    Send(Packets(14, "OTHER", Sized(900, 'b'))[0]);
    EXPECT_EQ(NextText(), Incomplete(Sized(900, 'b'), 350 - 3 - 5));
    // A control tag cut short is not acted on.
    const CString tag = "<{[TAG]}>CF:" + Sized(800);
    Send(Packets(15, "OTHER", tag)[0]);
    Send(Packets(16, "OTHER", "after"));
    EXPECT_EQ(NextText(), "after");
    EXPECT_FALSE(m_owner.Wait(3s)) << "the cut tag is dropped when given up";
}

TEST_F(MailSlotReceiveTest, AFloodOfFirstPacketsFromOneHostNeverPushesOutAnotherSendersMessage)
{
    // The other sender's message is under way while one host sends 1,000
    // first packets of messages that never go on, from ten ports, with every id.
    asio::ip::udp::socket other(m_io, asio::ip::udp::endpoint(asio::ip::make_address_v4("127.0.0.24"), 0));
    const CString whole = Sized(855, 'k');
    const auto packets = Packets(77, "VICTIM", whole);
    ASSERT_EQ(packets.size(), 3u);
    other.send_to(asio::buffer(packets[0]), m_target);
    other.send_to(asio::buffer(packets[1]), m_target);

    std::vector<asio::ip::udp::socket> flood;
    for (int i = 0; i < 10; ++i)
        flood.emplace_back(m_io, asio::ip::udp::endpoint(asio::ip::make_address_v4("127.0.0.23"), 0));
    const CString junk = Sized(700, 'x');
    for (int i = 0; i < 1000; ++i) {
        const auto first = Packets(static_cast<std::uint8_t>(1 + i % 255), "FLOOD", junk)[0];
        flood[static_cast<std::size_t>(i) % flood.size()].send_to(asio::buffer(first), m_target);
        if (i % 100 == 99)
            std::this_thread::sleep_for(5ms); // stays within the receiver's socket buffer
    }
    other.send_to(asio::buffer(packets[2]), m_target);

    // The flood's messages are given up, marked; the other message comes whole.
    bool arrived = false;
    for (CString text = NextText(); text != "(nothing announced)"; text = NextText()) {
        if (text.Find("kl") == 0) {
            EXPECT_EQ(text, whole);
            arrived = true;
            break;
        }
        EXPECT_EQ(text, Incomplete(junk, 350 - 3 - 5));
    }
    EXPECT_TRUE(arrived);
}

TEST_F(MailSlotReceiveTest, HonestMessagesGetThroughFirstPacketsFromSixtyFourForgedAddresses)
{
    // Every place is held by a first packet from an address of its own, each
    // sent again (as another message) within the time-out; meanwhile an
    // honest sender sends eight messages of three packets.
    std::vector<asio::ip::udp::socket> forged;
    for (std::size_t i = 1; i <= CMailSlot::kMaxAssemblies; ++i)
        forged.emplace_back(m_io, asio::ip::udp::endpoint(
                                      asio::ip::make_address_v4(StringFormat("127.0.1.%zu", i).c_str()), 0));
    asio::ip::udp::socket honest(m_io, asio::ip::udp::endpoint(asio::ip::make_address_v4("127.0.0.24"), 0));
    std::vector<CString> sent;
    for (int round = 0; round < 3; ++round) {
        const auto first = Packets(9, "FORGED", Sized(700, static_cast<char>('a' + round)))[0];
        for (std::size_t i = 0; i < forged.size(); ++i) {
            forged[i].send_to(asio::buffer(first), m_target);
            std::this_thread::sleep_for(20ms); // each address again after 1.3 s
            if (round > 0 && i % 16 == 8) {
                sent.push_back(Sized(830, static_cast<char>('A' + sent.size())));
                for (const Bytes& packet :
                     Packets(static_cast<std::uint8_t>(70 + sent.size()), "VICTIM", sent.back()))
                    honest.send_to(asio::buffer(packet), m_target);
            }
        }
    }
    ASSERT_EQ(sent.size(), 8u);

    // The forged messages are given up, marked; every honest one comes whole.
    std::vector<CString> arrived;
    for (CString text = NextText(); text != "(nothing announced)" && arrived.size() < sent.size();
         text = NextText())
        if (text.size() == 830) {
            EXPECT_TRUE(m_lastWhole);
            arrived.push_back(text);
        }
    ASSERT_EQ(arrived.size(), sent.size()) << "honest messages that came whole";
    EXPECT_TRUE(arrived == sent);
}

// Datagrams handed to a slot that is not open, as its reader would take them:
// each sender an address and a port of its own.
class MailSlotReassemblyTest : public ::testing::Test
{
protected:
    void Take(const Bytes& packet, const CString& address, unsigned short port = 40000)
    {
        m_slot.TakeDatagram({packet, address, port});
    }
    struct Queued
    {
        CString text;
        CString source;
        bool whole = true;
    };
    std::vector<Queued> TakeQueued()
    {
        std::vector<Queued> queued;
        for (;;) {
            Queued next;
            next.text = m_slot.GetNextMessage(&next.source, &next.whole);
            if (next.text == CMailSlot::kNoMessage && next.source.IsEmpty())
                return queued;
            queued.push_back(next);
        }
    }

    ScopedEnv m_address{"TANDEMWISP_ADDRESS", "127.0.0.21"};
    ScopedEnv m_name{"TANDEMWISP_COMPUTERNAME", "RECEIVER"};
    CMailSlot m_slot{nullptr, false};
};

// First packets of messages that never go on, each from an address of its
// own (forged), fill every place a message is put together in: a message
// already under way still comes whole, and the newcomers are not taken.
TEST_F(MailSlotReassemblyTest, ForgedFirstPacketsNeverCutAMessageUnderWay)
{
    const CString honest = "127.0.0.24";
    const CString whole = Sized(855, 'k');
    const auto packets = Packets(77, "VICTIM", whole);
    ASSERT_EQ(packets.size(), 3u);
    Take(packets[0], honest);
    const auto forged = Packets(9, "FORGED", Sized(700, 'x'))[0];
    for (int i = 1; i <= 70; ++i)
        Take(forged, StringFormat("127.0.1.%d", i));
    // Its own address from another port is no more than any other newcomer.
    Take(forged, honest, 40001);
    Take(packets[1], honest);
    Take(packets[2], honest);

    std::vector<Queued> fromHonest;
    for (const Queued& queued : TakeQueued())
        if (queued.source == honest)
            fromHonest.push_back(queued);
    ASSERT_EQ(fromHonest.size(), 1u);
    EXPECT_EQ(fromHonest[0].text.size(), whole.size());
    EXPECT_EQ(fromHonest[0].text, whole);
    EXPECT_TRUE(fromHonest[0].whole);
}

// First packets from as many made-up addresses as there are places, each
// sent again (as another message) within the time-out, about 32 a second:
// every place stays taken, yet each honest message of several packets still
// comes whole, in the place of a message that waited long for its next packet.
TEST_F(MailSlotReassemblyTest, AFloodOfFirstPacketsFromEveryPlaceLetsAnHonestMessageThrough)
{
    using namespace std::chrono_literals;
    const CString honest = "127.0.0.24";
    auto now = std::chrono::steady_clock::now();
    const auto take = [&](const Bytes& packet, const CString& address) {
        m_slot.TakeDatagram({packet, address, 40000}, now);
    };
    const int rounds = 9;
    std::vector<CString> sent;
    for (int round = 0; round < rounds; ++round) {
        const auto forged = Packets(9, "FORGED", Sized(700, static_cast<char>('a' + round)))[0];
        for (std::size_t i = 0; i < CMailSlot::kMaxAssemblies; ++i) {
            now += 30ms; // each address again after 1.92 s, within the 2 s time-out
            take(forged, StringFormat("127.0.1.%zu", i + 1));
            if (round > 0 && i == CMailSlot::kMaxAssemblies / 2) {
                sent.push_back(Sized(830, static_cast<char>('A' + round)));
                for (const Bytes& packet :
                     Packets(static_cast<std::uint8_t>(70 + round), "VICTIM", sent.back()))
                    take(packet, honest);
            }
        }
    }

    std::vector<CString> fromHonest;
    for (const Queued& queued : TakeQueued()) {
        if (queued.source != honest)
            continue;
        EXPECT_TRUE(queued.whole);
        fromHonest.push_back(queued.text);
    }
    EXPECT_EQ(fromHonest, sent);
}

// When every place is taken, room comes from the sender with the most
// messages under way; between two holding as many, from the one whose
// message waits longest, whatever their addresses.
TEST_F(MailSlotReassemblyTest, RoomIsTakenFromTheOldestOfTheSendersHoldingTheMost)
{
    const auto first = [](std::uint8_t id) { return Packets(id, "OTHER", Sized(700, 'a'))[0]; };
    // The older of the two sorts after the other.
    for (const char* address : {"127.0.0.40", "127.0.0.30"})
        for (std::uint8_t id : {1, 2})
            Take(first(id), address);
    for (std::size_t i = 4; i < CMailSlot::kMaxAssemblies; ++i)
        Take(first(3), StringFormat("127.0.1.%zu", i));
    EXPECT_TRUE(TakeQueued().empty());

    Take(first(4), "127.0.2.1");
    const std::vector<Queued> given = TakeQueued();
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].source, "127.0.0.40");
    EXPECT_FALSE(given[0].whole);
}

TEST_F(MailSlotReceiveTest, MalformedDatagramsAreDropped)
{
    const auto good = Packets(30, "OTHER", Sized(400));
    struct Case
    {
        const char* what;
        Bytes datagram;
    } cases[] = {
        {"empty", {}},
        {"header only", Header(20, 1, 1)},
        {"longer than a packet", Header(21, 1, 1) + Bytes{5, 0x5B, 0x01} + Text("OTHER") + Text(Sized(347))},
        {"id 0", Header(0, 1, 1) + Bytes{5, 1, 0} + Text("OTHERx")},
        {"count 0", Header(22, 0, 1) + Bytes{5, 1, 0} + Text("OTHERx")},
        {"index 0", Header(22, 1, 0) + Bytes{5, 1, 0} + Text("OTHERx")},
        {"index past count", Header(22, 1, 2) + Bytes{5, 1, 0} + Text("OTHERx")},
        {"name runs past the datagram", Header(23, 1, 1) + Bytes{200, 1, 0} + Text("OTHERx")},
        {"lengths longer than the count allows", Header(24, 1, 1) + Bytes{5, 0xE8, 0x03} + Text("OTHERxyz")},
        {"body shorter than its lengths", Header(25, 1, 1) + Bytes{5, 10, 0} + Text("OTHERxyz")},
        {"body longer than its lengths", Header(25, 1, 1) + Bytes{5, 1, 0} + Text("OTHERxyz")},
        {"lengths cut short", Header(26, 1, 1) + Bytes{5}},
        {"later packet without a first", Header(27, 2, 2) + Text("xyz")},
        {"short packet before the last",
         Header(28, 3, 1) + Bytes{5, 0x20, 0x03} + Text("OTHER") + Text(Sized(100))},
        // A message under way is not disturbed by a broken packet of its own id.
        {"first packet of a message", good[0]},
        {"its second packet, too short", Header(30, 2, 2) + Text("x")},
        {"its second packet, too long", Header(30, 2, 2) + Text(Sized(200))},
        {"its last packet with an index past the count",
         Header(30, 2, 3) + Bytes(good[1].begin() + 3, good[1].end())},
        {"its second packet with a wrong count",
         Header(30, 3, 2) + Bytes(good[1].begin() + 3, good[1].end())},
    };
    int sentinel = 0;
    for (const Case& c : cases) {
        Send(c.datagram);
        const CString after = StringFormat("after %d", ++sentinel);
        Send(Packets(static_cast<std::uint8_t>(100 + sentinel), "OTHER", after));
        EXPECT_EQ(NextText(), after) << c.what;
    }
    Send(good[1]);
    EXPECT_EQ(NextText(), Sized(400));
    EXPECT_EQ(m_slot.GetNextMessage(), "<{[NONE]}>");
}

TEST(MailSlotSendTest, SendToListLeavesTheListEmptyEvenWhenNobodyIsReached)
{
    ScopedEnv address("TANDEMWISP_ADDRESS", "127.0.0.23");
    ScopedEnv peers("TANDEMWISP_PEERS", nullptr);
    CMailSlot slot(nullptr);
    CStringList computers;
    computers.AddTail("127.0.0.24");
    computers.AddTail("no-such-computer.invalid");
    computers.AddTail("");
    EXPECT_TRUE(slot.SendToList(&computers, "hello"));
    EXPECT_TRUE(computers.IsEmpty());
    EXPECT_FALSE(slot.SendTo("", "hello"));
    EXPECT_TRUE(slot.WaitForDeliveries(30s));
}

TEST(MailSlotSendTest, ANameThatStandsForNoComputerIsToldToTheOwnerOnce)
{
    ScopedEnv address("TANDEMWISP_ADDRESS", "127.0.0.27");
    ScopedEnv peers("TANDEMWISP_PEERS", nullptr);
    CMessageQueue owner;
    CMailSlot slot(&owner, false);
    // An address is always reached; each name that is not is told by name.
    ASSERT_TRUE(slot.SendTo("127.0.0.28", "reached"));
    ASSERT_TRUE(slot.SendTo("no-such-computer.invalid", "lost"));
    CStringList computers;
    computers.AddTail("127.0.0.28");
    computers.AddTail("nor-this-one.invalid");
    ASSERT_TRUE(slot.SendToList(&computers, "lost too"));
    ASSERT_TRUE(slot.WaitForDeliveries(30s));
    std::vector<CString> told;
    while (const auto message = owner.Wait(0ms)) {
        EXPECT_EQ(message->message, WM_MAILSLOT_UNREACHED);
        ASSERT_NE(message->Payload<CString>(), nullptr);
        told.push_back(*message->Payload<CString>());
    }
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (std::vector<CString>{"no-such-computer.invalid", "nor-this-one.invalid"}));
}

TEST(MailSlotSendTest, SendToListWritesEveryPacketToEveryComputer)
{
    ScopedEnv address("TANDEMWISP_ADDRESS", "127.0.0.23");
    ScopedEnv name("TANDEMWISP_COMPUTERNAME", "LISTSENDER");
    asio::io_context io;
    std::vector<std::unique_ptr<asio::ip::udp::socket>> receivers;
    CStringList computers;
    for (const char* to : {"127.0.0.24", "127.0.0.25"}) {
        receivers.push_back(std::make_unique<asio::ip::udp::socket>(
            io, asio::ip::udp::endpoint(asio::ip::make_address_v4(to), 7885)));
        computers.AddTail(to);
    }
    CMailSlot slot(nullptr);
    const CString text = Sized(800);
    slot.SendToList(&computers, text);
    const std::vector<Bytes> expected = slot.GetPackets();
    ASSERT_EQ(expected.size(), 3u);
    for (auto& receiver : receivers) {
        for (const Bytes& packet : expected) {
            asio::ip::udp::endpoint from;
            EXPECT_EQ(ReceiveWithin(*receiver, from), packet);
            EXPECT_EQ(from.address().to_string(), "127.0.0.23");
        }
    }
}

TEST(MailSlotSendTest, ClosingWithNamesThatHangDoesNotWaitForEachName)
{
    ScopedEnv address("TANDEMWISP_ADDRESS", "127.0.0.26");
    ScopedEnv peers("TANDEMWISP_PEERS", nullptr);
    const auto start = std::chrono::steady_clock::now();
    {
        CMailSlot slot(nullptr);
        CStringList computers;
        for (int i = 0; i < 10; ++i)
            computers.AddTail(StringFormat("hang-%d", i));
        slot.SendToList(&computers, "hello");
        for (int i = 10; i < 20; ++i)
            slot.SendTo(StringFormat("hang-%d", i), "hello");
    }
    // Catches a wait per name only: that would take ten seconds and more.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    HeldLookups& held = Held();
    {
        std::lock_guard lock(held.lock);
        EXPECT_GT(held.most, 0);
        EXPECT_LE(held.most, static_cast<int>(kMaxHostLookups));
        held.release = true;
    }
    held.changed.notify_all();
    EXPECT_TRUE(Eventually([] { return HostLookupsInFlight() == 0; }, 10s));
    EXPECT_EQ(HostLookupsInFlight(), 0u);
}

TEST(MailSlotSendTest, APortInUseIsReportedOnceAndSendingGoesOn)
{
    ScopedEnv address("TANDEMWISP_ADDRESS", "127.0.0.24");
    ScopedEnv peers("TANDEMWISP_PEERS", nullptr);
    asio::io_context io;
    asio::ip::udp::socket holder(io, asio::ip::udp::endpoint(asio::ip::make_address_v4("127.0.0.24"), 7885));
    MessageBoxCapture boxes;
    CMessageQueue owner;
    CMailSlot slot(&owner);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].Find("7885 of 127.0.0.24"), -1) << boxes.texts[0];
    EXPECT_TRUE(slot.SendTo("127.0.0.24", "still sends"));
    EXPECT_TRUE(slot.WaitForDeliveries(std::chrono::seconds(5)));
    std::uint8_t datagram[512];
    asio::ip::udp::endpoint from;
    EXPECT_GT(holder.receive_from(asio::buffer(datagram), from), 4u)
        << "the packet reaches the port's holder";
    EXPECT_EQ(boxes.texts.size(), 1u);
}
