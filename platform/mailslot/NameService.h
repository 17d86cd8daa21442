#pragma once

#include "platform/base/AnswerShares.h"
#include "platform/mailslot/LanPeer.h"
#include "platform/mailslot/NameServiceConfig.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

// The LAN name service: how copies of the program find each other by computer
// name and workgroup.
//
// Every copy listens on its port and answers each well-formed query with one
// answer, sent to the querier only, naming its computer, workgroup and
// address. A copy asks by broadcast on its local networks and by unicast to
// the configured peers, and remembers who answered (a bounded number of
// copies). Answers are taken only for queries this copy sent in the last few
// seconds, and answers are rate-limited, so the service can neither be filled
// with unasked-for names nor be made to flood anyone: at most
// kAnswersPerSecond in all, and of them at most kAnswersPerAddress to any one
// address, so that one address asking without end cannot use up the answers
// of everyone else.
//
// Its own I/O thread does all socket work; every public function may be
// called from any thread.
class CNameService
{
public:
    static constexpr std::chrono::seconds kFreshFor{60};     // a remembered address is used without asking
    static constexpr std::chrono::seconds kQueryLifetime{5}; // answers to a query are taken this long
    static constexpr int kAnswersPerSecond = 64;
    static constexpr int kAnswersPerAddress = 8;
    static constexpr std::size_t kMaxAddresses = 1024; // whose share is kept (CAnswerShares)

    explicit CNameService(CNameServiceConfig config);
    ~CNameService();
    CNameService(const CNameService&) = delete;
    CNameService& operator=(const CNameService&) = delete;

    // The copy configured from the environment, shared by everyone who holds
    // it; started by the first holder, stopped when the last lets go.
    static std::shared_ptr<CNameService> Shared();

    // TRUE when bound to the service port, so that others can ask this copy.
    // When the port is taken, the copy can still ask others (from a port of
    // its own choosing) but does not answer.
    bool IsAnswering() const { return m_answering; }
    const CNameServiceConfig& Config() const { return m_config; }

    // Sends one query: wanted empty asks every copy, else the copy of that
    // computer name and the copies of that workgroup.
    void Query(const CString& wanted = {});

    // The addresses that name stands for: the copy of that computer name, else
    // the copies of that workgroup. Uses a fresh remembered answer at once;
    // otherwise asks and waits up to wait (the whole wait for a workgroup,
    // whose members answer one by one). Empty when nobody answered and
    // nothing is remembered.
    std::vector<CString> Resolve(const CString& name, std::chrono::milliseconds wait);

    // Asks every copy, waits, and gives everyone remembered.
    std::vector<CLanPeer> Browse(std::chrono::milliseconds wait);

    std::vector<CLanPeer> KnownPeers() const;

private:
    // The sockets and the I/O context, defined with the sources so that users
    // of this header never compile asio. A Listener is one socket with its
    // receive buffer and the sender of the datagram in that buffer.
    struct Listener;
    struct Io;

    bool BindMain();
    void BindBroadcastReceiver();
    void Receive(Listener& listener);
    void OnDatagram(const Listener& listener, std::size_t size);
    void OnQuery(const CString& wanted, std::uint32_t nonce, const Listener& listener);
    void OnAnswer(const CString& name, const CString& workgroup, std::uint32_t nonce, const CString& address);
    CString OwnAddress() const;
    // Called with m_lock held.
    const CLanPeer* FindComputer(const CString& name) const;
    std::vector<CString> WorkgroupAddresses(const CString& workgroup) const;

    const CNameServiceConfig m_config;
    bool m_answering = false;

    std::unique_ptr<Io> m_io;
    std::thread m_thread;

    // Owned by the I/O thread.
    CAnswerShares m_answers{kAnswersPerSecond, kAnswersPerAddress, kMaxAddresses};

    mutable std::mutex m_lock;
    std::condition_variable m_answered;
    std::vector<CLanPeer> m_peers;
    std::deque<std::pair<std::uint32_t, std::chrono::steady_clock::time_point>> m_openQueries;
    std::mt19937 m_random;
};
