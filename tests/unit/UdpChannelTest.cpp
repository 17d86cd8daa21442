/*
 * Tests the popup, buddy and private chat UDP channels end to end: receivers post each datagram's
 * text and its source address to an owner message queue under a message number that depends on the
 * text and the channel, and senders send from their own fixed ports. Every channel in a test
 * shares one queue, which the tests read with a timeout, so an empty result proves that nothing
 * more was posted. Peers are plain asio or POSIX sockets bound to other loopback addresses, so
 * source addresses and ports can be checked. Some tests hold the network's I/O thread so that
 * datagrams pile up on a socket, and some capture message boxes to check how a failed bind is
 * reported.
 */
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include "core/UserMessages.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/String.h"
#include "transports/ReceiveBuddyMessage.h"
#include "transports/ReceivePrivateChatMessage.h"
#include "transports/ReceiveUDPMessage.h"
#include "transports/SendBuddyMessage.h"
#include "transports/SendPrivateChatMessage.h"
#include "transports/SendUDPMessage.h"

#include <asio.hpp>
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

// The six UDP channels on their fixed ports, on the own address
// 127.0.0.48 (the test takes the udp_ports lock); peers send from 127.0.0.49
// and 127.0.0.47.
namespace {

using namespace std::chrono_literals;
using asio::ip::udp;

// The address the channels bind to, set through the environment by the fixture; kOther and kThird
// are used only by peers, so a posted source address shows which socket sent the datagram.
constexpr const char* kOwn = "127.0.0.48";
constexpr const char* kOther = "127.0.0.49";
constexpr const char* kThird = "127.0.0.47";

class UdpChannelTest : public ::testing::Test
{
protected:
    // Waits up to timeout for the next posted message; an empty optional means nothing came, which
    // tests use with a short timeout to prove that nothing more was posted.
    std::optional<CUserMessage> Next(std::chrono::milliseconds timeout = 5s) { return m_owner.Wait(timeout); }

