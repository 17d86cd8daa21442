/*
 * Matches receipts against the latest send's recipients under one mutex: StartSend numbers a send
 * and clears both sets, AddRecipient fills them for that number only, Accept takes each waiting
 * address once, and each refusal goes through CountDrop's rate-limited log line.
 */
#include "appcore/ReceiptMatcher.h"

#include <cstdio>

CReceiptMatcher::CReceiptMatcher()
    : m_clock([] { return std::chrono::steady_clock::now(); }), m_log([](const CString& line) {
          std::fprintf(stderr, "%s\n", line.c_str());
          std::fflush(stderr);
      })
{
}

void CReceiptMatcher::SetClock(Clock clock)
{
    std::lock_guard lock(m_lock);
    m_clock = std::move(clock);
}

void CReceiptMatcher::SetLog(Log log)
{
    std::lock_guard lock(m_lock);
    m_log = std::move(log);
}

CString CReceiptMatcher::Normalize(const CString& address)
{
    CString trimmed = address;
    trimmed.Trim();
    return trimmed;
}

std::uint64_t CReceiptMatcher::StartSend()
{
    std::lock_guard lock(m_lock);
    m_recipients.clear();
    m_waiting.clear();
    return ++m_send;
}

void CReceiptMatcher::AddRecipient(std::uint64_t send, const CString& address)
{
    const CString normalized = Normalize(address);
    if (normalized.IsEmpty())
        return;
    std::lock_guard lock(m_lock);
    if (send == m_send) {
        m_recipients.insert(normalized);
        m_waiting.insert(normalized);
    }
}

bool CReceiptMatcher::IsRecipient(const CString& address) const
{
    const CString normalized = Normalize(address);
    std::lock_guard lock(m_lock);
    return m_recipients.count(normalized) != 0;
}

bool CReceiptMatcher::Accept(const CString& source)
{
    const CString normalized = Normalize(source);
    std::lock_guard lock(m_lock);
    // erase returns 1 only for an address still waiting, so a second receipt from it is dropped.
    if (!normalized.IsEmpty() && m_waiting.erase(normalized) == 1)
        return true;
    CountDrop();
    return false;
}

std::uint64_t CReceiptMatcher::GetDropped() const
{
    std::lock_guard lock(m_lock);
    return m_dropped;
}

void CReceiptMatcher::CountDrop()
{
    // Runs with m_lock held by Accept and calls the log under it, so a log function must not call
    // back into this object.
    ++m_dropped;
    ++m_droppedUnlogged;
    const TimePoint now = m_clock();
    // The first drop is always logged; later ones within kLogInterval only add to
    // m_droppedUnlogged until a drop after it reports them all. Example: drops at 0 s, 20 s and 70
    // s log "1 (1 since start)", then "2 (3 since start)".
    if (m_lastLog && now - *m_lastLog < kLogInterval)
        return;
    m_lastLog = now;
    if (m_log)
        m_log(StringFormat("Tandemwisp: dropped %llu receipt(s) that came from no recipient of the latest "
                           "message (%llu since start)",
                           static_cast<unsigned long long>(m_droppedUnlogged),
                           static_cast<unsigned long long>(m_dropped)));
    m_droppedUnlogged = 0;
}
