#include "platform/uicore/UserMessageTarget.h"

#include <QBasicTimer>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimerEvent>

#include <chrono>
#include <iterator>
#include <utility>

namespace {

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// How many queued messages one wake-up delivers before it yields to the rest of
// the event loop, and for how long at most: messages whose handlers are slow
// (a chat line laid out in a large font, say) still leave input and painting
// a turn every few hundredths of a second. The first message of a wake-up is
// always delivered.
constexpr int kMessagesPerWake = 256;
constexpr std::chrono::milliseconds kTimePerWake{20};

// While batches keep coming, the receiver looks at the queue this often
// rather than being woken for each. A wake-up hands the poster's processor to
// this thread; a network thread preempted that way can then wait a whole time
// slice of a busy machine while its socket overflows.
constexpr int kPollMs = 1;

} // namespace

// Lives on the creating thread, where the wake-up events and the timer reach it.
class CUserMessageTarget::Receiver : public QObject
{
public:
    explicit Receiver(CUserMessageTarget& owner) : m_owner(owner) {}

    bool event(QEvent* e) override
    {
        const bool poll =
            e->type() == QEvent::Timer && static_cast<QTimerEvent*>(e)->timerId() == m_poll.timerId();
        if (e->type() != kWakeEvent && !poll)
            return QObject::event(e);
        m_owner.DeliverQueued(e->type() == kWakeEvent);
        return true;
    }

    void StartPolling()
    {
        if (!m_poll.isActive())
            m_poll.start(kPollMs, Qt::PreciseTimer, this);
    }
    void StopPolling() { m_poll.stop(); }

private:
    CUserMessageTarget& m_owner;
    QBasicTimer m_poll;
};

CUserMessageTarget::CUserMessageTarget() : m_receiver(std::make_unique<Receiver>(*this)) {}

CUserMessageTarget::~CUserMessageTarget() = default;

void CUserMessageTarget::OnMessage(UINT message, Handler handler)
{
    m_handlers[message] = std::move(handler);
}

void CUserMessageTarget::PostUserMessage(CUserMessage message)
{
    bool wake = false;
    {
        std::lock_guard lock(m_queueLock);
        m_queue.push_back(std::move(message));
        wake = !std::exchange(m_wakePending, true);
    }
    if (wake)
        PostWake();
}

void CUserMessageTarget::PostUserMessages(std::vector<CUserMessage>& messages, std::size_t payloadBytes)
{
    if (messages.empty())
        return;
    bool wake = false;
    {
        std::lock_guard lock(m_queueLock);
        if (m_queue.size() >= kMaxQueuedForBatch || m_queuedBytes + m_takenBytes >= kMaxBytesForBatch) {
            // The receiver is polling or a wake-up is on its way: it will
            // come for what is queued.
            m_dropped += messages.size();
            messages.clear();
            return;
        }
        m_queue.insert(m_queue.end(), std::make_move_iterator(messages.begin()),
                       std::make_move_iterator(messages.end()));
        m_queuedBytes += payloadBytes;
        wake = !m_polling && !std::exchange(m_wakePending, true);
    }
    messages.clear(); // only moved-from messages: keeps the poster's memory
    if (wake)
        PostWake();
}

std::uint64_t CUserMessageTarget::GetDroppedCount() const
{
    std::lock_guard lock(m_queueLock);
    return m_dropped;
}

void CUserMessageTarget::PostWake()
{
    QCoreApplication::postEvent(m_receiver.get(), new QEvent(kWakeEvent));
}

void CUserMessageTarget::DeliverQueued(bool woken)
{
    // Messages posted from here on need a wake-up of their own: a handler may
    // run a nested event loop (a modal box), which then delivers them. A
    // look of the poll leaves a wake-up still on its way where it is: taken
    // for delivered, each look would add one more to the event queue, and
    // the event loop would deliver them all back to back, each for its time.
    if (woken) {
        std::lock_guard lock(m_queueLock);
        m_wakePending = false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kTimePerWake;
    for (int delivered = 0;; ++delivered) {
        if (m_next == m_taken.size() && !TakeQueued(delivered == 0))
            return;
        if (delivered == kMessagesPerWake ||
            (delivered > 0 && std::chrono::steady_clock::now() >= deadline)) {
            bool wake = false;
            {
                std::lock_guard lock(m_queueLock);
                wake = !std::exchange(m_wakePending, true);
            }
            if (wake)
                PostWake(); // the rest right after the event loop's other work
            return;
        }
        // Moved out before its handler runs: a nested event loop in the
        // handler delivers the messages behind it and may take new ones.
        const CUserMessage message = std::move(m_taken[m_next++]);
        Dispatch(message);
    }
}

bool CUserMessageTarget::TakeQueued(bool lastLook)
{
    m_taken.clear();
    m_next = 0;
    bool polling = false;
    {
        std::lock_guard lock(m_queueLock);
        m_taken.swap(m_queue);
        // Every message taken before has been delivered.
        m_takenBytes = std::exchange(m_queuedBytes, 0);
        if (!m_taken.empty())
            m_polling = true;
        else if (lastLook)
            m_polling = false; // the next batch posted wakes the receiver again
        polling = m_polling;
    }
    // Set and cleared together with m_polling, on this thread only.
    if (polling)
        m_receiver->StartPolling();
    else
        m_receiver->StopPolling();
    return !m_taken.empty();
}

void CUserMessageTarget::PostUserMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    PostUserMessage(CUserMessage{message, wParam, lParam, nullptr});
}

LRESULT CUserMessageTarget::SendUserMessage(CUserMessage message)
{
    return Dispatch(message);
}

LRESULT CUserMessageTarget::SendUserMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return Dispatch(CUserMessage{message, wParam, lParam, nullptr});
}

LRESULT CUserMessageTarget::Dispatch(const CUserMessage& message)
{
    const auto it = m_handlers.find(message.message);
    return it == m_handlers.end() ? 0 : it->second(message);
}
