#include "NetTestEvents.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempDir.h"

#include "platform/base/String.h"
#include "platform/net/NetError.h"
#include "platform/net/NetTcpClient.h"
#include "platform/net/NetTcpServer.h"

#include <asio.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>
#include <unistd.h>

// The TCP client and listening server objects, against
// each other and against plain asio peers. Ports are chosen by the system on
// 127.0.0.45 to 127.0.0.47, so these tests need no lock.
namespace {

using namespace std::chrono_literals;
using asio::ip::tcp;

class TcpClientServerTest : public ::testing::Test
{
protected:
    ScopedEnv m_noFixedAddress{"TANDEMWISP_ADDRESS", nullptr};
};

// A server listening on host, set up in the file sender's order.
struct Server
{
    explicit Server(const char* host)
    {
        EXPECT_EQ(server.SetActive(true), 0);
        EXPECT_EQ(server.SetLocalPort(0), 0);
        EXPECT_EQ(server.SetLocalHost(host), 0);
        EXPECT_EQ(server.SetInBufferSize(2048), 0);
        EXPECT_EQ(server.SetOutBufferSize(2048), 0);
        EXPECT_EQ(server.SetListening(true), 0);
        port = server.GetLocalPort();
        EXPECT_NE(port, 0);
    }
    // The id of the n-th connection (from 0), once it is there.
    WORD ConnectionId(std::size_t n = 0)
    {
        EXPECT_TRUE(events.log.WaitForCount("connected", n + 1));
        const auto connected = events.log.Of("connected");
        return connected.size() > n ? static_cast<WORD>(connected[n].id) : 0;
    }

    RecordingServerEvents events;
    CNetTcpServer server{&events};
    WORD port = 0;
};

// A client set up in the file receiver's order.
struct Client
{
    Client()
    {
        EXPECT_EQ(client.SetActive(true), 0);
        EXPECT_EQ(client.SetKeepAlive(false), 0);
        EXPECT_EQ(client.SetInBufferSize(2048), 0);
        EXPECT_EQ(client.SetOutBufferSize(2048), 0);
    }
    int Connect(const char* host, WORD port)
    {
        client.Disconnect();
        client.SetRemotePort(port);
        client.SetRemoteHost(host);
        return client.Connect();
    }

    RecordingClientEvents events;
    CNetTcpClient client{&events};
};

int Send(CNetTcpClient& client, const std::string& data)
{
    return client.Send(data.data(), static_cast<int>(data.size()));
}

int Send(CNetTcpServer& server, WORD id, const std::string& data)
{
    return server.Send(id, data.data(), static_cast<int>(data.size()));
}

// Writes a file of size bytes that no shift of itself repeats, and returns
// its bytes.
std::string WriteFile(const CString& path, std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131) ^ (i >> 11));
    std::ofstream(path.c_str(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    return bytes;
}

// Queues a range of the file at path, opened for the call only, retried as
// the file sender does.
int SendFile(CNetTcpServer& server, WORD id, const CString& path, std::int64_t offset, std::size_t length)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int code = kNetErrWouldBlock;
    while (code == kNetErrWouldBlock)
        code = server.SendFile(id, fd, offset, length);
    ::close(fd); // the connection holds a descriptor of its own
    return code;
}

std::size_t OpenDescriptors()
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                  std::filesystem::directory_iterator()));
}

std::size_t Received(const std::vector<NetEvent>& events)
{
    std::size_t n = 0;
    for (const NetEvent& event : events)
        n += event.data.size();
    return n;
}

