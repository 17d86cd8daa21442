#pragma once

#include "platform/base/String.h"
#include "services/WindowPlacement.h"

#include <vector>

// The send window's place for a window under test: a rectangle the test sets
// (the send window's first place, 240,100 - 650,300, unless changed), the
// confirm and buddy windows' show calls recorded in m_calls, and a transition
// that is recorded and done at once.
class CFakeWindowPlacement : public CWindowPlacement
{
public:
    CRect GetSendWindowRect() const override { return m_rcSend; }
    void ShowConfirmWindow(BOOL show) override
    {
        m_calls.push_back(show ? "ShowConfirmWindow 1" : "ShowConfirmWindow 0");
    }
    void ShowBuddyWindow(BOOL show) override
    {
        m_calls.push_back(show ? "ShowBuddyWindow 1" : "ShowBuddyWindow 0");
    }
    void PlayTransition(QWidget* window, int pauseMs, int effect, BOOL sendImage,
                        std::function<void()> done = {}) override
    {
        (void)window;
        (void)pauseMs;
        m_transitions.push_back({effect, sendImage});
        if (done)
            done();
    }

    struct Transition
    {
        int effect;
        BOOL sendImage;
        bool operator==(const Transition&) const = default;
    };
    CRect m_rcSend{240, 100, 650, 300};
    std::vector<CString> m_calls;
    std::vector<Transition> m_transitions;
};
