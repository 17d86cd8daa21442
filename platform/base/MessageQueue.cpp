/*
 * A mutex-guarded deque with a condition variable: posters append from any thread and wake one
 * waiter, which takes messages oldest first.
 */
#include "platform/base/MessageQueue.h"

void CMessageQueue::PostUserMessage(CUserMessage message)
{
    {
        std::lock_guard lock(m_lock);
        m_messages.push_back(std::move(message));
    }
    m_arrived.notify_one();
}

std::optional<CUserMessage> CMessageQueue::Wait(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_lock);
    // Returns at once if a message already waits; nullopt only when the timeout passes with none.
    if (!m_arrived.wait_for(lock, timeout, [this] { return !m_messages.empty(); }))
        return std::nullopt;
    CUserMessage message = std::move(m_messages.front());
    m_messages.pop_front();
    return message;
}

std::size_t CMessageQueue::Size() const
{
    std::lock_guard lock(m_lock);
    return m_messages.size();
}
