#include "appcore/ReceivedList.h"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Free memory is handed back once this much was freed since the last time.
constexpr std::size_t kReturnAfterBytes = std::size_t{8} << 20;

} // namespace

std::size_t CReceivedList::SizeOf(const CWSPMessageData& message)
{
    std::size_t bytes = sizeof(CWSPMessageData);
    for (const CString& text :
         {message.GetMessageId(), message.GetTitle(), message.GetText(), message.GetUserName(),
          message.GetComputerName(), message.GetSenderIP(), message.GetTB(), message.GetTF(), message.GetXB(),
          message.GetXF(), message.GetPassword(), message.GetHeader(), message.GetTime()})
        bytes += text.size();
    const CStringList& files = message.GetFileNames();
    for (int i = 0; i < files.GetCount(); ++i)
        bytes += files.GetAt(i).size() + sizeof(CString);
    return bytes;
}

CWSPMessageData* CReceivedList::Append(std::unique_ptr<CWSPMessageData> message)
{
    if (!HasRoomFor(*message)) {
        ++m_nDropped;
        return nullptr;
    }
    const std::size_t bytes = SizeOf(*message);
    m_messages.push_back({std::move(message), bytes});
    m_nBytes += bytes;
    m_nShown = GetCount() - 1;
    return m_messages.back().message.get();
}

bool CReceivedList::HasRoomFor(const CWSPMessageData& message) const
{
    return GetCount() < m_nMaxMessages && m_nBytes + SizeOf(message) <= m_nMaxBytes;
}

CWSPMessageData* CReceivedList::GetAt(int position) const
{
    if (position < 0 || position >= GetCount())
        return nullptr;
    return m_messages[static_cast<std::size_t>(position)].message.get();
}

int CReceivedList::Find(const CWSPMessageData* record) const
{
    if (!record)
        return -1;
    const auto found = std::find_if(m_messages.begin(), m_messages.end(),
                                    [record](const Entry& entry) { return entry.message.get() == record; });
    return found == m_messages.end() ? -1 : static_cast<int>(found - m_messages.begin());
}

bool CReceivedList::MoveTo(int position)
{
    if (position < 0 || position >= GetCount())
        return false;
    m_nShown = position;
    return true;
}

bool CReceivedList::Remove(const CWSPMessageData* record)
{
    const int position = Find(record);
    if (position < 0)
        return false;
    const std::size_t bytes = m_messages[static_cast<std::size_t>(position)].bytes;
    m_messages.erase(m_messages.begin() + position);
    m_nShown = std::max(0, std::min(position, GetCount() - 1));
    Freed(bytes);
    return true;
}

void CReceivedList::Clear()
{
    const std::size_t bytes = m_nBytes;
    m_messages.clear();
    m_nShown = 0;
    Freed(bytes);
}

void CReceivedList::Freed(std::size_t bytes)
{
    m_nBytes -= std::min(bytes, m_nBytes);
    m_nFreedSinceReturn += bytes;
    if (m_messages.empty()) {
        // Nothing is kept: the vector's own room goes too.
        std::vector<Entry>().swap(m_messages);
        m_nBytes = 0;
    }
    if (m_nFreedSinceReturn >= kReturnAfterBytes || (m_messages.empty() && m_nFreedSinceReturn > 0)) {
        m_nFreedSinceReturn = 0;
        ReturnFreeMemory();
    }
}

void CReceivedList::ReturnFreeMemory()
{
    // Messages are many small blocks that the allocator keeps for reuse; the
    // pages wholly free among them go back to the system.
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

void CReceivedList::SetLimits(int maxMessages, std::size_t maxBytes)
{
    m_nMaxMessages = maxMessages;
    m_nMaxBytes = maxBytes;
}

CString CReceivedList::GetCounterText(bool opening) const
{
    if (opening)
        return StringFormat("%d / %d", GetShownNumber(), GetCount());
    return StringFormat("%d/%d", GetShownNumber(), GetCount());
}
