/*
 * Answers workgroup and computer lists by querying the name service afresh, blocking for the wait
 * or until Cancel. Only peers heard since that query are kept, merged without case, then sorted
 * before being appended.
 */
#include "platform/mailslot/LanInfo.h"

#include "platform/mailslot/NameService.h"

#include <algorithm>
#include <vector>

namespace {

bool LessNoCase(const CString& a, const CString& b)
{
    return a.CompareNoCase(b) < 0;
}

void AppendSorted(std::vector<CString> names, CStringList& list)
{
    std::sort(names.begin(), names.end(), LessNoCase);
    for (const CString& name : names)
        list.AddTail(name);
}

// Adds name unless an entry equal to it without case is there already; of
// two spellings the one that sorts first by bytes is kept, so the list does
// not depend on which copy answered first.
void AddOnce(std::vector<CString>& names, const CString& name)
{
    if (name.IsEmpty())
        return;
    const auto known = std::find_if(names.begin(), names.end(),
                                    [&](const CString& other) { return other.CompareNoCase(name) == 0; });
    if (known == names.end())
        names.push_back(name);
    else if (name < *known)
        *known = name;
}

} // namespace

CLanInfo::CLanInfo(std::shared_ptr<CNameService> service, std::chrono::milliseconds wait)
    : m_service(service ? std::move(service) : CNameService::Shared()), m_wait(wait)
{
}

CLanInfo::~CLanInfo() = default;

void CLanInfo::Cancel()
{
    {
        std::lock_guard guard(m_lock);
        m_bCancelled = true;
    }
    m_cancelled.notify_all();
}

std::vector<CLanPeer> CLanInfo::Answering()
{
    // Taken before the query goes out, so every answer to this query carries a lastSeen at or
    // after it.
    const auto asked = std::chrono::steady_clock::now();
    m_service->Query();
    {
        std::unique_lock lock(m_lock);
        // True only when Cancel set the flag; otherwise the call sleeps the whole m_wait to
        // collect answers.
        if (m_cancelled.wait_for(lock, m_wait, [&] { return m_bCancelled; }))
            return {};
    }
    std::vector<CLanPeer> peers = m_service->KnownPeers();
    std::erase_if(peers, [&](const CLanPeer& peer) { return peer.lastSeen < asked; });
    return peers;
}

void CLanInfo::GetDomainList(CStringList& list)
{
    // Unlike GetComputerList, this appends to whatever the list already holds.
    std::vector<CString> workgroups;
    for (const CLanPeer& peer : Answering())
        AddOnce(workgroups, peer.workgroup);
    AppendSorted(std::move(workgroups), list);
}

void CLanInfo::GetComputerList(const CString& workgroup, CStringList& list)
{
    list.RemoveAll();
    if (workgroup.IsEmpty())
        return;
    std::vector<CString> computers;
    for (const CLanPeer& peer : Answering())
        if (peer.workgroup.CompareNoCase(workgroup) == 0)
            AddOnce(computers, peer.computerName);
    AppendSorted(std::move(computers), list);
}
