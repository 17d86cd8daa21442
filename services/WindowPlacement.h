#pragma once

#include "platform/base/Types.h"
#include "platform/ui/Rect.h"

#include <functional>

class QWidget;

// Where the send window stands and which of its companion windows show: the
// windows that dock to it or open beside it ask here.
class CWindowPlacement
{
public:
    // The send window's place on the screen (docked windows follow it).
    virtual CRect GetSendWindowRect() const = 0;
    // Record whether the confirm or the buddy window shows, and show or hide it.
    virtual void ShowConfirmWindow(BOOL show) = 0;
    virtual void ShowBuddyWindow(BOOL show) = 0;
    // Plays the opening transition over window (the received-message window
    // when sendImage is FALSE), then calls done.
    virtual void PlayTransition(QWidget* window, int pauseMs, int effect, BOOL sendImage,
                                std::function<void()> done = {}) = 0;

protected:
    ~CWindowPlacement() = default;
};
