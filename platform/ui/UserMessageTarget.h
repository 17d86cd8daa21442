#pragma once

#include "platform/base/MessageTarget.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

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
// wake-up per burst. Messages still queued when the target is destroyed are
// dropped with their payloads. Whoever posts must stop before the target is
// destroyed (transports are owned by their window and deleted first).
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

    std::map<UINT, Handler> m_handlers;
    std::unique_ptr<QObject> m_receiver;
    std::mutex m_queueLock;
    std::deque<CUserMessage> m_queue;
    bool m_wakePending = false; // a wake-up event is on its way to the receiver
};
