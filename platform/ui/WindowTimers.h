#pragma once

#include "platform/base/Types.h"

#include <functional>
#include <map>
#include <memory>

class QTimer;

// Numbered timers of one window, on Qt timers of the user-interface thread.
// Setting a timer whose number runs already restarts it with the new period;
// every tick calls the window's handler with the number.
class CWindowTimers
{
public:
    using Handler = std::function<void(UINT id)>;

    explicit CWindowTimers(Handler onTimer);
    ~CWindowTimers();
    CWindowTimers(const CWindowTimers&) = delete;
    CWindowTimers& operator=(const CWindowTimers&) = delete;

    // Returns id, or 0 when id is 0 (no timer is made for it).
    UINT SetTimer(UINT id, UINT elapseMs);
    // FALSE when no timer of that number runs.
    BOOL KillTimer(UINT id);
    bool IsTimerRunning(UINT id) const;
    void KillAll();

private:
    Handler m_onTimer;
    // Stopped timers are kept for reuse, so a handler may kill its own timer.
    std::map<UINT, std::unique_ptr<QTimer>> m_timers;
};
