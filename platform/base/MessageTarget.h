#pragma once

#include "platform/base/Types.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// What a user message carries beyond its two integers. The message owns its
// payload; whoever handles the message reads it and never frees it by hand.
struct CMessagePayload
{
    virtual ~CMessagePayload() = default;
};

template <typename T> struct CPayload : CMessagePayload
{
    explicit CPayload(T v) : value(std::move(v)) {}
    T value;
};

struct CUserMessage
{
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::unique_ptr<CMessagePayload> payload;

    // The payload as T, or null when there is none or it holds something else.
    template <typename T> const T* Payload() const
    {
        const auto* typed = dynamic_cast<const CPayload<T>*>(payload.get());
        return typed ? &typed->value : nullptr;
    }
};

template <typename T>
CUserMessage MakeUserMessage(UINT message, T value, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return CUserMessage{message, wParam, lParam, std::make_unique<CPayload<T>>(std::move(value))};
}

// Something that user messages can be posted to: a window, or a queue in tests
// and benchmarks. PostUserMessage may be called from any thread; the target
// delivers its messages in order on its own thread.
class CMessageTarget
{
public:
    virtual ~CMessageTarget() = default;
    virtual void PostUserMessage(CUserMessage message) = 0;

    // Posts every message of a batch, in order, and leaves the vector empty
    // with its capacity kept, so that a poster which reuses it allocates
    // nothing for the next batch. payloadBytes is what the batch's payloads
    // hold (the bytes of their texts), for a target that bounds the memory
    // waiting in its queue. A target may take the whole batch at once; by
    // default each message is posted on its own.
    virtual void PostUserMessages(std::vector<CUserMessage>& messages, std::size_t /*payloadBytes*/)
    {
        for (CUserMessage& message : messages)
            PostUserMessage(std::move(message));
        messages.clear();
    }
};