    // Declared before m_owner, so the own address is fixed before anything in the test body builds
    // a channel that binds to it.
    ScopedEnv m_own{"TANDEMWISP_ADDRESS", kOwn};
    CMessageQueue m_owner;
};

// The host defaults to kOwn, so a datagram sent without a host reaches the channels under test.
int SendText(CUdpPort& sender, WORD port, const std::string& text, const char* host = kOwn)
{
    // The order every window keeps: remote port, remote host, data.
    sender.SetRemotePort(port);
    sender.SetRemoteHost(host);
    return sender.SendData(text.data(), static_cast<int>(text.size()));
}

// What arrives on a plain socket within five seconds: the text and where it
// came from; an empty text and port 0 when nothing came.
std::pair<std::string, udp::endpoint> ReceivePlain(udp::socket& socket)
{
    // The five-second receive timeout makes recvfrom fail instead of blocking forever when nothing
    // arrives, and that failure becomes the empty pair; the 256-byte buffer is enough only because
    // the peers are sent short texts.
    timeval wait{5, 0};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char buffer[256];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t length = ::recvfrom(socket.native_handle(), buffer, sizeof buffer, 0,
                                      reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (length < 0)
        return {};
    // The kernel fills sockaddr_in in network byte order, so the address and port are converted
    // before they become an asio endpoint.
    return {std::string(buffer, static_cast<std::size_t>(length)),
            udp::endpoint(asio::ip::address_v4(ntohl(from.sin_addr.s_addr)), ntohs(from.sin_port))};
}

// The text of a posted datagram; "(no text)" when the payload is missing.
CString TextOf(const CUserMessage& message)
{
    // Payload returns null when the message carries no CReceivedText, and that is shown as a
    // marker text rather than dereferenced.
    const CReceivedText* text = message.Payload<CReceivedText>();
    return text ? text->text : CString("(no text)");
}

// One popup datagram, the message number it must be posted under, and the text the owner must see
// after any cut at a zero byte.
struct PopupCase
{
    const char* name;
    std::string datagram;
    UINT message;
    std::string text; // what the owner sees
};

// The letters cycle a to z, so the text has no zero byte and never starts with the tag; it cannot
// be cut or taken for a control message.
std::string Letters(std::size_t size)
{
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + i % 26);
    return text;
}

// Only a datagram that begins exactly with "<{[TAG]}>" gets WM_USER + 135, and the text ends at
// the first zero byte, so "<{[TA\0G]}>" is posted as plain "<{[TA". The sizes run past 6144 up to
// 65507, the largest payload a UDP datagram over IPv4 can carry; the largest control tag is 9 tag
// bytes plus 65498 letters, making 65507.
const PopupCase kPopupCases[] = {
    {"ControlTag", "<{[TAG]}>PE:127.0.0.2", WM_USER + 135, "<{[TAG]}>PE:127.0.0.2"},
    {"BareTag", "<{[TAG]}>", WM_USER + 135, "<{[TAG]}>"},
    {"TagWithoutItsClosing", "<{[TAG]PE:127.0.0.2", WM_USER + 136, "<{[TAG]PE:127.0.0.2"},
    {"TagNotAtTheStart", " <{[TAG]}>PE:x", WM_USER + 136, " <{[TAG]}>PE:x"},
    {"LowerCaseTag", "<{[tag]}>PE:x", WM_USER + 136, "<{[tag]}>PE:x"},
    {"PlainMessage", "hello there", WM_USER + 136, "hello there"},
    {"EmptyDatagram", "", WM_USER + 136, ""},
    {"ZeroByteEndsTheText", std::string("abc\0def", 7), WM_USER + 136, "abc"},
    {"ZeroByteAfterTheTag", std::string("<{[TAG]}>PE\0junk", 16), WM_USER + 135, "<{[TAG]}>PE"},
    {"ZeroByteInsideTheTag", std::string("<{[TA\0G]}>", 10), WM_USER + 136, "<{[TA"},
    {"ZeroByteFirst", std::string("\0abc", 4), WM_USER + 136, ""},
    {"Utf8Text", "안녕하세요 <{[TAG]}>", WM_USER + 136, "안녕하세요 <{[TAG]}>"},
    {"BufferSize6144", Letters(6144), WM_USER + 136, Letters(6144)},
    {"Beyond6144", Letters(6145), WM_USER + 136, Letters(6145)},
    {"LargestDatagram", Letters(65507), WM_USER + 136, Letters(65507)},
    {"LargestControlTag", "<{[TAG]}>" + Letters(65507 - 9), WM_USER + 135, "<{[TAG]}>" + Letters(65507 - 9)},
};

class PopupReceiverTest : public UdpChannelTest, public ::testing::WithParamInterface<PopupCase>
{
};

// The datagram goes through a real sender to the real receiver on kOwn, so the posted source is
// kOwn, both message parameters are zero, and the 50 ms check proves exactly one message per
// datagram.
TEST_P(PopupReceiverTest, PostsTheDatagramsTextUnderItsMessageNumber)
{
    const PopupCase& c = GetParam();
    CReceiveUDPMessage receiver(&m_owner);
    CSendUDPMessage sender(&m_owner);

    ASSERT_EQ(SendText(sender, kPopupReceivePort, c.datagram), 0);

    const auto got = Next();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->message, c.message);
    EXPECT_EQ(got->wParam, 0u);
    EXPECT_EQ(got->lParam, 0);
    const CReceivedText* text = got->Payload<CReceivedText>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, c.text);
    EXPECT_EQ(text->sourceAddress, kOwn);
    EXPECT_FALSE(Next(50ms).has_value());
}

