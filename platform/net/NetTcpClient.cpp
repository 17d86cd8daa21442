/*
 * Implements the TCP client. Public methods run on the caller's thread and keep their settings
 * under settingsLock. Work on sockets goes to the component's I/O thread through service.Run,
 * which runs the lambda there and returns its value. Connect looks up the host, posts StartConnect
 * and waits on a promise for at most the timeout. A connect that succeeds wraps the socket in a
 * CNetConnection, which reports data, closing and readiness back to Impl; Impl passes them to the
 * sink through the gate that SetActive opens and closes. An attempt counter marks stopped
 * connects, and Impl lives in a shared_ptr so that pending handlers keep it alive.
 */
#include "platform/net/NetTcpClient.h"

#include "platform/net/NetConnection.h"
#include "platform/net/NetError.h"
#include "platform/net/NetService.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <string>

namespace {

using asio::ip::tcp;

constexpr int kDefaultChunk = 8192;
constexpr int kMaxChunk = 4 * 1024 * 1024;
constexpr int kDefaultTimeoutSeconds = 20;

// Maps the in-buffer size to the read chunk. 0 or less gives 8192, and anything above 4194304 is
// cut down to it: 10000000 gives 4194304, while 16384 stays 16384.
std::size_t ChunkSize(int inBufferSize)
{
    if (inBufferSize <= 0)
        return kDefaultChunk;
    return static_cast<std::size_t>(std::min(inBufferSize, kMaxChunk));
}

} // namespace

// Shared state of one client, and the owner its connection reports to; the asynchronous handlers
// hold it through shared_from_this.
struct CNetTcpClient::Impl : std::enable_shared_from_this<Impl>, CNetConnection::Owner
{
    explicit Impl(CNetTcpClientEvents* sink) : service(CNetService::Instance()), gate(sink) {}

    void OnConnectionData(CNetConnection&, const char* data, std::size_t length) override
    {
        // Every event goes through the gate, which SetActive opens and closes.
        gate.Fire([&](CNetTcpClientEvents& sink) { sink.OnData(data, length); });
    }

    void OnConnectionClosed(CNetConnection& closed, int code) override
    {
        {
            std::lock_guard lock(connectionLock);
            // Only the connection held is dropped, so a late close from an older connection leaves
            // a newer one from a later Connect in place.
            if (connection.get() == &closed)
                connection.reset();
        }
        // Code 0 means the peer closed the connection; any other code fires OnError first and then
        // OnDisconnected.
        const CString text = code ? NetErrorText(code) : CString("Connection closed by the remote host");
        if (code)
            gate.Fire([&](CNetTcpClientEvents& sink) { sink.OnError(code, text.c_str()); });
        gate.Fire([&](CNetTcpClientEvents& sink) { sink.OnDisconnected(code, text.c_str()); });
    }

    void OnConnectionReady(CNetConnection&) override
    {
        gate.Fire([](CNetTcpClientEvents& sink) { sink.OnReadyToSend(); });
    }

    // I/O thread: starts connecting; the promise gets the result.
    void StartConnect(const tcp::endpoint& remote, const asio::ip::address_v4& bindAddress,
                      std::shared_ptr<std::promise<int>> result);
    // I/O thread: stops a connect in progress and closes the connection.
    void CloseAll();

    CNetService& service;
    CNetEventGate<CNetTcpClientEvents> gate;

    mutable std::mutex settingsLock;
    bool active = false;
    CString localHost;
    CString remoteHost;
    WORD remotePort = 0;
    bool keepAlive = false;
    int inBufferSize = 0;
    int outBufferSize = 0;
    int timeoutSeconds = kDefaultTimeoutSeconds;

    // The connection, read by senders on any thread; set on the I/O thread.
    mutable std::mutex connectionLock;
    std::shared_ptr<CNetConnection> connection;

    // The I/O thread's own: the connect in progress.
    std::shared_ptr<tcp::socket> connecting;
    unsigned attempt = 0;
};

