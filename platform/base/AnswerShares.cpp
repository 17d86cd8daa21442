/*
 * Grants an answer only when both the shared bucket and the asking address's bucket hold a whole
 * token, then charges both.
 */
#include "platform/base/AnswerShares.h"

#include <algorithm>

CAnswerShares::CAnswerShares(int perSecond, int perAddress, std::size_t maxAddresses)
    : m_perSecond(perSecond), m_perAddress(perAddress),
      m_maxAddresses(maxAddresses), m_all{static_cast<double>(perSecond), Clock::now()}
{
}

void CAnswerShares::Refill(Bucket& bucket, int perSecond, Clock::time_point now)
{
    const double elapsed = std::chrono::duration<double>(now - bucket.time).count();
    // A now earlier than the bucket's time adds nothing and leaves the time as it was. With
    // perSecond 10, 0.3 s refills 3 tokens, capped at 10.
    bucket.time = std::max(bucket.time, now);
    bucket.tokens = std::min<double>(perSecond, bucket.tokens + std::max(0.0, elapsed) * perSecond);
}

bool CAnswerShares::Take(std::uint32_t address, Clock::time_point now)
{
    Refill(m_all, m_perSecond, now);
    auto share = m_shares.find(address);
    if (share == m_shares.end()) {
        if (m_shares.size() >= m_maxAddresses) {
            // An entry untouched for a second would be full again, so forgetting it loses nothing.
            std::erase_if(m_shares, [now](const auto& entry) {
                return now - entry.second.time >= std::chrono::seconds(1);
            });
            if (m_shares.size() >= m_maxAddresses)
                return false;
        }
        share = m_shares.emplace(address, Bucket{static_cast<double>(m_perAddress), now}).first;
    }
    Bucket& own = share->second;
    Refill(own, m_perAddress, now);
    // Both buckets are checked before either is charged, so a refused query spends no token.
    if (m_all.tokens < 1.0 || own.tokens < 1.0)
        return false;
    m_all.tokens -= 1.0;
    own.tokens -= 1.0;
    return true;
}
