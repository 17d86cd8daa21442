#include "appcore/ReceivedList.h"

#include <algorithm>
#include <functional>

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

CWSPMessageData* CReceivedList::Append(std::unique_ptr<CWSPMessageData> message, const CString& sender,
                                       Arrival arrival)
{
    const CString from = sender.IsEmpty() ? message->GetSenderIP() : sender;
    const std::size_t bytes = SizeOf(*message);
    std::vector<int> giving;
    if (!FindRoomFor(bytes, from, arrival.known, giving)) {
        ++m_nDropped;
        return nullptr;
    }
    // The last first, so that the positions still to go stay where they are.
    std::sort(giving.begin(), giving.end(), std::greater<>());
    for (const int position : giving) {
        const std::size_t freed = m_messages[static_cast<std::size_t>(position)].bytes;
        EraseAt(position);
        if (position < m_nShown)
            --m_nShown;
        Freed(freed);
        ++m_nDisplaced;
    }
    const Holders::iterator holder = m_perSender.try_emplace(from).first;
    Recount(holder->second.count, holder->second.count + 1);
    ++holder->second.count;
    holder->second.bytes += bytes;
    m_messages.push_back({std::move(message), bytes, holder, arrival});
    m_nBytes += bytes;
    if (!arrival.known) {
        ++m_nStrangerMessages;
        m_nStrangerBytes += bytes;
    }
    return m_messages.back().message.get();
}

CWSPMessageData* CReceivedList::Append(std::unique_ptr<CWSPMessageData> message, const CString& sender)
{
    return Append(std::move(message), sender, Arrival{});
}

bool CReceivedList::HasRoomFor(const CWSPMessageData& message, const CString& sender, bool known) const
{
    std::vector<int> giving;
    return FindRoomFor(SizeOf(message), sender.IsEmpty() ? message.GetSenderIP() : sender, known, giving);
}

bool CReceivedList::Fits(int count, std::size_t heldBytes, std::size_t bytes) const
{
    return count < m_nMaxMessages && heldBytes + bytes <= m_nMaxBytes;
}

bool CReceivedList::FindRoomFor(std::size_t bytes, const CString& sender, bool known,
                                std::vector<int>& giving) const
{
    giving.clear();
    if (bytes > m_nMaxBytes || m_nMaxMessages <= 0)
        return false;
    // One sender, known or not, holds at most a share of the list: its own
    // messages never give way for it.
    if (m_nMaxShareMessages <= 0 || bytes > m_nMaxShareBytes)
        return false;
    if (const auto held = m_perSender.find(sender);
        held != m_perSender.end() &&
        (held->second.count >= m_nMaxShareMessages || held->second.bytes + bytes > m_nMaxShareBytes))
        return false;
    // Only a sender holding more than the newcomer, and more than one, gives way.
    const int floor = std::max(GetCountFrom(sender), 1);
    // The senders giving way so far, and how many messages each gives.
    struct Giver
    {
        Holders::iterator holder;
        int gives = 0;
        int Left() const { return holder->second.count - gives; }
    };
    std::vector<Giver> givers;
    const auto giverOf = [&givers](Holders::iterator holder) {
        return std::find_if(givers.begin(), givers.end(),
                            [holder](const Giver& g) { return g.holder == holder; });
    };
    int count = GetCount();
    std::size_t heldBytes = m_nBytes;
    // What senders not known hold: one of them stays within their share.
    int strangerCount = m_nStrangerMessages;
    std::size_t strangerBytes = m_nStrangerBytes;
    const auto fitsStrangers = [&] {
        return known || (strangerCount < m_nMaxShareMessages && strangerBytes + bytes <= m_nMaxShareBytes);
    };
    while (!Fits(count, heldBytes, bytes) || !fitsStrangers()) {
        // The most any sender holds once the messages found so far are gone:
        // what a giver is left with, or the highest count of a sender that
        // gives nothing yet.
        int most = 0;
        for (const Giver& giver : givers)
            most = std::max(most, giver.Left());
        for (auto level = m_holdersOf.rbegin(); level != m_holdersOf.rend() && level->first > most; ++level) {
            const auto giversThere = std::count_if(givers.begin(), givers.end(), [&level](const Giver& g) {
                return g.holder->second.count == level->first;
            });
            if (level->second > giversThere) {
                most = level->first;
                break;
            }
        }
        if (most <= floor)
            return false;
        // The oldest message of a sender holding that many that may go: not
        // the one shown, none its sender was told of, and none of a known
        // sender for one not known. Without one, the newcomer is refused.
        int oldest = -1;
        for (int position = 0; position < GetCount() && oldest < 0; ++position) {
            const Entry& entry = m_messages[static_cast<std::size_t>(position)];
            const auto giver = giverOf(entry.sender);
            const int left = giver == givers.end() ? entry.sender->second.count : giver->Left();
            const bool mayGo = !entry.arrival.confirmed && (known || !entry.arrival.known);
            if (position != m_nShown && mayGo && left == most &&
                std::find(giving.begin(), giving.end(), position) == giving.end())
                oldest = position;
        }
        if (oldest < 0)
            return false;
        const Entry& entry = m_messages[static_cast<std::size_t>(oldest)];
        if (const auto giver = giverOf(entry.sender); giver != givers.end())
            ++giver->gives;
        else
            givers.push_back({entry.sender, 1});
        giving.push_back(oldest);
        --count;
        heldBytes -= entry.bytes;
        if (!entry.arrival.known) {
            --strangerCount;
            strangerBytes -= entry.bytes;
        }
    }
    return true;
}

