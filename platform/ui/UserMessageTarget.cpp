#include "platform/ui/UserMessageTarget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <iterator>
#include <utility>

namespace {

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// How many queued messages one wake-up delivers before it yields to the rest of
// the event loop.
constexpr int kMessagesPerWake = 256;

} // namespace

// Lives on the creating thread, where the wake-up events reach it.
class CUserMessageTarget::Receiver : public QObject
{
public:
    explicit Receiver(CUserMessageTarget& owner) : m_owner(owner) {}

    bool event(QEvent* e) override
    {
        if (e->type() != kWakeEvent)
            return QObject::event(e);
        m_owner.DeliverQueued();
        return true;
    }

private:
    CUserMessageTarget& m_owner;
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

void CUserMessageTarget::PostUserMessages(std::vector<CUserMessage>& messages)
{
    if (messages.empty())
        return;
    bool wake = false;
    {
        std::lock_guard lock(m_queueLock);
        m_queue.insert(m_queue.end(), std::make_move_iterator(messages.begin()),
                       std::make_move_iterator(messages.end()));
        wake = !std::exchange(m_wakePending, true);
    }
    messages.clear(); // only moved-from messages: keeps the poster's memory
    if (wake)
        PostWake();
}

void CUserMessageTarget::PostWake()
{
    QCoreApplication::postEvent(m_receiver.get(), new QEvent(kWakeEvent));
}

void CUserMessageTarget::DeliverQueued()
{
    {
        std::lock_guard lock(m_queueLock);
        // Messages posted from here on need a wake-up of their own: a handler
        // may run a nested event loop (a modal box), which then delivers them.
        m_wakePending = false;
    }
    for (int delivered = 0;; ++delivered) {
        if (m_next == m_taken.size() && !TakeQueued())
            return;
        if (delivered == kMessagesPerWake) {
            bool wake = false;
            {
                std::lock_guard lock(m_queueLock);
                wake = !std::exchange(m_wakePending, true);
            }
            if (wake)
                PostWake();
            return;
        }
        // Moved out before its handler runs: a nested event loop in the
        // handler delivers the messages behind it and may take new ones.
        const CUserMessage message = std::move(m_taken[m_next++]);
        Dispatch(message);
    }
}

bool CUserMessageTarget::TakeQueued()
{
    m_taken.clear();
    m_next = 0;
    std::lock_guard lock(m_queueLock);
    m_taken.swap(m_queue);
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