TEST_F(TcpClientServerTest, ConnectDataAndDisconnectReachTheOwners)
{
    Server server("127.0.0.45");
    Client client;

    ASSERT_EQ(client.Connect("127.0.0.45", server.port), 0);
    EXPECT_TRUE(client.client.IsConnected());
    EXPECT_EQ(client.events.log.Of("connected").size(), 1u); // before Connect returned
    const WORD id = server.ConnectionId();
    ASSERT_NE(id, 0);
    EXPECT_EQ(server.server.GetRemoteHost(id), "127.0.0.1"); // no fixed own address here
    EXPECT_EQ(server.server.GetRemotePort(id), client.client.GetLocalPort());
    EXPECT_EQ(server.server.GetConnectionCount(), 1);

    ASSERT_EQ(Send(client.client, "ping"), 0);
    ASSERT_TRUE(server.events.log.WaitForCount("data", 1));
    EXPECT_EQ(server.events.log.Stream(), "ping");
    EXPECT_EQ(server.events.log.Of("data").front().id, id);
    EXPECT_NE(server.events.log.Of("data").front().thread, std::this_thread::get_id());

    ASSERT_EQ(Send(server.server, id, "pong"), 0);
    ASSERT_TRUE(client.events.log.WaitForCount("data", 1));
    EXPECT_EQ(client.events.log.Stream(), "pong");

    ASSERT_EQ(client.client.Disconnect(), 0);
    ASSERT_TRUE(server.events.log.WaitForCount("disconnected", 1));
    const NetEvent gone = server.events.log.Of("disconnected").front();
    EXPECT_EQ(gone.id, id);
    EXPECT_EQ(gone.code, 0);
    EXPECT_TRUE(server.events.log.Of("error").empty());
    EXPECT_EQ(server.server.GetConnectionCount(), 0);
    // A disconnection the owner asked for is not reported back to it.
    EXPECT_TRUE(client.events.log.Of("disconnected").empty());
    EXPECT_FALSE(client.client.IsConnected());
}

TEST_F(TcpClientServerTest, ServerSideDisconnectReachesTheClient)
{
    Server server("127.0.0.45");
    Client client;
    ASSERT_EQ(client.Connect("127.0.0.45", server.port), 0);
    const WORD id = server.ConnectionId();

    ASSERT_EQ(server.server.Disconnect(id), 0);
    ASSERT_TRUE(client.events.log.WaitForCount("disconnected", 1));
    EXPECT_EQ(client.events.log.Of("disconnected").front().code, 0);
    EXPECT_TRUE(client.events.log.Of("error").empty());
    EXPECT_FALSE(client.client.IsConnected());
    EXPECT_EQ(Send(client.client, "late"), kNetErrNotConnected);
    EXPECT_EQ(Send(server.server, id, "late"), kNetErrNotConnected);
    EXPECT_EQ(server.server.Disconnect(id), kNetErrNotConnected);
}

// Closing with a zero linger time sends a reset instead of the usual end.
void Reset(tcp::socket& socket)
{
    socket.set_option(asio::socket_base::linger(true, 0));
    socket.close();
}

TEST_F(TcpClientServerTest, ResetConnectionReports10054ToTheServer)
{
    Server server("127.0.0.45");
    asio::io_context io;
    tcp::socket peer(io);
    peer.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.45"), server.port));
    const WORD id = server.ConnectionId();

    Reset(peer);

    ASSERT_TRUE(server.events.log.WaitForCount("disconnected", 1));
    const auto events = server.events.log.Events();
    const auto errors = server.events.log.Of("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front().code, kNetErrConnectionReset);
    EXPECT_EQ(errors.front().code, 10054);
    EXPECT_EQ(errors.front().id, id);
    EXPECT_EQ(server.events.log.Of("disconnected").front().code, 10054);
    EXPECT_EQ(events.back().kind, "disconnected"); // the error comes first
}

TEST_F(TcpClientServerTest, ResetConnectionReports10054ToTheClient)
{
    asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address_v4("127.0.0.46"), 0));
    Client client;
    ASSERT_EQ(client.Connect("127.0.0.46", acceptor.local_endpoint().port()), 0);
    tcp::socket peer = acceptor.accept();

    Reset(peer);

    ASSERT_TRUE(client.events.log.WaitForCount("disconnected", 1));
    const auto errors = client.events.log.Of("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front().code, 10054);
    EXPECT_EQ(client.events.log.Of("disconnected").front().code, 10054);
    EXPECT_FALSE(client.client.IsConnected());
}