// Names each instance after its case, so a failure reports the case rather than an index.
INSTANTIATE_TEST_SUITE_P(Datagrams, PopupReceiverTest, ::testing::ValuesIn(kPopupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UdpChannelTest, EachPairSendsFromItsOwnPortToThePeersReceivingPort)
{
    struct Pair
    {
        std::unique_ptr<CUdpChannel> sender;
        WORD from;
        WORD to;
    };
    // Each sender's own fixed port and the peer's receiving port it sends to.
    Pair pairs[] = {
        {std::make_unique<CSendUDPMessage>(&m_owner), 7871, 7872},
        {std::make_unique<CSendBuddyMessage>(&m_owner), 7891, 7892},
        {std::make_unique<CSendPrivateChatMessage>(&m_owner), 7893, 7894},
    };
    asio::io_context io;
    for (Pair& pair : pairs) {
        // The peer binds the receiving port on kOther, so the source port it sees is the sender's
        // own port, not an ephemeral one.
        udp::socket peer(io, udp::endpoint(asio::ip::make_address_v4(kOther), pair.to));
        ASSERT_EQ(SendText(*pair.sender, pair.to, "to the peer", kOther), 0);
        const auto [text, from] = ReceivePlain(peer);
        EXPECT_EQ(text, "to the peer");
        EXPECT_EQ(from.address().to_string(), kOwn);
        EXPECT_EQ(from.port(), pair.from);
    }
}

TEST_F(UdpChannelTest, BuddyAndPrivateChatReceiversPostTheirOwnMessages)
{
    CReceiveBuddyMessage buddyReceiver(&m_owner);
    CSendBuddyMessage buddySender(&m_owner);
    CReceivePrivateChatMessage chatReceiver(&m_owner);
    CSendPrivateChatMessage chatSender(&m_owner);

    // The buddy receiver posts its own number even for text starting with the tag.
    ASSERT_EQ(SendText(buddySender, kBuddyReceivePort, "<{[TAG]}>presence"), 0);
    auto got = Next();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->message, WM_USER + 137);
    EXPECT_EQ(TextOf(*got), "<{[TAG]}>presence");

    // The private chat receiver also cuts the text at a zero byte, and an empty datagram is still
    // posted, with an empty text.
    ASSERT_EQ(SendText(chatSender, kPrivateChatReceivePort, std::string("line\0rest", 9)), 0);
    got = Next();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->message, WM_USER + 138);
    EXPECT_EQ(TextOf(*got), "line");

    ASSERT_EQ(SendText(chatSender, kPrivateChatReceivePort, ""), 0);
    got = Next();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->message, WM_USER + 138);
    EXPECT_EQ(TextOf(*got), "");
}

TEST_F(UdpChannelTest, EachReceiverPostsTheAddressTheDatagramCameFrom)
{
    // Whatever the text says, the source is the address the datagram left from.
    CReceiveUDPMessage popup(&m_owner);
    CReceiveBuddyMessage buddy(&m_owner);
    CReceivePrivateChatMessage chat(&m_owner);
    asio::io_context io;
    const struct
    {
        const char* from;
        WORD to;
        std::string text;
        UINT message;
    } cases[] = {
        {kOther, kPopupReceivePort, "[{<IP:127.0.0.50 CF: 0 >}]body", WM_UDP_POPUP_MESSAGE},
        {kOther, kPopupReceivePort, "<{[TAG]}>CF:127.0.0.50", WM_UDP_CONTROL_TAG},
        {kThird, kPopupReceivePort, "from a third", WM_UDP_POPUP_MESSAGE},
        {kOther, kBuddyReceivePort, "presence", WM_UDP_BUDDY_MESSAGE},
        {kThird, kPrivateChatReceivePort, "line", WM_UDP_PRIVATE_CHAT_MESSAGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Port 0 lets the system pick the peer's port; only its address is checked.
        udp::socket peer(io, udp::endpoint(asio::ip::make_address_v4(c.from), 0));
        peer.send_to(asio::buffer(c.text), udp::endpoint(asio::ip::make_address_v4(kOwn), c.to));
        const auto got = Next();
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->message, c.message);
        const CReceivedText* text = got->Payload<CReceivedText>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, c.text);
        EXPECT_EQ(text->sourceAddress, c.from);
    }
}

TEST_F(UdpChannelTest, SendingChannelsPostNothing)
{
    CSendUDPMessage popup(&m_owner);
    CSendBuddyMessage buddy(&m_owner);
    CSendPrivateChatMessage chat(&m_owner);
    CReceiveUDPMessage receiver(&m_owner);

    asio::io_context io;
    udp::socket peer(io, udp::endpoint(asio::ip::make_address_v4(kOther), 0));
    // Datagrams that arrive on the sending ports must be read and dropped, never posted.
    for (WORD port : {kPopupSendPort, kBuddySendPort, kPrivateChatSendPort})
        peer.send_to(asio::buffer("ignored", 7), udp::endpoint(asio::ip::make_address_v4(kOwn), port));
    // A last datagram to the receiver: when it is posted, the others have
    // been read (and dropped) before it.
    peer.send_to(asio::buffer("marker", 6),
                 udp::endpoint(asio::ip::make_address_v4(kOwn), kPopupReceivePort));

    const auto got = Next();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(TextOf(*got), "marker");
    // The dropped datagrams must not show up after the marker either.
    EXPECT_FALSE(Next(100ms).has_value());
}

