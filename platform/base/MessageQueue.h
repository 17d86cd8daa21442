#pragma once

#include "platform/base/MessageTarget.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// A message target without a window: messages wait in a queue until a thread
// takes them. Used where no event loop runs (tests, benchmarks, tools).
class CMessageQueue : public CMessageTarget
{
public:
    void PostUserMessage(CUserMessage message) override;

    // The oldest message, waiting up to timeout for one to arrive.
    std::optional<CUserMessage> Wait(std::chrono::milliseconds timeout);
    std::size_t Size() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<CUserMessage> m_messages;
};
