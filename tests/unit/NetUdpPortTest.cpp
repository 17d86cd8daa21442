#include "NetTestEvents.h"
#include "tests/support/TempDir.h"

#include "platform/net/NetError.h"
#include "platform/net/NetUdpPort.h"

#include <asio.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

// The UDP port object. Ports here are chosen by the system on
// 127.0.0.40 to 127.0.0.44, so these tests need no lock.
namespace {

using namespace std::chrono_literals;

class NetUdpPortTest : public ::testing::Test
{
protected:
    // Tests that want a fixed own address set it themselves.
    ScopedEnv m_noFixedAddress{"TANDEMWISP_ADDRESS", nullptr};
};

// Active, bound on host to a port the system picks.
std::unique_ptr<CNetUdpPort> BoundPort(CNetUdpEvents* sink, const char* host)
{
    auto port = std::make_unique<CNetUdpPort>(sink);
    EXPECT_EQ(port->SetActive(true), 0);
    EXPECT_EQ(port->SetLocalHost(host), 0);
    EXPECT_EQ(port->SetLocalPort(0), 0);
    EXPECT_NE(port->GetLocalPort(), 0);
    return port;
}

int SendTo(CNetUdpPort& port, const char* host, WORD remotePort, const std::string& data)
{
    port.SetRemotePort(remotePort);
    port.SetRemoteHost(host);
    return port.Send(data.data(), static_cast<int>(data.size()));
}

// A port on 127.0.0.42 that markers are sent to, for the tests that show
// something does not arrive. A send to an address reaches the receiving
// socket before it returns, and one I/O thread reads every port, port by port
// in the order they became readable: once a marker sent after some datagram
// has been delivered here, the port that datagram went to has had its turn
// and has delivered it, or never will.
class MarkerPort
{
public:
    MarkerPort() : m_port(BoundPort(&m_events, "127.0.0.42")) {}

