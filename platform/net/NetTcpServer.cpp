/*
 * Implements the TCP server. A listener on the component's I/O thread accepts peers and gives each
 * a connection id from 1 to 65535; each connection's data, end and readiness reach the sink
 * through the event gate. Public methods may run on any thread: they read settings under
 * settingsLock, look up connections under connectionLock, and pass listener and close work to the
 * I/O thread through service.Run, which returns the lambda's value. A generation counter tells
 * which accept and retry handlers still belong to the open listener, so the handlers of a closed
 * one do nothing. Impl lives in a shared_ptr so that pending handlers keep it alive.
 */
#include "platform/net/NetTcpServer.h"

#include "platform/net/NetConnection.h"
#include "platform/net/NetError.h"
#include "platform/net/NetService.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>

namespace {

using asio::ip::tcp;

constexpr int kDefaultChunk = 8192;
// After a failed accept (out of descriptors, say) the server waits this long
// before the next one, so a lasting error cannot spin the I/O thread.
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);

// The read chunk is 8192 by default and at most 65535, so ChunkSize keeps it within the WORD that
// OnDataIn takes; 100000, for example, gives 65535.
std::size_t ChunkSize(int inBufferSize)
{
    if (inBufferSize <= 0)
        return kDefaultChunk;
    return static_cast<std::size_t>(inBufferSize > 65535 ? 65535 : inBufferSize);
}

} // namespace

struct CNetTcpServer::Impl : std::enable_shared_from_this<Impl>, CNetConnection::Owner
{
    explicit Impl(CNetTcpServerEvents* sink)
        : service(CNetService::Instance()), gate(sink), acceptor(service.Context()), retry(service.Context())
    {
    }

    void OnConnectionData(CNetConnection& connection, const char* data, std::size_t length) override
    {
        const WORD id = connection.Id();
        // The WORD cast relies on ChunkSize having capped each connection's chunk at 65535.
        gate.Fire([&](CNetTcpServerEvents& sink) { sink.OnDataIn(id, data, static_cast<WORD>(length)); });
    }

    void OnConnectionClosed(CNetConnection& closed, int code) override
    {
        const WORD id = closed.Id();
        {
            std::lock_guard lock(connectionLock);
            const auto it = connections.find(id);
            // Erased only if the map still holds this very connection; after Disconnect the id may
            // already be gone or given to a newer peer.
            if (it != connections.end() && it->second.get() == &closed)
                connections.erase(it);
        }
        // Code 0 means the peer closed the connection; a failure fires OnError before
        // OnDisconnected.
        const CString text = code ? NetErrorText(code) : CString("Connection closed by the remote host");
        if (code)
            gate.Fire([&](CNetTcpServerEvents& sink) { sink.OnError(id, code, text.c_str()); });
        gate.Fire([&](CNetTcpServerEvents& sink) { sink.OnDisconnected(id, code, text.c_str()); });
    }

    void OnConnectionReady(CNetConnection& connection) override
    {
        const WORD id = connection.Id();
        gate.Fire([&](CNetTcpServerEvents& sink) { sink.OnReadyToSend(id); });
    }

    int Listen(const asio::ip::address_v4& address, WORD port);
    void StopListening();
    void Accept(unsigned gen);
    void OnAccepted(unsigned gen, const asio::error_code& error, tcp::socket peer);
    WORD NewId(); // under connectionLock; 0 when every id is taken
    void CloseAll();
    std::shared_ptr<CNetConnection> Find(WORD id) const;

    CNetService& service;
    CNetEventGate<CNetTcpServerEvents> gate;

    mutable std::mutex settingsLock;
    bool active = false;
    bool listening = false;
    CString localHost;
    WORD localPort = 0;
    int inBufferSize = 0;
    int outBufferSize = 0;
    // Atomic, so GetLocalPort reads it without a lock; it is 0 while no listener is open.
    std::atomic<WORD> boundPort{0};

    mutable std::mutex connectionLock;
    std::map<WORD, std::shared_ptr<CNetConnection>> connections;
    // Id to try next; 0 is never given out, and OnError uses it for listener failures.
    WORD nextId = 1;

    // The I/O thread's own.
    tcp::acceptor acceptor;
    asio::steady_timer retry;
    unsigned generation = 0; // changes whenever the listener closes or opens
};

int CNetTcpServer::Impl::Listen(const asio::ip::address_v4& address, WORD port)
{
    // Any earlier listener closes first, and its pending accept loses its generation.
    StopListening();
    asio::error_code error;
    acceptor.open(tcp::v4(), error);
    if (!error)
        acceptor.set_option(tcp::acceptor::reuse_address(true), error);
    if (!error)
        acceptor.bind(tcp::endpoint(address, port), error);
    if (!error)
        acceptor.listen(asio::socket_base::max_listen_connections, error);
    // On any failure the half-built acceptor is closed, so the next Listen opens it afresh.
    if (error) {
        asio::error_code ignored;
        acceptor.close(ignored);
        return NetErrorCode(error);
    }
    asio::error_code ignored;
    // With port 0 the system chooses the port; reading it back here lets GetLocalPort report the
    // real one.
    boundPort = acceptor.local_endpoint(ignored).port();
    // StopListening has raised generation once already; this second raise gives the new accept
    // loop a number that no old handler holds.
    Accept(++generation);
    return 0;
}