TEST_F(TcpClientServerTest, SendsFromOtherThreadsArriveWholeInEachThreadsOrder)
{
    Server server("127.0.0.45");
    Client client;
    ASSERT_EQ(client.Connect("127.0.0.45", server.port), 0);
    const WORD id = server.ConnectionId();

    // Pieces of 2048 bytes as the file sender sends them, from four threads at
    // once, each retried until accepted as the file sender does.
    constexpr int kThreads = 4;
    constexpr int kPieces = 250;
    constexpr std::size_t kPiece = 2048;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kPieces; ++i) {
                std::string piece(kPiece, static_cast<char>('a' + t));
                std::snprintf(piece.data(), 16, "%d:%06d", t, i);
                while (Send(server.server, id, piece) == kNetErrWouldBlock) {
                }
            }
        });
    }
    // And the other way at the same time, from a thread of its own.
    std::thread upload([&] {
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(Send(client.client, StringFormat("u%d;", i)), 0);
    });
    for (std::thread& sender : senders)
        sender.join();
    upload.join();

    const std::size_t total = kThreads * kPieces * kPiece;
    ASSERT_TRUE(client.events.log.WaitFor(
        [&](const std::vector<NetEvent>& events) {
            std::size_t n = 0;
            for (const NetEvent& event : events)
                n += event.data.size();
            return n >= total;
        },
        60s));
    for (const NetEvent& event : client.events.log.Of("data"))
        EXPECT_LE(event.data.size(), 2048u); // the in-buffer size
    const std::string stream = client.events.log.Stream();
    ASSERT_EQ(stream.size(), total);
    std::map<int, int> next;
    for (std::size_t at = 0; at < total; at += kPiece) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(stream.c_str() + at, "%d:%d", &t, &i), 2);
        EXPECT_EQ(i, next[t]++) << "thread " << t;
        EXPECT_EQ(stream[at + kPiece - 1], static_cast<char>('a' + t));
    }

    std::string expected;
    for (int i = 0; i < 100; ++i)
        expected += "u" + std::to_string(i) + ";";
    ASSERT_TRUE(server.events.log.WaitFor([&](const std::vector<NetEvent>& events) {
        std::size_t n = 0;
        for (const NetEvent& event : events)
            n += event.data.size();
        return n >= expected.size();
    }));
    EXPECT_EQ(server.events.log.Stream(), expected);
}

TEST_F(TcpClientServerTest, FullQueueRefusesAndThenReportsReadyToSend)
{
    Server server("127.0.0.45");
    asio::io_context io;
    tcp::socket peer(io);
    peer.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.45"), server.port));
    const WORD id = server.ConnectionId();

    // The peer reads nothing, so kernel buffers and then the queue fill up.
    const std::string piece(64 * 1024, 'q');
    std::size_t accepted = 0;
    int refused = 0;
    for (int i = 0; i < 2000 && !refused; ++i) {
        const int code = Send(server.server, id, piece);
        if (code == 0)
            accepted += piece.size();
        else if (code == kNetErrWouldBlock)
            ++refused;
        else
            FAIL() << code;
    }
    ASSERT_EQ(refused, 1);
    EXPECT_TRUE(server.events.log.Of("ready").empty());

    std::vector<char> sink(1 << 20);
    std::size_t read = 0;
    while (read < accepted)
        read += peer.read_some(asio::buffer(sink));
    EXPECT_EQ(read, accepted);
    ASSERT_TRUE(server.events.log.WaitForCount("ready", 1));
    EXPECT_EQ(server.events.log.Of("ready").front().id, id);
    EXPECT_EQ(Send(server.server, id, "more"), 0);
}

TEST_F(TcpClientServerTest, FileRangesGoInOrderWithTheBytesAroundThem)
{
    // Ranges larger than one sendfile call and than the socket buffers, read
    // by a client taking 1 MiB a read: its data events still carry at most
    // 65535 bytes each.
    TempDir dir;
    const CString path = dir / "range.bin";
    const std::string file = WriteFile(path, (9 << 20) + 123);
    Server server("127.0.0.45");
    Client client;
    ASSERT_EQ(client.client.SetInBufferSize(1 << 20), 0);
    ASSERT_EQ(client.Connect("127.0.0.45", server.port), 0);
    const WORD id = server.ConnectionId();

    ASSERT_EQ(Send(server.server, id, "head:"), 0);
    ASSERT_EQ(SendFile(server.server, id, path, 7, file.size() - 7), 0);
    ASSERT_EQ(Send(server.server, id, ":mid:"), 0);
    ASSERT_EQ(SendFile(server.server, id, path, 0, 100), 0);
    ASSERT_EQ(SendFile(server.server, id, path, 50, 0), 0); // nothing at all
    ASSERT_EQ(Send(server.server, id, ":tail"), 0);

    const std::string expected = "head:" + file.substr(7) + ":mid:" + file.substr(0, 100) + ":tail";
    ASSERT_TRUE(client.events.log.WaitFor(
        [&](const std::vector<NetEvent>& events) { return Received(events) >= expected.size(); }, 60s));
    const std::string stream = client.events.log.Stream();
    EXPECT_EQ(stream.size(), expected.size());
    EXPECT_TRUE(stream == expected);
    for (const NetEvent& event : client.events.log.Of("data"))
        EXPECT_LE(event.data.size(), 65535u);
}