    // Sends a marker from `from` and waits until it is delivered.
    bool PassThrough(CNetUdpPort& from)
    {
        return SendTo(from, "127.0.0.42", m_port->GetLocalPort(), "marker") == 0 &&
               m_events.log.WaitForCount("data", ++m_sent);
    }

private:
    RecordingUdpEvents m_events;
    std::unique_ptr<CNetUdpPort> m_port;
    std::size_t m_sent = 0;
};

TEST_F(NetUdpPortTest, DatagramArrivesWithItsBytesAndItsSenderOnTheIoThread)
{
    RecordingUdpEvents aEvents, bEvents;
    auto a = BoundPort(&aEvents, "127.0.0.40");
    auto b = BoundPort(&bEvents, "127.0.0.41");

    ASSERT_EQ(SendTo(*a, "127.0.0.41", b->GetLocalPort(), std::string("hello\0world", 11)), 0);

    ASSERT_TRUE(bEvents.log.WaitForCount("data", 1));
    const NetEvent got = bEvents.log.Of("data").front();
    EXPECT_EQ(got.data, std::string("hello\0world", 11));
    EXPECT_EQ(got.from, "127.0.0.40");
    EXPECT_EQ(got.port, a->GetLocalPort());
    EXPECT_NE(got.thread, std::this_thread::get_id());
    EXPECT_TRUE(aEvents.log.Of("data").empty());
}

TEST_F(NetUdpPortTest, BindingReportsReadyToSend)
{
    RecordingUdpEvents events;
    auto port = BoundPort(&events, "127.0.0.40");
    EXPECT_TRUE(events.log.WaitForCount("ready", 1));
}

TEST_F(NetUdpPortTest, EverySocketBindsToTheFixedOwnAddress)
{
    RecordingUdpEvents receiverEvents;
    auto receiver = BoundPort(&receiverEvents, "127.0.0.41");

    ScopedEnv own("TANDEMWISP_ADDRESS", "127.0.0.42");
    RecordingUdpEvents senderEvents, hostEvents;
    // No local port at all: the first send binds a port the system picks...
    CNetUdpPort sender(&senderEvents);
    ASSERT_EQ(sender.SetActive(true), 0);
    ASSERT_EQ(SendTo(sender, "127.0.0.41", receiver->GetLocalPort(), "one"), 0);
    // ...and a local host set by the caller gives way to the own address.
    CNetUdpPort withHost(&hostEvents);
    withHost.SetLocalHost("127.0.0.43");
    ASSERT_EQ(withHost.SetActive(true), 0);
    ASSERT_EQ(withHost.SetLocalPort(0), 0);
    EXPECT_EQ(withHost.GetLocalHost(), "127.0.0.42");
    ASSERT_EQ(SendTo(withHost, "127.0.0.41", receiver->GetLocalPort(), "two"), 0);

    ASSERT_TRUE(receiverEvents.log.WaitForCount("data", 2));
    for (const NetEvent& got : receiverEvents.log.Of("data"))
        EXPECT_EQ(got.from, "127.0.0.42") << got.data;
}

TEST_F(NetUdpPortTest, RemoteHostMayBeAName)
{
    RecordingUdpEvents aEvents, bEvents;
    auto a = BoundPort(&aEvents, "127.0.0.1");
    auto b = BoundPort(&bEvents, "127.0.0.1");

    ASSERT_EQ(SendTo(*a, "localhost", b->GetLocalPort(), "by name"), 0);
    ASSERT_EQ(SendTo(*a, "localhost", b->GetLocalPort(), "again"), 0);

    ASSERT_TRUE(bEvents.log.WaitForCount("data", 2));
    EXPECT_EQ(bEvents.log.Stream(), "by nameagain");
    EXPECT_TRUE(aEvents.log.Of("error").empty());
}

TEST_F(NetUdpPortTest, NameThatDoesNotResolveIsReportedAsAnError)
{
    RecordingUdpEvents events;
    auto port = BoundPort(&events, "127.0.0.40");

    EXPECT_EQ(SendTo(*port, "no-such-host.invalid", 7, "lost"), 0);

    ASSERT_TRUE(events.log.WaitForCount("error", 1, 30s));
    const int code = events.log.Of("error").front().code;
    EXPECT_TRUE(code == kNetErrHostNotFound || code == kNetErrTryAgain || code == kNetErrNoAddress) << code;
}

TEST_F(NetUdpPortTest, SendWithoutDestinationOrActivationFails)
{
    RecordingUdpEvents events;
    CNetUdpPort port(&events);
    EXPECT_EQ(port.Send("x", 1), kNetErrNotActive);
    port.SetActive(true);
    EXPECT_EQ(port.Send("x", 1), kNetErrNoDestination);
    port.SetRemoteHost("127.0.0.41");
    EXPECT_EQ(port.Send("x", 1), kNetErrNoDestination); // no remote port yet
    EXPECT_EQ(port.Send("x", -1), kNetErrInvalidArgument);
}

TEST_F(NetUdpPortTest, PortInUseOnThatAddressFailsToBindAndSendsStillGo)
{
    asio::io_context io;
    asio::ip::udp::socket holder(io, asio::ip::udp::endpoint(asio::ip::make_address_v4("127.0.0.44"), 0));
    const WORD taken = holder.local_endpoint().port();

    RecordingUdpEvents events, receiverEvents;
    auto receiver = BoundPort(&receiverEvents, "127.0.0.41");
    CNetUdpPort port(&events);
    port.SetActive(true);
    port.SetLocalHost("127.0.0.44");
    EXPECT_EQ(port.SetLocalPort(taken), kNetErrAddressInUse);
    EXPECT_EQ(port.GetLocalPort(), 0);

    // Sends then leave from a port the system picks.
    EXPECT_EQ(SendTo(port, "127.0.0.41", receiver->GetLocalPort(), "still here"), 0);
    ASSERT_TRUE(receiverEvents.log.WaitForCount("data", 1));
    const NetEvent got = receiverEvents.log.Of("data").front();
    EXPECT_EQ(got.from, "127.0.0.44");
    EXPECT_NE(got.port, taken);
}

TEST_F(NetUdpPortTest, DatagramsOfEverySizeUpToTheLimitArriveWhole)
{
    RecordingUdpEvents aEvents, bEvents;
    auto a = BoundPort(&aEvents, "127.0.0.40");
    auto b = BoundPort(&bEvents, "127.0.0.41");
    b->SetInBufferSize(6144);
    b->SetOutBufferSize(6144);

    const std::vector<std::size_t> sizes = {0, 1, 6144, 6145, 20000, CNetUdpPort::kMaxDatagram};
    for (std::size_t size : sizes) {
        std::string data(size, 'x');
        for (std::size_t i = 0; i < size; ++i)
            data[i] = static_cast<char>('a' + i % 26);
        ASSERT_EQ(SendTo(*a, "127.0.0.41", b->GetLocalPort(), data), 0) << size;
    }
    ASSERT_TRUE(bEvents.log.WaitForCount("data", sizes.size()));
    const auto got = bEvents.log.Of("data");
    for (std::size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(got[i].data.size(), sizes[i]);

    const std::string tooLong(CNetUdpPort::kMaxDatagram + 1, 'x');
    EXPECT_EQ(SendTo(*a, "127.0.0.41", b->GetLocalPort(), tooLong), kNetErrMessageTooLong);
}

TEST_F(NetUdpPortTest, SendsFromManyThreadsAllArriveInEachThreadsOrder)
{
    RecordingUdpEvents aEvents, bEvents;
    auto a = BoundPort(&aEvents, "127.0.0.40");
    auto b = BoundPort(&bEvents, "127.0.0.41");
    b->SetInBufferSize(4 << 20);
    a->SetRemoteHost("127.0.0.41");
    a->SetRemotePort(b->GetLocalPort());

    constexpr int kThreads = 4;
    constexpr int kEach = 100;
    std::atomic<int> failures{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const std::string data = std::to_string(t) + ":" + std::to_string(i);
                if (a->Send(data.data(), static_cast<int>(data.size())) != 0)
                    ++failures;
            }
        });
    }
    for (std::thread& sender : senders)
        sender.join();
    EXPECT_EQ(failures, 0);

    ASSERT_TRUE(bEvents.log.WaitForCount("data", kThreads * kEach));
    std::map<int, int> next;
    for (const NetEvent& got : bEvents.log.Of("data")) {
        const int t = std::stoi(got.data.substr(0, got.data.find(':')));
        const int i = std::stoi(got.data.substr(got.data.find(':') + 1));
        EXPECT_EQ(i, next[t]) << "thread " << t;
        next[t] = i + 1;
    }
}

