/*
 * Runs the LAN name service on one I/O thread. The constructor binds a main UDP socket on the
 * service port, or on a port the system picks when that one is taken, which can ask but not
 * answer. With a fixed bind address it also binds a second socket on that network's broadcast
 * address. It then starts a receive loop on each socket and runs the asio context on m_thread.
 * Decoded queries are answered from the main socket; answers are stored in m_peers only when their
 * nonce is a recent entry of m_openQueries. Callers on other threads post their queries to the
 * context and wait on m_answered under m_lock, which guards m_peers, m_openQueries and m_random.
 */
#include "platform/mailslot/NameService.h"

#include "platform/base/Network.h"
#include "platform/mailslot/NameServicePacket.h"

#include <asio.hpp>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;
using udp = asio::ip::udp;

// Large enough for any valid packet, which is at most 48 bytes.
constexpr std::size_t kReceiveBuffer = 1500;
// The number of nonces remembered at once. A 65th query pushes out the oldest one, whose answers
// are then ignored even within kQueryLifetime.
constexpr std::size_t kMaxOpenQueries = 64;

// An empty first name never matches, not even another empty name. So a remembered peer with an
// empty workgroup is never returned by a workgroup lookup.
bool SameName(const CString& a, const CString& b)
{
    return !a.IsEmpty() && a.CompareNoCase(b) == 0;
}

} // namespace

struct CNameService::Listener
{
    explicit Listener(asio::io_context& context) : socket(context), buffer(kReceiveBuffer) {}

    udp::socket socket;
    std::vector<std::uint8_t> buffer;
    udp::endpoint from;
};

struct CNameService::Io
{
    asio::io_context context;
    // Held in an optional so the destructor can drop it. While the guard exists, run() keeps going
    // even when no socket has work pending.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    // Both listeners are built on context, so they must be declared after it. Members are
    // destroyed in reverse order, so the sockets close before the context goes.
    Listener main{context};
    Listener broadcast{context}; // receives broadcast queries when bound to one address
};

CNameService::CNameService(CNameServiceConfig config)
    : m_config(std::move(config)), m_io(std::make_unique<Io>()), m_random(std::random_device{}())
{
    // The guard is placed before any socket is armed. Without it, run() on the new thread would
    // return at once when neither socket opened, for example when the bind address does not parse.
    m_io->work.emplace(m_io->context.get_executor());
    // Only a copy that holds the service port also listens for broadcasts, since a copy that
    // cannot answer has no use for them.
    m_answering = BindMain();
    if (m_answering)
        BindBroadcastReceiver();
    // The main socket can be open while m_answering is false (the fallback port), so its receive
    // loop still collects answers.
    if (m_io->main.socket.is_open())
        Receive(m_io->main);
    if (m_io->broadcast.socket.is_open())
        Receive(m_io->broadcast);
    // Receives are armed and m_answering is set before the thread starts, so the handlers run only
    // on this thread and read m_answering without a lock.
    m_thread = std::thread([this] { m_io->context.run(); });
}

CNameService::~CNameService()
{
    // Dropping the guard alone would leave run() waiting on receives that never finish, so stop()
    // ends it. join then waits for the thread before the handlers' m_io is destroyed along with
    // the members.
    m_io->work.reset();
    m_io->context.stop();
    if (m_thread.joinable())
        m_thread.join();
}

std::shared_ptr<CNameService> CNameService::Shared()
{
    // A weak_ptr lets the service, with its thread and sockets, be destroyed once the last holder
    // releases it. The next call then builds a fresh one from the environment.
    static std::mutex lock;
    static std::weak_ptr<CNameService> shared;
    std::lock_guard guard(lock);
    std::shared_ptr<CNameService> service = shared.lock();
    if (!service) {
        service = std::make_shared<CNameService>(CNameServiceConfig::FromEnvironment());
        shared = service;
    }
    return service;
}