void CNetTcpClient::Impl::StartConnect(const tcp::endpoint& remote, const asio::ip::address_v4& bindAddress,
                                       std::shared_ptr<std::promise<int>> result)
{
    // Each start takes a new attempt number. CloseAll and a Connect timeout raise attempt, and the
    // handler then sees that this connect was stopped.
    const unsigned current = ++attempt;
    {
        // A connect that reaches this thread after the client was switched
        // off (its Connect had checked before) starts nothing: a connection
        // made now would outlive the client that owns it.
        std::lock_guard lock(settingsLock);
        if (!active) {
            result->set_value(kNetErrNotActive);
            return;
        }
    }
    // IPv4 only. Binding to port 0 fixes the local address but lets the system pick the port.
    auto socket = std::make_shared<tcp::socket>(service.Context());
    asio::error_code error;
    socket->open(tcp::v4(), error);
    if (!error && !bindAddress.is_unspecified())
        socket->bind(tcp::endpoint(bindAddress, 0), error);
    if (error) {
        result->set_value(NetErrorCode(error));
        return;
    }
    // Kept so that CloseAll or a Connect timeout can close the socket and end the pending connect.
    connecting = socket;
    socket->async_connect(remote, [self = shared_from_this(), socket, current,
                                   result = std::move(result)](const asio::error_code& connected) {
        // A later attempt may have replaced connecting, so only this socket's entry is cleared.
        if (self->connecting == socket)
            self->connecting.reset();
        // Checked before the connect error itself, so a stopped connect reports the stop and not
        // the abort that its close caused.
        if (current != self->attempt || connected == asio::error::operation_aborted) {
            result->set_value(kNetErrTimedOut); // stopped: timed out, disconnected or switched off
            return;
        }
        if (connected) {
            result->set_value(NetErrorCode(connected));
            return;
        }
        // Buffer sizes and keep-alive are read only once the connection stands, so values set
        // while the connect was pending still apply.
        std::size_t chunk = kDefaultChunk;
        {
            std::lock_guard lock(self->settingsLock);
            NetRaiseBuffers(*socket, self->inBufferSize, self->outBufferSize);
            asio::error_code ignored;
            socket->set_option(asio::socket_base::keep_alive(self->keepAlive), ignored);
            chunk = ChunkSize(self->inBufferSize);
        }
        // The socket moves into the connection, with id 0; from then on its reads arrive at
        // OnConnectionData.
        auto established = std::make_shared<CNetConnection>(std::move(*socket), *self, 0, chunk);
        {
            // Published before Start, so Send and IsConnected see the connection by the time data
            // can arrive.
            std::lock_guard lock(self->connectionLock);
            self->connection = established;
        }
        established->Start();
        self->gate.Fire([](CNetTcpClientEvents& sink) { sink.OnConnected(0, "Connected"); });
        // Set after OnConnected has run, so Connect returns 0 only once the sink has heard of the
        // connection.
        result->set_value(0);
    });
}

void CNetTcpClient::Impl::CloseAll()
{
    // Raising attempt makes a pending connect handler report a stop instead of building a
    // connection.
    ++attempt;
    asio::error_code ignored;
    if (connecting)
        connecting->close(ignored);
    std::shared_ptr<CNetConnection> closing;
    {
        std::lock_guard lock(connectionLock);
        // Moved out under the lock and closed outside it, so connectionLock is not held while the
        // connection shuts down.
        closing = std::move(connection);
    }
    if (closing)
        closing->Close();
}

CNetTcpClient::CNetTcpClient(CNetTcpClientEvents* sink) : m_impl(std::make_shared<Impl>(sink)) {}

CNetTcpClient::~CNetTcpClient()
{
    SetActive(false);
    // Switched off before, the client may still hold a connection: it goes
    // before the client does, or its events would reach a client gone.
    m_impl->service.Run([this] {
        m_impl->CloseAll();
        return 0;
    });
}

int CNetTcpClient::SetActive(bool active)
{
    Impl& client = *m_impl;
    {
        std::lock_guard lock(client.settingsLock);
        // Asking for the state the client already has does nothing and returns 0.
        if (client.active == active)
            return 0;
        client.active = active;
    }
    if (active) {
        client.gate.Open();
        return 0;
    }
    client.gate.Close(); // waits for an event in progress
    // Run waits for CloseAll to finish on the I/O thread, so SetActive returns only after every
    // connection and pending connect is closed.
    client.service.Run([&] {
        client.CloseAll();
        return 0;
    });
    return 0;
}

int CNetTcpClient::SetLocalHost(const char* host)
{
    std::lock_guard lock(m_impl->settingsLock);
    m_impl->localHost = host ? host : "";
    return 0;
}

int CNetTcpClient::SetRemoteHost(const char* host)
{
    std::lock_guard lock(m_impl->settingsLock);
    m_impl->remoteHost = host ? host : "";
    // Blanks are trimmed, so a host that is only blanks ends up empty and Connect returns
    // kNetErrNoDestination.
    m_impl->remoteHost.Trim();
    return 0;
}

int CNetTcpClient::SetRemotePort(WORD port)
{
    std::lock_guard lock(m_impl->settingsLock);
    m_impl->remotePort = port;
    return 0;
}

int CNetTcpClient::SetKeepAlive(bool keepAlive)
{
    std::lock_guard lock(m_impl->settingsLock);
    m_impl->keepAlive = keepAlive;
    return 0;
}

int CNetTcpClient::SetInBufferSize(int bytes)
{
    // Negative sizes are refused; 0 keeps the default chunk of 8192.
    if (bytes < 0)
        return kNetErrInvalidArgument;
    std::lock_guard lock(m_impl->settingsLock);
    m_impl->inBufferSize = bytes; // for the next connection
    return 0;
}

