#include "platform/ui/UserMessageTarget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {

const QEvent::Type kUserMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class UserMessageEvent : public QEvent
{
public:
    explicit UserMessageEvent(CUserMessage message) : QEvent(kUserMessageEvent), m_message(std::move(message))
    {
    }
    const CUserMessage& Message() const { return m_message; }

private:
    CUserMessage m_message;
};

} // namespace

// Lives on the creating thread; Qt queues posted events per receiver, in order.
class CUserMessageTarget::Receiver : public QObject
{
public:
    explicit Receiver(CUserMessageTarget& owner) : m_owner(owner) {}

    bool event(QEvent* e) override
    {
        if (e->type() != kUserMessageEvent)
            return QObject::event(e);
        m_owner.Dispatch(static_cast<UserMessageEvent*>(e)->Message());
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
    QCoreApplication::postEvent(m_receiver.get(), new UserMessageEvent(std::move(message)));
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
