/*
 * Maps window timer numbers to Qt timers, each made on first use, whose ticks call one handler
 * with the number; a timer is only stopped, never removed, while the object lives.
 */
#include "platform/ui/WindowTimers.h"

#include <QTimer>

CWindowTimers::CWindowTimers(Handler onTimer) : m_onTimer(std::move(onTimer)) {}

CWindowTimers::~CWindowTimers() = default;

UINT CWindowTimers::SetTimer(UINT id, UINT elapseMs)
{
    // Zero is the failure value returned to the caller, so it never gets a timer.
    if (id == 0)
        return 0;
    auto& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, [this, id] {
            if (m_onTimer)
                m_onTimer(id);
        });
    }
    timer->start(static_cast<int>(elapseMs));
    return id;
}

BOOL CWindowTimers::KillTimer(UINT id)
{
    const auto it = m_timers.find(id);
    if (it == m_timers.end() || !it->second->isActive())
        return FALSE;
    it->second->stop();
    return TRUE;
}

bool CWindowTimers::IsTimerRunning(UINT id) const
{
    const auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

void CWindowTimers::KillAll()
{
    for (auto& [id, timer] : m_timers)
        timer->stop();
}
