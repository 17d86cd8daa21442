/*
 * Keeps the received records in a vector of unique pointers, oldest first, with the index of the
 * one shown. Each call that adds or removes records also resets that index so that it stays inside
 * the list, or is 0 when the list is empty.
 */
#include "app/ReceivedList.h"

#include <algorithm>

CWSPMessageData* CReceivedList::Append(std::unique_ptr<CWSPMessageData> message)
{
    m_messages.push_back(std::move(message));
    m_nShown = GetCount() - 1;
    return m_messages.back().get();
}

CWSPMessageData* CReceivedList::GetAt(int position) const
{
    if (position < 0 || position >= GetCount())
        return nullptr;
    return m_messages[static_cast<std::size_t>(position)].get();
}

int CReceivedList::Find(const CWSPMessageData* record) const
{
    if (!record)
        return -1;
    const auto found = std::find_if(m_messages.begin(), m_messages.end(),
                                    [record](const auto& message) { return message.get() == record; });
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
    m_messages.erase(m_messages.begin() + position);
    // After the erase, position names the record that followed, and clamping to the new last index
    // falls back to the one before: removing index 2 of 3 leaves 2 records and shows index 1, and
    // removing the only record gives max(0, -1) = 0.
    m_nShown = std::max(0, std::min(position, GetCount() - 1));
    return true;
}

void CReceivedList::Clear()
{
    m_messages.clear();
    m_nShown = 0;
}

CString CReceivedList::GetCounterText(bool opening) const
{
    if (opening)
        return StringFormat("%d / %d", GetShownNumber(), GetCount());
    return StringFormat("%d/%d", GetShownNumber(), GetCount());
}
