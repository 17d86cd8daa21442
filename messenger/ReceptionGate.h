#pragma once

#include "platform/base/String.h"

#include <chrono>
#include <map>

// Which addresses may start a reception of files now: one that was given
// up or refused cools down (its starts are refused for kCoolDown), and one
// address starts at most kStreamsPerAddress receptions, given back evenly
// over kStreamSpan. The table holds only addresses cooling down or whose
// allowance is not whole, so it stays as small as the receptions of late.
class CReceptionGate
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::minutes kCoolDown{5};
    static constexpr int kStreamsPerAddress = 30;
    static constexpr std::chrono::minutes kStreamSpan{10};

    // Whether address may start a reception at now.
    bool MayStart(const CString& address, Clock::time_point now);
    // Address starts a reception: one of its allowance is taken.
    void TakeStream(const CString& address, Clock::time_point now);
    // Address's reception was given up or refused: none starts until the
    // cool-down is over.
    void CoolDown(const CString& address, Clock::time_point now);

private:
    struct Entry
    {
        double streams = kStreamsPerAddress;
        Clock::time_point at;
        Clock::time_point coolUntil;
    };
    // The entry of address brought up to now; forgets the others that are
    // whole and not cooling down.
    Entry& Refresh(const CString& address, Clock::time_point now);

    std::map<CString, Entry> m_entries;
};