TEST_F(TcpClientServerTest, AFileShorterThanItsRangeEndsTheConnectionBeforeTheBytesAfterIt)
{
    TempDir dir;
    const CString path = dir / "short.bin";
    const std::string file = WriteFile(path, 1000);
    Server server("127.0.0.45");
    Client client;
    ASSERT_EQ(client.Connect("127.0.0.45", server.port), 0);
    const WORD id = server.ConnectionId();

    ASSERT_EQ(SendFile(server.server, id, path, 0, 5000), 0);
    // The I/O thread may find the file short and end the connection before
    // the next bytes are queued: then they are refused, which is as good.
    const int sentAfter = Send(server.server, id, "after");
    EXPECT_TRUE(sentAfter == 0 || sentAfter == kNetErrNotConnected) << sentAfter;

    ASSERT_TRUE(server.events.log.WaitForCount("disconnected", 1));
    ASSERT_EQ(server.events.log.Of("error").size(), 1u);
    EXPECT_EQ(server.events.log.Of("error").front().code, kNetErrSystemBase + ENODATA);
    ASSERT_TRUE(client.events.log.WaitForCount("disconnected", 1));
    EXPECT_TRUE(client.events.log.Stream() == file); // never the bytes queued after the range
}

TEST_F(TcpClientServerTest, AConnectionEndedInTheMiddleOfAFileRangeLetsItsFileGo)
{
    // The peer reads nothing, so the range waits on a full socket when the
    // connection ends: closed by the peer, or by the server.
    TempDir dir;
    const CString path = dir / "large.bin";
    WriteFile(path, 32 << 20);
    // The I/O thread and its descriptors start with the first object and
    // stay: start them before counting.
    {
        Server first("127.0.0.45");
    }
    for (const bool byPeer : {true, false}) {
        SCOPED_TRACE(byPeer ? "closed by the peer" : "closed by the server");
        const std::size_t before = OpenDescriptors();
        {
            Server server("127.0.0.45");
            asio::io_context io;
            tcp::socket peer(io);
            peer.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.45"), server.port));
            const WORD id = server.ConnectionId();
            ASSERT_EQ(SendFile(server.server, id, path, 0, 32 << 20), 0);
            if (byPeer) {
                std::vector<char> some(4096);
                peer.read_some(asio::buffer(some)); // the range is under way
                peer.close();
                ASSERT_TRUE(server.events.log.WaitForCount("disconnected", 1));
            } else {
                ASSERT_EQ(server.server.Disconnect(id), 0);
                std::vector<char> sink(1 << 20);
                asio::error_code end;
                std::size_t read = 0;
                while (!end)
                    read += peer.read_some(asio::buffer(sink), end);
                EXPECT_LT(read, std::size_t{32 << 20});
                EXPECT_TRUE(server.events.log.Of("disconnected").empty());
            }
            EXPECT_EQ(server.server.SendFile(id, 0, 0, 1), kNetErrNotConnected);
        }
        // Every descriptor of the connection, the file's own among them, is
        // closed once the server is gone and the I/O thread has ended the
        // connection's operations.
        EXPECT_TRUE(Eventually([&] { return OpenDescriptors() == before; }))
            << OpenDescriptors() << " open, " << before << " before";
    }
}

TEST_F(TcpClientServerTest, ConnectToAPortWithoutListenerIsRefused)
{
    asio::io_context io;
    // A port that was free a moment ago.
    WORD port = 0;
    {
        tcp::acceptor probe(io, tcp::endpoint(asio::ip::make_address_v4("127.0.0.46"), 0));
        port = probe.local_endpoint().port();
    }
    Client client;
    EXPECT_EQ(client.Connect("127.0.0.46", port), kNetErrConnectionRefused);
    EXPECT_FALSE(client.client.IsConnected());
    EXPECT_EQ(Send(client.client, "x"), kNetErrNotConnected);
}

TEST_F(TcpClientServerTest, ClientBindsToTheFixedOwnAddress)
{
    Server server("127.0.0.45"); // listening before the own address is fixed
    ScopedEnv own("TANDEMWISP_ADDRESS", "127.0.0.47");
    Client client;
    ASSERT_EQ(client.Connect("127.0.0.45", server.port), 0);
    const WORD id = server.ConnectionId();
    EXPECT_EQ(server.server.GetRemoteHost(id), "127.0.0.47");
}