TEST_F(NetUdpPortTest, NoEventAfterSwitchingOffAndTheNextActivationBindsAgain)
{
    RecordingUdpEvents aEvents, bEvents;
    auto a = BoundPort(&aEvents, "127.0.0.40");
    auto b = BoundPort(&bEvents, "127.0.0.41");
    const WORD bPort = b->GetLocalPort();

    ASSERT_EQ(b->SetActive(false), 0);
    EXPECT_EQ(b->GetLocalPort(), 0);
    SendTo(*a, "127.0.0.41", bPort, "while off");
    MarkerPort marker;
    ASSERT_TRUE(marker.PassThrough(*a));
    EXPECT_TRUE(bEvents.log.Of("data").empty());

    b->SetLocalPort(bPort);
    ASSERT_EQ(b->SetActive(true), 0);
    ASSERT_EQ(b->GetLocalPort(), bPort);
    ASSERT_EQ(SendTo(*a, "127.0.0.41", bPort, "back on"), 0);
    ASSERT_TRUE(bEvents.log.WaitForCount("data", 1));
    EXPECT_EQ(bEvents.log.Stream(), "back on");
}

TEST_F(NetUdpPortTest, AcceptDataOffDropsWhatArrives)
{
    RecordingUdpEvents aEvents, bEvents;
    auto a = BoundPort(&aEvents, "127.0.0.40");
    auto b = BoundPort(&bEvents, "127.0.0.41");
    b->SetAcceptData(false);
    SendTo(*a, "127.0.0.41", b->GetLocalPort(), "dropped");
    // b has read it, while it still refused data, before data is taken again.
    MarkerPort marker;
    ASSERT_TRUE(marker.PassThrough(*a));
    b->SetAcceptData(true);
    SendTo(*a, "127.0.0.41", b->GetLocalPort(), "taken");
    // The first data event: "dropped" would have come before "taken".
    ASSERT_TRUE(bEvents.log.WaitForCount("data", 1));
    EXPECT_EQ(bEvents.log.Stream(), "taken");
}