TEST_F(UdpChannelTest, DatagramsArriveInOrderFromAnotherThread)
{
    CReceiveUDPMessage receiver(&m_owner);
    CSendUDPMessage sender(&m_owner);
    // The remote port and host are set once, before the other thread sends.
    sender.SetRemotePort(kPopupReceivePort);
    sender.SetRemoteHost(kOwn);
    std::thread sending([&] {
        for (int i = 0; i < 100; ++i) {
            const std::string text = StringFormat("m%d", i);
            EXPECT_EQ(sender.SendData(text.data(), static_cast<int>(text.size())), 0);
            std::this_thread::sleep_for(100us); // a default receive buffer, kept from overflowing
        }
    });
    // All 100 datagrams have been sent before any is read, so the queue must hold every one of
    // them in sending order.
    sending.join();
    for (int i = 0; i < 100; ++i) {
        const auto got = Next();
        ASSERT_TRUE(got.has_value()) << i;
        EXPECT_EQ(TextOf(*got), StringFormat("m%d", i));
    }
}

// A queue that notes the size of every batch posted to it, and the payload
// bytes posted with them.
class BatchRecordingQueue : public CMessageQueue
{
public:
    // Records the batch before forwarding it; the lock is needed because the I/O thread posts
    // while the test thread reads Sizes and Bytes.
    void PostUserMessages(std::vector<CUserMessage>& messages, std::size_t payloadBytes) override
    {
        {
            std::lock_guard lock(m_lock);
            m_sizes.push_back(messages.size());
            m_bytes += payloadBytes;
        }
        CMessageQueue::PostUserMessages(messages, payloadBytes);
    }
    std::vector<std::size_t> Sizes() const
    {
        std::lock_guard lock(m_lock);
        return m_sizes;
    }
    std::size_t Bytes() const
    {
        std::lock_guard lock(m_lock);
        return m_bytes;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::size_t> m_sizes;
    std::size_t m_bytes = 0;
};

// Holds the network's I/O thread in an event of its own port until released,
// so that datagrams sent meanwhile wait on the receiving sockets.
class IoThreadHold : public CUdpPort
{
public:
    // The constructor returns only after OnReadyToSend has started on the I/O thread, so from then
    // on that thread stays blocked in the handler until Release.
    IoThreadHold()
    {
        SetActive(true);
        SetLocalPort(0); // any free port: its ready-to-send event holds the thread
        m_held.get_future().wait();
    }
    // Releases first, so the handler has returned before the port is switched off.
    ~IoThreadHold() override
    {
        Release();
        SetActive(false);
    }
    void Release()
    {
        // The exchange makes Release safe to call twice, as the test and the destructor both do;
        // setting a std::promise a second time throws std::future_error.
        if (!std::exchange(m_released, true))
            m_release.set_value();
    }
    int OnReadyToSend() override
    {
        m_held.set_value();
        m_release.get_future().wait();
        return 0;
    }

private:
    std::promise<void> m_held;
    std::promise<void> m_release;
    bool m_released = false;
};

TEST_F(UdpChannelTest, ABurstWaitingOnTheSocketIsPostedInBatchesWholeAndInOrder)
{
    BatchRecordingQueue owner;
    CReceiveUDPMessage receiver(&owner);
    asio::io_context io;
    udp::socket peer(io, udp::endpoint(asio::ip::make_address_v4(kOther), 0));
    const udp::endpoint to(asio::ip::make_address_v4(kOwn), kPopupReceivePort);
    constexpr int kCount = 100;
    // Sent while the I/O thread is held, so that the receiver finds the
    // whole burst waiting on its socket.
    IoThreadHold hold;
    std::size_t bytes = 0; // of the texts and their source addresses
    for (int i = 0; i < kCount; ++i) {
        // Every tenth datagram (0, 10, 20, ...) carries the tag, so batches mix both message
        // numbers and their order can be checked.
        const std::string text = i % 10 ? StringFormat("m%d", i) : StringFormat("<{[TAG]}>%d", i);
        peer.send_to(asio::buffer(text), to);
        bytes += text.size() + std::strlen(kOther);
    }
    hold.Release();
    for (int i = 0; i < kCount; ++i) {
        const auto got = owner.Wait(5s);
        ASSERT_TRUE(got.has_value()) << i;
        EXPECT_EQ(got->message, i % 10 ? WM_UDP_POPUP_MESSAGE : WM_UDP_CONTROL_TAG);
        EXPECT_EQ(TextOf(*got), i % 10 ? StringFormat("m%d", i) : StringFormat("<{[TAG]}>%d", i));
    }
    EXPECT_FALSE(owner.Wait(50ms).has_value());
    // Batch sizes must add up to all 100 datagrams, must number fewer than 100 (so at least one
    // batch held several) and none may be empty.
    const std::vector<std::size_t> sizes = owner.Sizes();
    EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), std::size_t{0}), static_cast<std::size_t>(kCount));
    EXPECT_LT(sizes.size(), static_cast<std::size_t>(kCount)); // some batch held several datagrams
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 0u), 0);  // and none was empty
    EXPECT_EQ(owner.Bytes(), bytes);
}