int CReceivedList::GetCountFrom(const CString& sender) const
{
    const auto found = m_perSender.find(sender);
    return found == m_perSender.end() ? 0 : found->second.count;
}

void CReceivedList::Recount(int before, int after)
{
    if (before > 0) {
        if (const auto level = m_holdersOf.find(before); level != m_holdersOf.end() && --level->second <= 0)
            m_holdersOf.erase(level);
    }
    if (after > 0)
        ++m_holdersOf[after];
}

void CReceivedList::EraseAt(int position)
{
    const auto at = m_messages.begin() + position;
    if (!at->arrival.known) {
        --m_nStrangerMessages;
        m_nStrangerBytes -= std::min(at->bytes, m_nStrangerBytes);
    }
    const Holders::iterator holder = at->sender;
    Recount(holder->second.count, holder->second.count - 1);
    holder->second.bytes -= std::min(at->bytes, holder->second.bytes);
    if (--holder->second.count <= 0)
        m_perSender.erase(holder);
    m_messages.erase(at);
}

CWSPMessageData* CReceivedList::GetAt(int position) const
{
    if (position < 0 || position >= GetCount())
        return nullptr;
    return m_messages[static_cast<std::size_t>(position)].message.get();
}

CReceivedList::Arrival CReceivedList::GetArrival(int position) const
{
    if (position < 0 || position >= GetCount())
        return {};
    return m_messages[static_cast<std::size_t>(position)].arrival;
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
    ++m_nRemoved;
    m_nShown = std::max(0, std::min(position, GetCount() - 1));
    Freed(bytes);
    return true;
}

void CReceivedList::Clear()
{
    const std::size_t bytes = m_nBytes;
    m_nRemoved += m_messages.size();
    m_messages.clear();
    m_nStrangerMessages = 0;
    m_nStrangerBytes = 0;
    m_perSender.clear();
    m_holdersOf.clear();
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
    SetLimits(maxMessages, maxBytes, (std::max(maxMessages, 0) + 3) / 4, (maxBytes + 3) / 4);
}

void CReceivedList::SetLimits(int maxMessages, std::size_t maxBytes, int shareMessages,
                              std::size_t shareBytes)
{
    m_nMaxMessages = maxMessages;
    m_nMaxBytes = maxBytes;
    m_nMaxShareMessages = shareMessages;
    m_nMaxShareBytes = shareBytes;
}

CString CReceivedList::GetCounterText(bool opening) const
{
    if (opening)
        return StringFormat("%d / %d", GetShownNumber(), GetCount());
    return StringFormat("%d/%d", GetShownNumber(), GetCount());
}