// Holds the I/O thread in its first data event until released, so that what
// is sent meanwhile waits in the kernel and is read afterwards in one go.
class HoldingEvents : public RecordingUdpEvents
{
public:
    int OnDataIn(const char* data, WORD length, const char* from, WORD port) override
    {
        RecordingUdpEvents::OnDataIn(data, length, from, port);
        std::unique_lock lock(m_lock);
        m_released.wait(lock, [this] { return m_release; });
        return 1;
    }
    void Release()
    {
        std::lock_guard lock(m_lock);
        m_release = true;
        m_released.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_released;
    bool m_release = false;
};

TEST_F(NetUdpPortTest, ABacklogOfManyDatagramsIsReadWhole)
{
    RecordingUdpEvents aEvents;
    auto a = BoundPort(&aEvents, "127.0.0.40");
    HoldingEvents bEvents;
    auto b = BoundPort(&bEvents, "127.0.0.41");
    b->SetInBufferSize(4 << 20);

    ASSERT_EQ(SendTo(*a, "127.0.0.41", b->GetLocalPort(), "first"), 0);
    ASSERT_TRUE(bEvents.log.WaitForCount("data", 1));
    constexpr int kBacklog = 500; // several reading turns' worth
    // Each send has put its datagram in b's socket by the time it returns.
    for (int i = 0; i < kBacklog; ++i)
        ASSERT_EQ(SendTo(*a, "127.0.0.41", b->GetLocalPort(), std::to_string(i)), 0);
    bEvents.Release();

    EXPECT_TRUE(bEvents.log.WaitForCount("data", 1 + kBacklog));
    b->SetActive(false);
}

// Without any buffer size set: a burst of pop-up-sized datagrams that the
// system's default receive buffer could not hold while the I/O thread is busy.
TEST_F(NetUdpPortTest, ABurstBeyondTheSystemsDefaultReceiveBufferIsKept)
{
    std::ifstream limit("/proc/sys/net/core/rmem_max");
    int rmemMax = 0;
    if (!(limit >> rmemMax) || rmemMax < CNetUdpPort::kMinReceiveBuffer)
        GTEST_SKIP() << "the system caps receive buffers at " << rmemMax << " bytes";
    RecordingUdpEvents aEvents;
    auto a = BoundPort(&aEvents, "127.0.0.40");
    HoldingEvents bEvents;
    auto b = BoundPort(&bEvents, "127.0.0.41");

    ASSERT_EQ(SendTo(*a, "127.0.0.41", b->GetLocalPort(), "first"), 0);
    ASSERT_TRUE(bEvents.log.WaitForCount("data", 1));
    constexpr int kBurst = 400; // 400 KiB of text: about twice the usual default
    std::string datagram(1024, 'x');
    for (int i = 0; i < kBurst; ++i)
        ASSERT_EQ(SendTo(*a, "127.0.0.41", b->GetLocalPort(), std::to_string(i) + datagram), 0);
    bEvents.Release();

    EXPECT_TRUE(bEvents.log.WaitForCount("data", 1 + kBurst));
    b->SetActive(false);
}

// A sink that deletes its own port from inside the data event, as a window
// closing on a message might.
class SelfDeletingEvents : public RecordingUdpEvents
{
public:
    int OnDataIn(const char* data, WORD length, const char* from, WORD port) override
    {
        RecordingUdpEvents::OnDataIn(data, length, from, port);
        this->port.reset();
        log.Add({"deleted", 0, 0, "", "", 0, {}});
        return 1;
    }
    std::unique_ptr<CNetUdpPort> port;
};

TEST_F(NetUdpPortTest, HandlerMayDeleteItsOwnPort)
{
    RecordingUdpEvents aEvents;
    auto a = BoundPort(&aEvents, "127.0.0.40");
    SelfDeletingEvents bEvents;
    bEvents.port = std::make_unique<CNetUdpPort>(&bEvents);
    bEvents.port->SetLocalHost("127.0.0.41");
    bEvents.port->SetActive(true);
    bEvents.port->SetLocalPort(0);
    const WORD bPort = bEvents.port->GetLocalPort();
    // Through the log's lock, the I/O thread sees everything done here before
    // it deletes the port (the datagram's way through the kernel is no
    // ordering a race checker can see).
    bEvents.log.Add({"armed", 0, 0, "", "", 0, {}});

    ASSERT_EQ(SendTo(*a, "127.0.0.41", bPort, "first"), 0);
    ASSERT_EQ(SendTo(*a, "127.0.0.41", bPort, "second"), 0);
    ASSERT_TRUE(bEvents.log.WaitForCount("deleted", 1));
    EXPECT_EQ(bEvents.port, nullptr);
    // The I/O thread has left the handler that deleted the port, and with it
    // the rest of that port's datagrams.
    MarkerPort marker;
    ASSERT_TRUE(marker.PassThrough(*a));
    EXPECT_EQ(bEvents.log.Of("data").size(), 1u);
}

} // namespace
