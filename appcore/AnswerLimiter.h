#pragma once

#include "platform/base/String.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <utility>

// Decides whether one more automatic answer (a receipt, a file-receiver
// answer, an auto reply) may go to an address. Any datagram can ask for an
// answer, so without a limit every copy on the network could be made to send
// a flood at one machine; the limit keeps what one address draws small:
//
// - at most kAnswersPerSecond answers of any kind in any one second,
// - of them at most one auto reply in any kAutoReplyInterval.
//
// An answer held back is dropped and counted. The first one of each kind is
// said in the log, and after that at most once a kReportInterval, with the
// number held back meanwhile. The table of addresses is kept to
// kMaxAddresses: when it is full, the address asked about least recently is
// forgotten to make room, so datagrams from many forged sources cannot lock
// new peers out. A forgotten address starts again with fresh limits.
class CAnswerLimiter
{
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;
    using Report = std::function<void(const CString& line)>;

    enum Kind
    {
        kAnswer,    // a receipt, a file-receiver answer and the like
        kAutoReply, // the canned reply of the auto-reply mode
        kKinds
    };

    static constexpr int kAnswersPerSecond = 20;
    static constexpr std::chrono::seconds kAutoReplyInterval{60};
    static constexpr std::chrono::seconds kReportInterval{60};
    static constexpr std::size_t kMaxAddresses = 4096;

    // now gives the time (the steady clock unless a test passes its own);
    // report gets each log line (standard error, "tandemwisp: ...", unless
    // a test passes its own).
    explicit CAnswerLimiter(Now now = Clock::now, Report report = {});

    // True when an answer of this kind may go to address now; it is then
    // counted as sent. False when it is held back.
    bool Allow(const CString& address, Kind kind);

    // How many answers of a kind were held back since start.
    std::uint64_t GetHeldBack(Kind kind) const { return m_heldBack[kind]; }

private:
    struct Peer
    {
        // When the last kAnswersPerSecond answers went, as a ring.
        std::array<Clock::time_point, kAnswersPerSecond> sent{};
        int next = 0;
        int count = 0;
        bool autoReplied = false;
        Clock::time_point lastAutoReply{};
    };

    // The addresses, the one asked about most recently first.
    using Order = std::list<std::pair<CString, Peer>>;

    bool Decide(const CString& address, Kind kind, Clock::time_point now);
    Peer& Find(const CString& address);
    void HoldBack(const CString& address, Kind kind, Clock::time_point now);

    Now m_now;
    Report m_report;
    Order m_order;
    std::map<CString, Order::iterator> m_peers;
    std::array<std::uint64_t, kKinds> m_heldBack{};
    // Per kind: held back since the last line, and when that line was said.
    std::array<std::uint64_t, kKinds> m_unreported{};
    std::array<bool, kKinds> m_reported{};
    std::array<Clock::time_point, kKinds> m_lastReport{};
};