int CNetTcpClient::SetOutBufferSize(int bytes)
{
    if (bytes < 0)
        return kNetErrInvalidArgument;
    std::lock_guard lock(m_impl->settingsLock);
    m_impl->outBufferSize = bytes;
    return 0;
}

int CNetTcpClient::SetTimeout(int seconds)
{
    // The timeout bounds how long Connect waits; 0 or less is refused.
    if (seconds <= 0)
        return kNetErrInvalidArgument;
    std::lock_guard lock(m_impl->settingsLock);
    m_impl->timeoutSeconds = seconds;
    return 0;
}

int CNetTcpClient::Connect()
{
    Impl& client = *m_impl;
    // On the I/O thread, Connect would wait for the very thread that has to finish the connect.
    if (client.service.OnIoThread())
        return kNetErrWouldBlock;
    CString host;
    CString localHost;
    WORD port = 0;
    int timeoutSeconds = 0;
    {
        // The settings are copied under the lock, so setters on other threads cannot change them
        // halfway through a connect.
        std::lock_guard lock(client.settingsLock);
        if (!client.active)
            return kNetErrNotActive;
        host = client.remoteHost;
        localHost = client.localHost;
        port = client.remotePort;
        timeoutSeconds = client.timeoutSeconds;
    }
    if (host.IsEmpty() || port == 0)
        return kNetErrNoDestination;
    // A connection that stands must be closed with Disconnect first.
    if (IsConnected())
        return kNetErrAlreadyConnected;

    asio::ip::address_v4 address;
    // A dotted address is used as it is. Any other host is looked up here, on the calling thread,
    // and the first IPv4 result is taken.
    if (!NetParseAddress(host, address)) {
        // Connect waits for its result anyway, so the name is resolved here.
        asio::error_code error;
        tcp::resolver resolver(client.service.Context());
        const auto found = resolver.resolve(tcp::v4(), host.c_str(), std::to_string(port),
                                            tcp::resolver::numeric_service, error);
        if (error)
            return NetErrorCode(error);
        if (found.empty())
            return kNetErrNoAddress;
        address = found.begin()->endpoint().address().to_v4();
    }
    asio::ip::address_v4 bindAddress;
    if (const int code = NetBindAddress(localHost, bindAddress))
        return code;

    // The promise is shared with the connect handler, which may still run after Connect has
    // stopped waiting.
    auto result = std::make_shared<std::promise<int>>();
    auto outcome = result->get_future();
    client.service.Run([&] {
        client.StartConnect(tcp::endpoint(address, port), bindAddress, result);
        return 0;
    });
    // After the timeout, the pending socket is closed under a new attempt number; the handler then
    // sets kNetErrTimedOut, so outcome.get still gets a value. If connecting is already empty, the
    // handler has run or StartConnect answered by itself.
    if (outcome.wait_for(std::chrono::seconds(timeoutSeconds)) == std::future_status::timeout) {
        client.service.Run([&] {
            if (client.connecting) {
                ++client.attempt; // the handler then reports the stop
                asio::error_code ignored;
                client.connecting->close(ignored);
            }
            return 0;
        });
    }
    return outcome.get();
}

int CNetTcpClient::Disconnect()
{
    Impl& client = *m_impl;
    // CloseAll runs on the I/O thread, which owns connecting and attempt.
    client.service.Run([&] {
        client.CloseAll();
        return 0;
    });
    return 0;
}

int CNetTcpClient::Send(const char* data, int length)
{
    std::shared_ptr<CNetConnection> connection;
    {
        std::lock_guard lock(m_impl->connectionLock);
        // The pointer copied under the lock keeps the connection alive while Send runs outside the
        // lock, even if the connection closes meanwhile.
        connection = m_impl->connection;
    }
    return connection ? connection->Send(data, length) : kNetErrNotConnected;
}

bool CNetTcpClient::IsActive() const
{
    std::lock_guard lock(m_impl->settingsLock);
    return m_impl->active;
}

bool CNetTcpClient::IsConnected() const
{
    std::lock_guard lock(m_impl->connectionLock);
    return m_impl->connection != nullptr;
}

WORD CNetTcpClient::GetLocalPort() const
{
    std::lock_guard lock(m_impl->connectionLock);
    // 0 when there is no connection.
    return m_impl->connection ? m_impl->connection->LocalPort() : 0;
}

CString CNetTcpClient::GetRemoteHost() const
{
    std::lock_guard lock(m_impl->settingsLock);
    return m_impl->remoteHost;
}

WORD CNetTcpClient::GetRemotePort() const
{
    std::lock_guard lock(m_impl->settingsLock);
    return m_impl->remotePort;
}