// Returns true only when bound to the configured port; every failure leaves the copy not
// answering.
bool CNameService::BindMain()
{
    asio::error_code error;
    asio::ip::address address = asio::ip::address_v4::any();
    if (!m_config.bindAddress.IsEmpty()) {
        // A bind address that does not parse leaves the socket closed, so this copy neither asks
        // nor answers.
        address = asio::ip::make_address_v4(m_config.bindAddress, error);
        if (error) {
            std::fprintf(stderr, "Tandemwisp: the name service cannot use the address %s\n",
                         m_config.bindAddress.c_str());
            return false;
        }
    }
    m_io->main.socket.open(udp::v4(), error);
    if (error)
        return false;
    // Broadcast permission is needed before Query can send to the broadcast addresses from this
    // socket.
    m_io->main.socket.set_option(asio::socket_base::broadcast(true), error);
    m_io->main.socket.bind(udp::endpoint(address, m_config.port), error);
    if (!error)
        return true;
    // Someone else holds the port here: ask from a port of our own, answer nobody.
    std::fprintf(stderr,
                 "Tandemwisp: UDP port %u on %s is in use (%s); this copy can find others by name but "
                 "others cannot find it\n",
                 m_config.port, address.to_string().c_str(), error.message().c_str());
    // Port 0 lets the system choose a free port. Answers to queries sent from it come back to that
    // port, because OnQuery replies to the sender's endpoint.
    m_io->main.socket.bind(udp::endpoint(address, 0), error);
    if (error)
        m_io->main.socket.close(error);
    return false;
}

void CNameService::BindBroadcastReceiver()
{
    // A socket bound to one address does not see broadcasts; a second one bound
    // to that network's broadcast address does. Several copies on one host can
    // all bind it, and each gets every broadcast.
    if (m_config.bindAddress.IsEmpty() || !m_config.broadcast)
        return;
    // With a bind address only that interface's network is listed, so front() is its broadcast
    // address. For a loopback address nothing is listed and no second socket is opened.
    const std::vector<CString> broadcasts = GetLocalBroadcastAddresses(m_config.bindAddress);
    if (broadcasts.empty())
        return;
    asio::error_code error;
    const auto address = asio::ip::make_address_v4(broadcasts.front(), error);
    if (error)
        return;
    m_io->broadcast.socket.open(udp::v4(), error);
    if (!error)
        m_io->broadcast.socket.set_option(asio::socket_base::reuse_address(true), error);
    if (!error)
        m_io->broadcast.socket.bind(udp::endpoint(address, m_config.port), error);
    if (error && m_io->broadcast.socket.is_open())
        m_io->broadcast.socket.close(error);
}

// listener must outlive the pending receive. Both Listeners live in m_io, which lasts until the
// thread has joined.
void CNameService::Receive(Listener& listener)
{
    listener.socket.async_receive_from(
        asio::buffer(listener.buffer), listener.from,
        [this, &listener](const asio::error_code& error, std::size_t size) {
            // Aborted means the socket was closed or the context stopped. Not re-arming ends the
            // loop.
            if (error == asio::error::operation_aborted || !listener.socket.is_open())
                return;
            // A refused connection (an earlier send to a closed port) or an oversized datagram
            // skips that datagram but keeps listening. Any other error ends this listener's loop
            // for good.
            if (error && error != asio::error::connection_refused && error != asio::error::message_size) {
                std::fprintf(stderr, "Tandemwisp: the name service stopped receiving: %s\n",
                             error.message().c_str());
                return;
            }
            if (!error)
                OnDatagram(listener, size);
            // Re-armed only after OnDatagram has run, because the next receive overwrites buffer
            // and from.
            Receive(listener);
        });
}

void CNameService::OnDatagram(const Listener& listener, std::size_t size)
{
    const auto packet = CNameServicePacket::Decode(listener.buffer.data(), size);
    // Non-IPv4 senders are dropped because OnQuery converts the sender with to_v4.
    if (!packet || !listener.from.address().is_v4())
        return;
    // Queries that arrive on the broadcast listener are still answered from the main socket, so
    // every reply leaves from the service port.
    if (packet->kind == CNameServicePacket::query)
        OnQuery(packet->computerName, packet->nonce, listener);
    else
        OnAnswer(packet->computerName, packet->workgroup, packet->nonce, listener.from.address().to_string());
}