void CNetTcpServer::Impl::StopListening()
{
    // Raising generation makes the pending accept and retry handlers of this listener return
    // without acting.
    ++generation;
    boundPort = 0;
    // Cancelling makes a pending retry wait end with an error, so that wait never restarts
    // accepting.
    retry.cancel();
    asio::error_code ignored;
    if (acceptor.is_open())
        acceptor.close(ignored);
}

void CNetTcpServer::Impl::Accept(unsigned gen)
{
    acceptor.async_accept([self = shared_from_this(), gen](const asio::error_code& error, tcp::socket peer) {
        self->OnAccepted(gen, error, std::move(peer));
    });
}

void CNetTcpServer::Impl::OnAccepted(unsigned gen, const asio::error_code& error, tcp::socket peer)
{
    // A handler from a closed or replaced listener, or one aborted by the close, does nothing.
    if (gen != generation || error == asio::error::operation_aborted)
        return;
    if (error) {
        const int code = NetErrorCode(error);
        const CString text = NetErrorText(code);
        gate.Fire([&](CNetTcpServerEvents& sink) { sink.OnError(0, code, text.c_str()); });
        // The sink ran in between and may have stopped or replaced the listener.
        if (gen != generation)
            return;
        // A failed accept is tried again after 100 ms rather than at once.
        retry.expires_after(kAcceptRetry);
        retry.async_wait([self = shared_from_this(), gen](const asio::error_code& waited) {
            if (!waited && gen == self->generation)
                self->Accept(gen);
        });
        return;
    }
    std::size_t chunk = kDefaultChunk;
    {
        std::lock_guard lock(settingsLock);
        // Buffer settings are read when a peer is accepted, so changes apply only to later peers.
        NetRaiseBuffers(peer, inBufferSize, outBufferSize);
        chunk = ChunkSize(inBufferSize);
    }
    std::shared_ptr<CNetConnection> connection;
    {
        std::lock_guard lock(connectionLock);
        // NewId needs connectionLock because it reads the map that the new connection goes into.
        if (const WORD id = NewId()) {
            connection = std::make_shared<CNetConnection>(std::move(peer), *this, id, chunk);
            connections[id] = connection;
        }
    }
    if (connection) {
        const WORD id = connection->Id();
        // OnConnected fires before Start, so the sink knows the id before any data event for it.
        gate.Fire([&](CNetTcpServerEvents& sink) { sink.OnConnected(id, 0, "Connected"); });
        connection->Start(); // after a handler's Disconnect, reads nothing
    }
    // (Without a free id the peer's socket closes here, unreported.)
    if (gen == generation)
        Accept(gen);
}

WORD CNetTcpServer::Impl::NewId()
{
    // At most 65535 tries, one per possible id, so a full map ends the search with 0. nextId wraps
    // from 65535 to 1 and skips 0: if nextId is 65535 and that id is free, 65535 is returned and
    // the next call starts at 1.
    for (int tries = 0; tries < 65535; ++tries) {
        const WORD id = nextId;
        nextId = nextId == 65535 ? 1 : static_cast<WORD>(nextId + 1);
        if (!connections.count(id))
            return id;
    }
    return 0;
}

void CNetTcpServer::Impl::CloseAll()
{
    // The listener closes first, so no new peer can be added while the map is being emptied.
    StopListening();
    std::map<WORD, std::shared_ptr<CNetConnection>> closing;
    {
        std::lock_guard lock(connectionLock);
        // The map is swapped out under the lock, and its connections are closed outside it.
        closing.swap(connections);
    }
    for (auto& [id, connection] : closing)
        connection->Close();
}

std::shared_ptr<CNetConnection> CNetTcpServer::Impl::Find(WORD id) const
{
    std::lock_guard lock(connectionLock);
    const auto it = connections.find(id);
    return it == connections.end() ? nullptr : it->second;
}

CNetTcpServer::CNetTcpServer(CNetTcpServerEvents* sink) : m_impl(std::make_shared<Impl>(sink)) {}

CNetTcpServer::~CNetTcpServer() // NOLINT(bugprone-exception-escape): see the header
{
    SetActive(false);
}

