#pragma once

#include "platform/base/MessageTarget.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QObject;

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
// wake-up per burst. A batch posted at once takes the queue's lock once, and
// the user-interface thread takes everything queued in one step under the
// lock and delivers it outside, so neither thread holds the lock for more than
// a few moves and the poster never waits on a handler. Messages still queued
// when the target is destroyed are dropped with their payloads. Whoever posts
// must stop before the target is destroyed (transports are owned by their
// window and deleted first).
class CUserMessageTarget : public CMessageTarget
{
public:
    using Handler = std::function<LRESULT(const CUserMessage&)>;

    CUserMessageTarget();
    ~CUserMessageTarget() override;
    CUserMessageTarget(const CUserMessageTarget&) = delete;
    CUserMessageTarget& operator=(const CUserMessageTarget&) = delete;

    void OnMessage(UINT message, Handler handler);

    // Queued: safe from any thread.
    void PostUserMessage(CUserMessage message) override;
    void PostUserMessages(std::vector<CUserMessage>& messages) override;
    void PostUserMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Synchronous, on the target's own thread; 0 when no handler is registered.
    LRESULT SendUserMessage(CUserMessage message);
    LRESULT SendUserMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

private:
    class Receiver;
    LRESULT Dispatch(const CUserMessage& message);
    // Hands queued messages to their handlers, oldest first, a bounded number
    // per wake-up so that painting and input are never starved.
    void DeliverQueued();
    // Moves what was posted since the last call behind the messages taken
    // before; false when nothing was posted. User-interface thread only, and
    // only once every message taken before has been delivered.
    bool TakeQueued();
    // Posts a wake-up event to the receiver; the caller has just set
    // m_wakePending (under m_queueLock) and found it clear.
    void PostWake();

    std::map<UINT, Handler> m_handlers;
    std::unique_ptr<QObject> m_receiver;
    std::mutex m_queueLock;
    std::vector<CUserMessage> m_queue; // posted, not yet taken (under m_queueLock)
    bool m_wakePending = false;        // a wake-up event is on its way to the receiver
    // The user-interface thread's own: messages taken from m_queue, delivered
    // from m_next on. The two vectors trade places, so their memory is reused.
    std::vector<CUserMessage> m_taken;
    std::size_t m_next = 0;
};