void CNameService::OnQuery(const CString& wanted, std::uint32_t nonce, const Listener& listener)
{
    const udp::endpoint& from = listener.from;
    // Queries come from the service port or from an unprivileged port of a copy
    // that could not bind it; an answer to a system port could be made to hit
    // some other service.
    if (!m_answering || from.port() < 1024)
        return;
    // An empty wanted name asks everyone. Otherwise either the computer name or the workgroup must
    // match, with case ignored.
    if (!wanted.IsEmpty() && !SameName(wanted, m_config.computerName) &&
        !SameName(wanted, m_config.workgroup))
        return;
    // m_answers, built from kAnswersPerSecond, kAnswersPerAddress and kMaxAddresses, is asked per
    // sender address as an integer, and a refusal drops the query without a reply. Only the I/O
    // thread calls it, so it takes no lock.
    if (!m_answers.Take(from.address().to_v4().to_uint()))
        return;
    const auto answer =
        CNameServicePacket::MakeAnswer(nonce, m_config.computerName, m_config.workgroup, OwnAddress())
            .Encode();
    if (answer.empty())
        return;
    asio::error_code ignored;
    // Send errors are ignored; the querier asks again or times out.
    m_io->main.socket.send_to(asio::buffer(answer), from, 0, ignored);
}

void CNameService::OnAnswer(const CString& name, const CString& workgroup, std::uint32_t nonce,
                            const CString& address)
{
    const auto now = Clock::now();
    std::lock_guard lock(m_lock);
    // An answer counts only if its nonce is listed and younger than kQueryLifetime. For example,
    // for a query sent at t=0, an answer arriving at 6 s is dropped even though its nonce is still
    // listed.
    const bool asked = std::any_of(m_openQueries.begin(), m_openQueries.end(), [&](const auto& query) {
        return query.first == nonce && now - query.second < kQueryLifetime;
    });
    if (!asked)
        return;
    auto known = std::find_if(m_peers.begin(), m_peers.end(),
                              [&](const CLanPeer& peer) { return SameName(peer.computerName, name); });
    // A new name is stored. With maxPeers 0 nothing is remembered; at the limit, the peer with the
    // oldest lastSeen is overwritten.
    if (known == m_peers.end()) {
        if (m_config.maxPeers == 0)
            return;
        if (m_peers.size() >= m_config.maxPeers) {
            known =
                std::min_element(m_peers.begin(), m_peers.end(), [](const CLanPeer& a, const CLanPeer& b) {
                    return a.lastSeen < b.lastSeen;
                });
        } else {
            known = m_peers.insert(m_peers.end(), CLanPeer{});
        }
    }
    *known = CLanPeer{name, workgroup, address, now};
    // Wakes every waiting Resolve and Browse; each one rechecks m_peers itself.
    m_answered.notify_all();
}

CString CNameService::OwnAddress() const
{
    CString address = m_config.bindAddress.IsEmpty() ? GetOwnIPAddress() : m_config.bindAddress;
    return address.IsEmpty() ? CString("0.0.0.0") : address;
}

