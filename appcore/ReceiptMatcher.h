#pragma once

#include "platform/base/String.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>

// Which receipts count. A receipt is taken only from an address that the
// latest send went to, once per address: a send by address records that
// address, a send by computer name (or to a list of computers) records the
// addresses the name was resolved to when it was delivered. Any other receipt
// (a spoof, a repeat, an answer to an older message) is dropped and counted;
// the count goes to the log at most once per kLogInterval, so a flood of
// receipts costs one set look-up each and never a line of the confirm list.
//
// Sends are numbered: an address recorded for a send that is no longer the
// latest (a name resolved late, on a delivery thread) is ignored. Every member
// may be called from any thread.
class CReceiptMatcher
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Clock = std::function<TimePoint()>;
    using Log = std::function<void(const CString& line)>;

    static constexpr std::chrono::minutes kLogInterval{1};

    // Takes the time from the steady clock and logs to standard error.
    CReceiptMatcher();

    void SetClock(Clock clock);
    void SetLog(Log log);

    // A new send begins: the addresses of the one before are forgotten.
    // Returns its number, for AddRecipient.
    std::uint64_t StartSend();
    // The send numbered send went to address; ignored when a later send began.
    void AddRecipient(std::uint64_t send, const CString& address);
    // True for the first receipt from a recipient of the latest send; false,
    // and counted as dropped, for any other.
    bool Accept(const CString& source);
    // Whether address is a recipient of the latest send, its receipt taken
    // or not: only they may answer its file offer.
    bool IsRecipient(const CString& address) const;

    // Receipts dropped since start.
    std::uint64_t GetDropped() const;

    // An address as it is compared: without surrounding blanks.
    static CString Normalize(const CString& address);

private:
    void CountDrop();

    mutable std::mutex m_lock;
    Clock m_clock;
    Log m_log;
    std::uint64_t m_send = 0;
    // The recipients of the latest send, and those whose receipt has not come yet.
    std::set<CString> m_recipients;
    std::set<CString> m_waiting;
    std::uint64_t m_dropped = 0;
    std::uint64_t m_droppedUnlogged = 0;
    std::optional<TimePoint> m_lastLog;
};