int CNetTcpServer::SetActive(bool active)
{
    Impl& server = *m_impl;
    {
        std::lock_guard lock(server.settingsLock);
        if (server.active == active)
            return 0;
        server.active = active;
        // Switching off also ends listening, so SetListening(true) is needed again after the next
        // SetActive(true).
        if (!active)
            server.listening = false;
    }
    if (active) {
        server.gate.Open();
        return 0;
    }
    server.gate.Close(); // waits for an event in progress
    // Run waits for CloseAll on the I/O thread, so SetActive returns only after the listener and
    // every connection are closed.
    server.service.Run([&] {
        server.CloseAll();
        return 0;
    });
    return 0;
}

int CNetTcpServer::SetLocalHost(const char* host)
{
    std::lock_guard lock(m_impl->settingsLock);
    m_impl->localHost = host ? host : "";
    return 0; // takes effect when listening starts
}

int CNetTcpServer::SetLocalPort(WORD port)
{
    std::lock_guard lock(m_impl->settingsLock);
    m_impl->localPort = port;
    return 0; // takes effect when listening starts
}

int CNetTcpServer::SetInBufferSize(int bytes)
{
    if (bytes < 0)
        return kNetErrInvalidArgument;
    std::lock_guard lock(m_impl->settingsLock);
    m_impl->inBufferSize = bytes; // for connections accepted from now on
    return 0;
}

int CNetTcpServer::SetOutBufferSize(int bytes)
{
    if (bytes < 0)
        return kNetErrInvalidArgument;
    std::lock_guard lock(m_impl->settingsLock);
    m_impl->outBufferSize = bytes;
    return 0;
}

// Stopping clears listening before the listener closes. Starting sets it only after Listen
// succeeds, so a port already in use leaves it false and returns the bind error.
int CNetTcpServer::SetListening(bool listening)
{
    Impl& server = *m_impl;
    CString localHost;
    WORD port = 0;
    {
        std::lock_guard lock(server.settingsLock);
        if (!server.active)
            return kNetErrNotActive;
        if (!listening) {
            server.listening = false;
        } else {
            localHost = server.localHost;
            port = server.localPort;
        }
    }
    if (!listening) {
        server.service.Run([&] {
            server.StopListening();
            return 0;
        });
        return 0;
    }
    asio::ip::address_v4 address;
    // The bind address comes from the local host that was set; if it fails, its code is returned
    // and the listener is left as it was.
    if (const int code = NetBindAddress(localHost, address))
        return code;
    // Listen runs on the I/O thread, which owns the acceptor, and its result comes back through
    // Run.
    const int code = server.service.Run([&] { return server.Listen(address, port); });
    std::lock_guard lock(server.settingsLock);
    server.listening = code == 0;
    return code;
}

int CNetTcpServer::Send(WORD connectionId, const char* data, int length)
{
    // Find returns a shared copy, so the connection stays alive through Send even if it closes on
    // the I/O thread meanwhile.
    const auto connection = m_impl->Find(connectionId);
    return connection ? connection->Send(data, length) : kNetErrNotConnected;
}

int CNetTcpServer::SendFile(WORD connectionId, int fd, std::int64_t offset, std::size_t length)
{
    const auto connection = m_impl->Find(connectionId);
    // The same lookup as Send; the descriptor, offset and length go to the connection unchanged.
    return connection ? connection->SendFile(fd, offset, length) : kNetErrNotConnected;
}

int CNetTcpServer::Disconnect(WORD connectionId)
{
    Impl& server = *m_impl;
    // The lookup and removal run on the I/O thread, where accepts add entries; an unknown or
    // already closed id gives kNetErrNotConnected.
    return server.service.Run([&] {
        std::shared_ptr<CNetConnection> closing;
        {
            std::lock_guard lock(server.connectionLock);
            const auto it = server.connections.find(connectionId);
            if (it == server.connections.end())
                return kNetErrNotConnected;
            closing = std::move(it->second);
            // Removed before Close, so the map no longer holds this connection when it closes.
            server.connections.erase(it);
        }
        closing->Close();
        return 0;
    });
}

bool CNetTcpServer::IsActive() const
{
    std::lock_guard lock(m_impl->settingsLock);
    return m_impl->active;
}

bool CNetTcpServer::IsListening() const
{
    std::lock_guard lock(m_impl->settingsLock);
    return m_impl->listening;
}

WORD CNetTcpServer::GetLocalPort() const
{
    // Read without a lock; 0 while no listener is open.
    return m_impl->boundPort;
}

int CNetTcpServer::GetConnectionCount() const
{
    std::lock_guard lock(m_impl->connectionLock);
    return static_cast<int>(m_impl->connections.size());
}

CString CNetTcpServer::GetRemoteHost(WORD connectionId) const
{
    const auto connection = m_impl->Find(connectionId);
    // An unknown id gives an empty string here and port 0 below.
    return connection ? connection->RemoteAddress() : CString();
}

WORD CNetTcpServer::GetRemotePort(WORD connectionId) const
{
    const auto connection = m_impl->Find(connectionId);
    return connection ? connection->RemotePort() : 0;
}