void CNameService::Query(const CString& wanted)
{
    std::uint32_t nonce = 0;
    {
        std::lock_guard lock(m_lock);
        // m_random is drawn under m_lock because Query may run on several threads at once.
        nonce = static_cast<std::uint32_t>(m_random());
        m_openQueries.emplace_back(nonce, Clock::now());
        while (m_openQueries.size() > kMaxOpenQueries)
            m_openQueries.pop_front();
    }
    auto query = CNameServicePacket::MakeQuery(nonce, wanted).Encode();
    if (query.empty())
        return;
    // The targets are the configured peers plus every local broadcast address, all on
    // m_config.port. The list is built on the caller's thread and moved into the posted handler.
    std::vector<CString> targets = m_config.peers;
    if (m_config.broadcast) {
        for (const CString& broadcast : GetLocalBroadcastAddresses(m_config.bindAddress))
            targets.push_back(broadcast);
    }
    // Posted so that only the I/O thread uses the main socket. If that socket never opened, the
    // query is dropped after its nonce was recorded.
    asio::post(m_io->context, [this, query = std::move(query), targets = std::move(targets)] {
        if (!m_io->main.socket.is_open())
            return;
        for (const CString& target : targets) {
            asio::error_code error;
            const auto address = asio::ip::make_address_v4(target, error);
            if (!error)
                m_io->main.socket.send_to(asio::buffer(query), udp::endpoint(address, m_config.port), 0,
                                          error);
        }
    });
}

const CLanPeer* CNameService::FindComputer(const CString& name) const
{
    for (const CLanPeer& peer : m_peers) {
        if (SameName(peer.computerName, name))
            return &peer;
    }
    return nullptr;
}

std::vector<CString> CNameService::WorkgroupAddresses(const CString& workgroup) const
{
    std::vector<CString> addresses;
    // Each address is listed once, even when several peers share it.
    for (const CLanPeer& peer : m_peers) {
        if (SameName(peer.workgroup, workgroup) &&
            std::find(addresses.begin(), addresses.end(), peer.address) == addresses.end())
            addresses.push_back(peer.address);
    }
    return addresses;
}

std::vector<CString> CNameService::Resolve(const CString& name, std::chrono::milliseconds wait)
{
    if (name.IsEmpty())
        return {};
    const auto asked = Clock::now();
    {
        std::lock_guard lock(m_lock);
        // A remembered answer younger than kFreshFor (60 s) is returned without sending anything.
        if (const CLanPeer* peer = FindComputer(name); peer && asked - peer->lastSeen < kFreshFor)
            return {peer->address};
    }
    Query(name);
    // For example, with wait 2000 ms the query goes out at 0, again at 1000 ms if no answer has
    // come, and the wait ends at 2000 ms.
    const auto deadline = asked + wait;
    const auto resend = asked + wait / 2;
    bool resent = false;
    std::unique_lock lock(m_lock);
    for (;;) {
        // Only an answer newer than asked ends the wait early. Workgroup members never end it,
        // since only computer names are compared.
        if (const CLanPeer* peer = FindComputer(name); peer && peer->lastSeen >= asked)
            return {peer->address};
        const auto now = Clock::now();
        if (now >= deadline)
            break;
        if (!resent && now >= resend) {
            // A datagram can be lost on a busy network; ask once more.
            resent = true;
            // Query takes m_lock itself, and std::mutex is not recursive, so the lock is released
            // around the call.
            lock.unlock();
            Query(name);
            lock.lock();
            continue;
        }
        // Before the resend this wakes at resend, afterwards at deadline. Any answer wakes it
        // sooner, and the loop rechecks.
        m_answered.wait_until(lock, resent ? deadline : resend);
    }
    // After the wait, a stale remembered address is better than none. Otherwise the name is
    // treated as a workgroup.
    if (const CLanPeer* peer = FindComputer(name))
        return {peer->address};
    return WorkgroupAddresses(name);
}

std::vector<CLanPeer> CNameService::Browse(std::chrono::milliseconds wait)
{
    Query();
    const auto deadline = Clock::now() + wait;
    std::unique_lock lock(m_lock);
    // wait_until reports no_timeout on every notification, so this loop always waits out the whole
    // wait, collecting answers from every copy. It then returns every remembered peer, old ones
    // included.
    while (m_answered.wait_until(lock, deadline) != std::cv_status::timeout) {
    }
    return m_peers;
}

std::vector<CLanPeer> CNameService::KnownPeers() const
{
    std::lock_guard lock(m_lock);
    return m_peers;
}