TEST_F(TcpClientServerTest, ServerListensOnTheFixedOwnAddress)
{
    ScopedEnv own("TANDEMWISP_ADDRESS", "127.0.0.47");
    Server server("127.0.0.45"); // the local host gives way to the own address
    Client client;
    EXPECT_EQ(client.Connect("127.0.0.45", server.port), kNetErrConnectionRefused);
    EXPECT_EQ(client.Connect("127.0.0.47", server.port), 0);
}

TEST_F(TcpClientServerTest, ListeningOnAPortInUseFails)
{
    Server first("127.0.0.45");
    RecordingServerEvents events;
    CNetTcpServer second(&events);
    second.SetActive(true);
    second.SetLocalHost("127.0.0.45");
    second.SetLocalPort(first.port);
    EXPECT_EQ(second.SetListening(true), kNetErrAddressInUse);
    EXPECT_FALSE(second.IsListening());
    EXPECT_TRUE(first.server.IsListening());
}

TEST_F(TcpClientServerTest, RemoteHostMayBeAName)
{
    Server server("127.0.0.1");
    Client client;
    ASSERT_EQ(client.Connect("localhost", server.port), 0);
    EXPECT_NE(server.ConnectionId(), 0);
    EXPECT_NE(client.Connect("no-such-host.invalid", server.port), 0);
}

TEST_F(TcpClientServerTest, SwitchingOffClosesEveryConnectionQuietly)
{
    Server server("127.0.0.45");
    Client a, b;
    ASSERT_EQ(a.Connect("127.0.0.45", server.port), 0);
    ASSERT_EQ(b.Connect("127.0.0.45", server.port), 0);
    server.ConnectionId(1);

    ASSERT_EQ(server.server.SetActive(false), 0);
    ASSERT_TRUE(a.events.log.WaitForCount("disconnected", 1));
    ASSERT_TRUE(b.events.log.WaitForCount("disconnected", 1));
    EXPECT_TRUE(server.events.log.Of("disconnected").empty());
    EXPECT_EQ(server.server.GetConnectionCount(), 0);
    EXPECT_EQ(server.server.SetListening(true), kNetErrNotActive);
}

// A client switched off while its Connect runs on another thread, and then
// destroyed, as the file receiver does when its reception is stopped: however
// the two meet, no connection is left behind to report to a client that is
// gone (the server's closing would reach it).
TEST_F(TcpClientServerTest, SwitchingOffWhileConnectingLeavesNoConnectionBehind)
{
    Server server("127.0.0.45");
    for (int round = 0; round < 200; ++round) {
        auto events = std::make_unique<RecordingClientEvents>();
        auto client = std::make_unique<CNetTcpClient>(events.get());
        client->SetActive(true);
        client->SetRemoteHost("127.0.0.45");
        client->SetRemotePort(server.port);
        std::thread connector([&client] { client->Connect(); });
        std::this_thread::sleep_for(std::chrono::microseconds(round % 40));
        client->SetActive(false);
        connector.join();
        client.reset();
        ASSERT_TRUE(Eventually([&] { return server.server.GetConnectionCount() == 0; })) << round;
    }
}

// The connect result, seen from inside an event handler, where Connect would
// wait for its own thread.
class ReconnectingEvents : public RecordingClientEvents
{
public:
    int OnDataIn(const char* data, WORD length) override
    {
        RecordingClientEvents::OnDataIn(data, length);
        log.Add({"connect-result", 0, client->Connect(), "", "", 0, {}});
        return 0;
    }
    CNetTcpClient* client = nullptr;
};

TEST_F(TcpClientServerTest, ConnectFromAnEventHandlerIsRefusedInsteadOfHanging)
{
    Server server("127.0.0.45");
    ReconnectingEvents events;
    CNetTcpClient client(&events);
    events.client = &client;
    client.SetActive(true);
    client.SetRemoteHost("127.0.0.45");
    client.SetRemotePort(server.port);
    ASSERT_EQ(client.Connect(), 0);
    ASSERT_EQ(Send(server.server, server.ConnectionId(), "x"), 0);
    ASSERT_TRUE(events.log.WaitForCount("connect-result", 1));
    EXPECT_EQ(events.log.Of("connect-result").front().code, kNetErrWouldBlock);
    client.SetActive(false);
}

} // namespace
