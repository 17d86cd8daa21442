/*
 * Allow reads the clock once and asks Decide whether an address still has room. On a refusal it
 * passes the same instant to HoldBack, which counts it and decides whether a log line is due.
 * Decide reaches each address's Peer through Find. Find keeps m_order with the most recently asked
 * address first, and m_peers maps each address to its node in that list, so the two containers
 * always hold the same addresses.
 */
#include "appcore/AnswerLimiter.h"

#include <cstdio>

namespace {

// The line is flushed at once so it shows even if the program stops soon after.
void PrintToLog(const CString& line)
{
    std::fprintf(stderr, "tandemwisp: %s\n", line.c_str());
    std::fflush(stderr);
}

} // namespace

// An empty report falls back to PrintToLog, so m_report can always be called.
CAnswerLimiter::CAnswerLimiter(Now now, Report report)
    : m_now(std::move(now)), m_report(report ? std::move(report) : Report(PrintToLog))
{
}

bool CAnswerLimiter::Allow(const CString& address, Kind kind)
{
    const Clock::time_point now = m_now();
    if (Decide(address, kind, now))
        return true;
    HoldBack(address, kind, now);
    return false;
}

bool CAnswerLimiter::Decide(const CString& address, Kind kind, Clock::time_point now)
{
    Peer& peer = Find(address);
    // The oldest of the last kAnswersPerSecond answers must be a second old.
    if (peer.count == kAnswersPerSecond && now - peer.sent[peer.next] < std::chrono::seconds(1))
        return false;
    // Both checks come before any state changes, so a refused answer leaves the peer untouched. An
    // allowed auto reply also takes a slot of the per-second ring.
    if (kind == kAutoReply && peer.autoReplied && now - peer.lastAutoReply < kAutoReplyInterval)
        return false;

    // next overwrites the oldest slot, and count stops growing at kAnswersPerSecond.
    peer.sent[peer.next] = now;
    peer.next = (peer.next + 1) % kAnswersPerSecond;
    if (peer.count < kAnswersPerSecond)
        ++peer.count;
    if (kind == kAutoReply) {
        peer.autoReplied = true;
        peer.lastAutoReply = now;
    }
    return true;
}

CAnswerLimiter::Peer& CAnswerLimiter::Find(const CString& address)
{
    const auto found = m_peers.find(address);
    if (found != m_peers.end()) {
        // splice moves the node to the front without copying it, so the iterator stored in m_peers
        // stays valid.
        m_order.splice(m_order.begin(), m_order, found->second);
        return found->second->second;
    }
    // When the table is full, the tail (the least recently asked address) is erased from both
    // containers first, so the table never exceeds kMaxAddresses.
    if (m_peers.size() >= kMaxAddresses) {
        m_peers.erase(m_order.back().first);
        m_order.pop_back();
    }
    m_order.emplace_front(address, Peer{});
    m_peers.emplace(address, m_order.begin());
    return m_order.front().second;
}

// Suppose one auto reply is held back and logged, five more follow within a minute, and one more
// comes at 61 s. That last one logs "6 auto replies held back since the last notice (7 in all)".
void CAnswerLimiter::HoldBack(const CString& address, Kind kind, Clock::time_point now)
{
    ++m_heldBack[kind];
    ++m_unreported[kind];
    if (!m_reported[kind]) {
        m_report(kind == kAutoReply
                     ? StringFormat("an auto reply to %s was held back: one a minute goes to one address; "
                                    "further ones are dropped and counted",
                                    address.c_str())
                     : StringFormat("automatic answers to %s were held back: at most %d a second go to one "
                                    "address; further ones are dropped and counted",
                                    address.c_str(), kAnswersPerSecond));
    } else if (now - m_lastReport[kind] >= kReportInterval) {
        m_report(StringFormat("%llu %s held back since the last notice (%llu in all)",
                              static_cast<unsigned long long>(m_unreported[kind]),
                              kind == kAutoReply ? "auto replies" : "automatic answers",
                              static_cast<unsigned long long>(m_heldBack[kind])));
    } else {
        return;
    }
    // After any line the summary count restarts, and the interval is measured from now.
    m_reported[kind] = true;
    m_lastReport[kind] = now;
    m_unreported[kind] = 0;
}
