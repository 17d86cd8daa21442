#pragma once

#include "core/ReceivedText.h"
#include "platform/base/MessageTarget.h"
#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

// Told by the queue of private-chat lines to its owner: lines wait (no payload).
inline constexpr UINT WM_PRIVATE_CHAT_LINES_WAITING = WM_USER + 140;

// The lines of the open private chat on their way from the chat port to the
// messenger, on a queue of their own: the messenger takes a few at a time, so
// a pop-up (and its receipt) never waits behind a flood of them.
//
// The chat port's receiver posts its datagrams here from its own thread (each
// a WM_UDP_PRIVATE_CHAT_MESSAGE with a CReceivedText; anything else is
// ignored). A line keeps what a chat line can show (CDPChat::ShownPart). At
// most kMaxWaitingLines wait, holding at most kMaxWaitingBytes, as in a chat
// room: a line beyond either is dropped and counted, and the first drop since
// the owner last caught up waits in the queue, in its place among the lines,
// as a notice. When the queue gets something to take, WM_PRIVATE_CHAT_LINES_WAITING
// is posted to the owner, once until the owner has found the queue empty.
class CPrivateChatLines : public CMessageTarget
{
public:
    static constexpr std::size_t kMaxWaitingLines = 1000;
    static constexpr std::size_t kMaxWaitingBytes = std::size_t{1024} * 1024;

    // A line, or the notice that lines after it were dropped.
    struct Entry
    {
        CReceivedText line;
        bool dropNotice = false;
    };

    explicit CPrivateChatLines(CMessageTarget& owner);

    void PostUserMessage(CUserMessage message) override;
    void PostUserMessages(std::vector<CUserMessage>& messages, std::size_t payloadBytes) override;

    // The oldest entry waiting; false when none waits, and then the next line
    // posted wakes the owner again.
    bool Take(Entry& entry);
    // Drops every waiting line (the chat closed).
    void Clear();
    // Lines dropped because too many waited.
    std::uint64_t GetDroppedCount() const;

private:
    // Queues the line of message; true when the owner must be woken.
    bool Add(const CUserMessage& message);

    CMessageTarget& m_owner;
    mutable std::mutex m_lock;
    std::deque<Entry> m_entries;
    std::size_t m_lines = 0;
    std::size_t m_bytes = 0;
    std::uint64_t m_dropped = 0;
    bool m_told = false;        // a drop notice waits or was taken since the owner caught up
    bool m_wakePending = false; // the owner was woken and has not found the queue empty since
};
