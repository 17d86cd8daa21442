/*
 * Keeps, per sender address, a stream allowance that refills evenly and a cool-down deadline.
 * Every public call first runs Refresh, which brings all entries up to now and forgets the idle
 * ones, then reads or changes the entry of the address asked for.
 */
#include "messenger/ReceptionGate.h"

#include <algorithm>

namespace {

// Gives back kStreamsPerAddress streams over kStreamSpan, 30 in 600 s, so one stream every 20 s.
// An entry at 10 streams reaches 13 after 60 s and never goes past 30.
double Refilled(double streams, CReceptionGate::Clock::duration elapsed)
{
    const double span = std::chrono::duration<double>(CReceptionGate::kStreamSpan).count();
    const double seconds = std::chrono::duration<double>(elapsed).count();
    return std::min<double>(CReceptionGate::kStreamsPerAddress,
                            streams + seconds * CReceptionGate::kStreamsPerAddress / span);
}

} // namespace

CReceptionGate::Entry& CReceptionGate::Refresh(const CString& address, Clock::time_point now)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        Entry& entry = it->second;
        entry.streams = Refilled(entry.streams, now - entry.at);
        entry.at = now;
        // An entry is idle when its allowance is whole and its cool-down has passed. It is
        // forgotten unless it is the address asked for.
        const bool idle = entry.streams >= kStreamsPerAddress && entry.coolUntil <= now;
        it = idle && it->first != address ? m_entries.erase(it) : std::next(it);
    }
    return m_entries.try_emplace(address, Entry{kStreamsPerAddress, now, {}}).first->second;
}

bool CReceptionGate::MayStart(const CString& address, Clock::time_point now)
{
    const Entry& entry = Refresh(address, now);
    // A whole stream is needed, so 0.95 refilled streams still refuses.
    return entry.coolUntil <= now && entry.streams >= 1;
}

void CReceptionGate::TakeStream(const CString& address, Clock::time_point now)
{
    Entry& entry = Refresh(address, now);
    entry.streams = std::max(0.0, entry.streams - 1);
}

void CReceptionGate::CoolDown(const CString& address, Clock::time_point now)
{
    Refresh(address, now).coolUntil = now + kCoolDown;
}
