#pragma once

#include "platform/base/MessageTarget.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// The user-message half of a window: handlers by message id, messages posted
// from any thread and delivered in order on the thread that created the
// target (the user-interface thread), or sent synchronously on that thread.
// A window derives from its Qt class and from this, and registers handlers:
//
//     OnMessage(WM_USER + 136, [this](const CUserMessage& m) { return OnPopupText(m); });
//
// Posted messages wait in the target's own queue; the event loop is woken once
// for a burst of them rather than once per message, so a network thread that
// posts thousands of datagrams a second costs the user-interface thread one
// wake-up per burst. While batches (PostUserMessages) keep coming, that thread
// looks at the queue every millisecond instead of being woken for each: the
// wake-ups would hand it the network thread's processor. A message posted on
// its own always wakes it, so a window's message to itself is handled as soon
// as control returns to the event loop. A batch takes the queue's lock once,
// and the user-interface thread takes everything queued in one step under the
// lock and delivers it outside, so neither thread holds the lock for more than
// a few moves and a poster never waits on a handler. A batch is what a
// network thread read from a datagram socket: when kMaxQueuedForBatch
// messages are already waiting, or the batches' payloads taken last and not
// yet all delivered and those waiting hold kMaxBytesForBatch, the
// user-interface thread has fallen that far behind, and the batch is dropped
// (and counted) as a full socket drops datagrams, so a flood faster than that
// thread cannot grow the queue without end, whether of many small datagrams
// or of fewer large ones. A message posted on its own is always queued. Messages still queued
// when the target is destroyed are dropped with their payloads. Whoever posts
// must stop before the target is destroyed (transports are owned by their
// window and deleted first).
class CUserMessageTarget : public CMessageTarget
{
public:
    using Handler = std::function<LRESULT(const CUserMessage&)>;
    static constexpr std::size_t kMaxQueuedForBatch = 65536;
    // As much as the received list keeps (CReceivedList::kMaxBytes): a burst
    // of pop-ups larger than that could not all be kept anyway, and a flood of
    // the largest datagrams (64 KB) reaches it after about a thousand, where
    // the count alone would let 4 GB wait.
    static constexpr std::size_t kMaxBytesForBatch = std::size_t{64} << 20;

    CUserMessageTarget();
    ~CUserMessageTarget() override;
    CUserMessageTarget(const CUserMessageTarget&) = delete;
    CUserMessageTarget& operator=(const CUserMessageTarget&) = delete;

    void OnMessage(UINT message, Handler handler);

    // Queued: safe from any thread.
    void PostUserMessage(CUserMessage message) override;
    void PostUserMessages(std::vector<CUserMessage>& messages, std::size_t payloadBytes) override;
    void PostUserMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Synchronous, on the target's own thread; 0 when no handler is registered.
    LRESULT SendUserMessage(CUserMessage message);
    LRESULT SendUserMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // The messages of batches dropped because the queue was full.
    std::uint64_t GetDroppedCount() const;

private:
    class Receiver;
    LRESULT Dispatch(const CUserMessage& message);
    // Hands queued messages to their handlers, oldest first, a bounded number
    // and for a bounded time per wake-up, so that painting and input are never
    // starved. woken: called for a wake-up event (not a look of the poll).
    void DeliverQueued(bool woken);
    // Takes what was posted since the last call, and polls while that is
    // something; false when nothing was posted, and then, on a last look, the
    // polling ends. User-interface thread only, once every message taken
    // before has been delivered.
    bool TakeQueued(bool lastLook);
    // Posts a wake-up event to the receiver (m_wakePending is set).
    void PostWake();

    std::map<UINT, Handler> m_handlers;
    std::unique_ptr<Receiver> m_receiver;
    mutable std::mutex m_queueLock;
    std::vector<CUserMessage> m_queue; // posted, not yet taken (under m_queueLock)
    bool m_wakePending = false;        // a wake-up event is on its way to the receiver
    bool m_polling = false;            // the receiver looks at the queue every millisecond
    std::uint64_t m_dropped = 0;       // messages of batches dropped (under m_queueLock)
    // The payload bytes of the batches in m_queue, and of those in m_taken
    // until the next take, when all of them have been delivered (under m_queueLock).
    std::size_t m_queuedBytes = 0;
    std::size_t m_takenBytes = 0;
    // The user-interface thread's own: messages taken from m_queue, delivered
    // from m_next on. The two vectors trade places, so their memory is reused.
    std::vector<CUserMessage> m_taken;
    std::size_t m_next = 0;
};
