/*
 * Keeps the shared limits for file receptions. Each reception's Hold reserves disk bytes and
 * inodes against the free space that neither the reserve nor the other holds claim, and Written
 * and Release hand them back. TakeFile applies a per-address allowance that refills over time. A
 * single mutex guards every call.
 */
#include "transfercore/ReceptionQuota.h"

#include <algorithm>

CReceptionQuota& CReceptionQuota::Shared()
{
    static CReceptionQuota quota;
    return quota;
}

CReceptionQuota::CReceptionQuota(Now now) : m_now(std::move(now)) {}

CString CReceptionQuota::Reserve(Hold& hold, std::int64_t bytes, std::int64_t files, const DiskSpace& space)
{
    std::lock_guard lock(m_lock);
    // Every announced file also costs kFileCharge bytes, even when it is empty.
    const std::int64_t charged = bytes + files * kFileCharge;
    if (space.free >= 0) {
        const std::int64_t reserve = std::max(kMinReserve, space.size / 100);
        // This hold's own earlier reservation is left out of others, so calling Reserve again
        // replaces it rather than counting it twice. For example, with 10 GB free on a 100 GB disk
        // and nothing else held, the reserve is 1 GB and the share is 4.5 GB.
        const std::int64_t others = m_held.bytes - hold.bytes;
        const std::int64_t share = std::max<std::int64_t>(0, space.free - reserve - others) / 2;
        if (charged > share)
            return StringFormat(
                "There is not enough free space in the download folder: the sender "
                "announced %lld bytes and %lld are free",
                static_cast<long long>(bytes),
                static_cast<long long>(std::max<std::int64_t>(0, share - files * kFileCharge)));
    }
    // A file system that reports 0 files has no inode figures, so the inode check is skipped.
    if (space.freeFiles >= 0 && space.files > 0) {
        const std::int64_t reserve = std::max(kMinFreeFiles, space.files / 100);
        const std::int64_t others = m_held.files - hold.files;
        const std::int64_t share = std::max<std::int64_t>(0, space.freeFiles - reserve - others) / 2;
        if (files > share)
            return StringFormat("The download folder has room for no more than %lld new files: the sender "
                                "announced %lld",
                                static_cast<long long>(share), static_cast<long long>(files));
    }
    // Only the difference is applied, which keeps m_held equal to the sum of all holds.
    m_held.bytes += charged - hold.bytes;
    m_held.files += files - hold.files;
    hold = {charged, files};
    return {};
}

void CReceptionQuota::Written(Hold& hold, std::int64_t bytes)
{
    std::lock_guard lock(m_lock);
    // The clamp stops a hold, and so m_held, from dropping below zero.
    bytes = std::clamp<std::int64_t>(bytes, 0, hold.bytes);
    hold.bytes -= bytes;
    m_held.bytes -= bytes;
}

void CReceptionQuota::Release(Hold& hold)
{
    std::lock_guard lock(m_lock);
    m_held.bytes -= hold.bytes;
    m_held.files -= hold.files;
    hold = {};
}

bool CReceptionQuota::TakeFile(const CString& address)
{
    std::lock_guard lock(m_lock);
    const Clock::time_point now = m_now();
    const auto refilled = [&](const Allowance& allowance) {
        // The allowance refills at 500 files per 600 seconds, which is one file every 1.2 seconds,
        // and it is capped at full.
        const double seconds = std::chrono::duration<double>(now - allowance.at).count();
        const double perSecond =
            kFilesPerAddress / std::chrono::duration<double>(std::chrono::seconds(kFileSpan)).count();
        return std::min<double>(kFilesPerAddress, allowance.files + seconds * perSecond);
    };
    // Addresses whose allowance is whole again are forgotten, so the table
    // holds only those that brought files lately.
    for (auto it = m_allowances.begin(); it != m_allowances.end();)
        it = refilled(it->second) >= kFilesPerAddress && it->first != address ? m_allowances.erase(it)
                                                                              : std::next(it);
    // An address seen for the first time starts with its whole allowance.
    Allowance& allowance = m_allowances.try_emplace(address, Allowance{kFilesPerAddress, now}).first->second;
    allowance.files = refilled(allowance);
    allowance.at = now;
    if (allowance.files < 1)
        return false;
    allowance.files -= 1;
    return true;
}
