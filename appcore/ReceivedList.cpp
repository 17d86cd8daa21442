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

CWSPMessageData* CReceivedList::Append(std::unique_ptr<CWSPMessageData> message, const CString& sender)
{
    const CString from = sender.IsEmpty() ? message->GetSenderIP() : sender;
    const std::size_t bytes = SizeOf(*message);
    if (!HasRoomFor(*message, from)) {
        ++m_nDropped;
        return nullptr;
    }
    // Full: the sender holding the most gives up its oldest messages, as
    // long as it still holds more than this sender.
    const int held = GetCountFrom(from);
    while (!Fits(bytes)) {
        const CString* holder = HolderOfMoreThan(held);
        if (!holder || !DisplaceOldestOf(*holder))
            break;
        ++m_nDisplaced;
    }
    if (!Fits(bytes)) {
        ++m_nDropped;
        return nullptr;
    }
    m_messages.push_back({std::move(message), bytes, from});
    m_nBytes += bytes;
    ++m_perSender[from];
    m_nShown = GetCount() - 1;
    return m_messages.back().message.get();
}

bool CReceivedList::HasRoomFor(const CWSPMessageData& message, const CString& sender) const
{
    const std::size_t bytes = SizeOf(message);
    if (Fits(bytes))
        return true;
    if (bytes > m_nMaxBytes || m_nMaxMessages <= 0)
        return false;
    const CString& from = sender.IsEmpty() ? message.GetSenderIP() : sender;
    return HolderOfMoreThan(GetCountFrom(from)) != nullptr;
}

bool CReceivedList::Fits(std::size_t bytes) const
{
    return GetCount() < m_nMaxMessages && m_nBytes + bytes <= m_nMaxBytes;
}

int CReceivedList::GetCountFrom(const CString& sender) const
{
    const auto found = m_perSender.find(sender);
    return found == m_perSender.end() ? 0 : found->second;
}

const CString* CReceivedList::HolderOfMoreThan(int count) const
{
    const CString* most = nullptr;
    int mostCount = count;
    for (const auto& [sender, held] : m_perSender) {
        // The shown message stays: a sender holding only it gives up nothing.
        if (held > mostCount &&
            (held > 1 || m_messages[static_cast<std::size_t>(m_nShown)].sender != sender)) {
            most = &sender;
            mostCount = held;
        }
    }
    return most;
}

bool CReceivedList::DisplaceOldestOf(const CString& sender)
{
    for (int position = 0; position < GetCount(); ++position) {
        if (position != m_nShown && m_messages[static_cast<std::size_t>(position)].sender == sender) {
            const std::size_t bytes = m_messages[static_cast<std::size_t>(position)].bytes;
            EraseAt(position);
            if (position < m_nShown)
                --m_nShown;
            Freed(bytes);
            return true;
        }
    }
    return false;
}

void CReceivedList::EraseAt(int position)
{
    const auto at = m_messages.begin() + position;
    if (const auto held = m_perSender.find(at->sender); held != m_perSender.end() && --held->second <= 0)
        m_perSender.erase(held);
    m_messages.erase(at);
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
    EraseAt(position);
    m_nShown = std::max(0, std::min(position, GetCount() - 1));
    Freed(bytes);
    return true;
}

void CReceivedList::Clear()
{
    const std::size_t bytes = m_nBytes;
    m_messages.clear();
    m_perSender.clear();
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