TEST_F(UdpChannelTest, ReceiverThatCannotBindSaysSoOnceAndTheProgramGoesOn)
{
    asio::io_context io;
    // The holder takes the popup receive port on kOwn first, so the receiver's bind fails.
    udp::socket holder(io, udp::endpoint(asio::ip::make_address_v4(kOwn), kPopupReceivePort));
    MessageBoxCapture boxes;
    {
        CReceiveUDPMessage receiver(&m_owner);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].Find("7872"), -1) << boxes.texts[0];
        EXPECT_NE(boxes.texts[0].Find(kOwn), -1) << boxes.texts[0];
        EXPECT_NE(boxes.texts[0].Find("in use"), -1) << boxes.texts[0];

        // The program goes on: its sender still sends, and whoever holds the
        // port gets the datagram.
        CSendUDPMessage sender(&m_owner);
        ASSERT_EQ(SendText(sender, kPopupReceivePort, "still sending"), 0);
        EXPECT_EQ(ReceivePlain(holder).first, "still sending");
    }
    // Destroying the receiver that could not bind must not show a second box.
    EXPECT_EQ(boxes.texts.size(), 1u);
    // A receiver that never bound posts nothing.
    EXPECT_FALSE(Next(50ms).has_value());
}

TEST_F(UdpChannelTest, SenderThatCannotBindSendsFromAnotherPortWithoutABox)
{
    asio::io_context io;
    // Here the sender's own fixed port is taken; the sender must still send, from another port,
    // without showing a box.
    udp::socket holder(io, udp::endpoint(asio::ip::make_address_v4(kOwn), kPopupSendPort));
    MessageBoxCapture boxes;
    CReceiveUDPMessage receiver(&m_owner);
    CSendUDPMessage sender(&m_owner);
    EXPECT_TRUE(boxes.texts.empty());

    ASSERT_EQ(SendText(sender, kPopupReceivePort, "from elsewhere"), 0);
    const auto got = Next();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(TextOf(*got), "from elsewhere");
}

TEST_F(UdpChannelTest, PortsAreFreeAgainOnceTheChannelsAreGone)
{
    {
        CReceiveUDPMessage receiver(&m_owner);
        CSendUDPMessage sender(&m_owner);
        CReceiveBuddyMessage buddy(&m_owner);
        CReceivePrivateChatMessage chat(&m_owner);
    }
    asio::io_context io;
    // Each port must bind again once its channel is destroyed; the error_code overload of bind
    // reports a failure instead of throwing.
    for (WORD port : {kPopupReceivePort, kPopupSendPort, kBuddyReceivePort, kPrivateChatReceivePort}) {
        udp::socket socket(io, udp::v4());
        asio::error_code error;
        socket.bind(udp::endpoint(asio::ip::make_address_v4(kOwn), port), error);
        EXPECT_FALSE(error) << port << ": " << error.message();
    }
}

TEST_F(UdpChannelTest, NothingIsPostedAfterTheReceiverIsGone)
{
    // The receiver is destroyed at once, so the late datagram must never be posted to the queue.
    auto receiver = std::make_unique<CReceiveUDPMessage>(&m_owner);
    receiver.reset();
    asio::io_context io;
    udp::socket peer(io, udp::endpoint(asio::ip::make_address_v4(kOther), 0));
    peer.send_to(asio::buffer("late", 4), udp::endpoint(asio::ip::make_address_v4(kOwn), kPopupReceivePort));
    EXPECT_FALSE(Next(100ms).has_value());
}

} // namespace
