/*
 * Moves chat datagrams from the receiver's thread to the owner through a bounded queue under one
 * lock. Add counts each line's bytes in, Take hands entries to the owner and gives their room
 * back, and a single wake message stands until Take finds the queue empty.
 */
#include "messenger/PrivateChatLines.h"

#include "chatcore/DPChat.h"
#include "core/UserMessages.h"

#include <utility>

CPrivateChatLines::CPrivateChatLines(CMessageTarget& owner) : m_owner(owner) {}

void CPrivateChatLines::PostUserMessage(CUserMessage message)
{
    if (Add(message))
        m_owner.PostUserMessage(CUserMessage{WM_PRIVATE_CHAT_LINES_WAITING, 0, 0, nullptr});
}

// The lines are counted one by one as they are shortened (Add), so the bytes
// the poster counted are not needed.
void CPrivateChatLines::PostUserMessages(std::vector<CUserMessage>& messages, std::size_t /*payloadBytes*/)
{
    bool wake = false;
    for (const CUserMessage& message : messages)
        wake = Add(message) || wake;
    messages.clear();
    if (wake)
        m_owner.PostUserMessage(CUserMessage{WM_PRIVATE_CHAT_LINES_WAITING, 0, 0, nullptr});
}

bool CPrivateChatLines::Add(const CUserMessage& message)
{
    const CReceivedText* received = message.Payload<CReceivedText>();
    if (message.message != WM_UDP_PRIVATE_CHAT_MESSAGE || !received)
        return false;
    Entry entry{CReceivedText{CDPChat::ShownPart(received->text), received->sourceAddress, true}, false};
    const std::size_t bytes = entry.line.text.size() + entry.line.sourceAddress.size();
    std::lock_guard guard(m_lock);
    // Over either limit the line is only counted. The first such drop since the owner caught up
    // queues one notice, which takes no room, and later drops add nothing.
    if (m_lines + 1 > kMaxWaitingLines || m_bytes + bytes > kMaxWaitingBytes) {
        ++m_dropped;
        if (std::exchange(m_told, true))
            return false;
        m_entries.push_back(Entry{{}, true});
    } else {
        ++m_lines;
        m_bytes += bytes;
        m_entries.push_back(std::move(entry));
    }
    // Only the first entry queued after the owner last found the queue empty wakes it; three lines
    // in one batch post one wake.
    return !std::exchange(m_wakePending, true);
}

bool CPrivateChatLines::Take(Entry& entry)
{
    std::lock_guard guard(m_lock);
    if (m_entries.empty()) {
        m_wakePending = false;
        return false;
    }
    entry = std::move(m_entries.front());
    m_entries.pop_front();
    // Notices were never counted in m_lines or m_bytes, so only lines give room back.
    if (!entry.dropNotice) {
        --m_lines;
        m_bytes -= entry.line.text.size() + entry.line.sourceAddress.size();
    }
    // Caught up: the next drop is told again.
    if (m_entries.empty())
        m_told = false;
    return true;
}

void CPrivateChatLines::Clear()
{
    std::lock_guard guard(m_lock);
    m_entries.clear();
    m_lines = 0;
    m_bytes = 0;
    m_told = false;
}

std::uint64_t CPrivateChatLines::GetDroppedCount() const
{
    std::lock_guard guard(m_lock);
    return m_dropped;
}
