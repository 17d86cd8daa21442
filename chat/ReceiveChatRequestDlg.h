#pragma once

#include "chat/ChatRequestDlg.h"

// The called user's window while a private-chat request waits: the caller's
// name and " Calling you.", Accept and Reject, and the ring, played over and
// over until a button is used or the window goes.
class CReceiveChatRequestDlg : public CChatRequestDlg
{
    Q_OBJECT

public:
    static constexpr int IDC_ACCEPT = 255;
    static constexpr int IDC_REJECT = 256;
    // The ring is 2 s long; it starts again as it ends.
    static constexpr UINT kRingTimer = 1;
    static constexpr UINT kRingIntervalMs = 2000;

    // Builds and shows the window at once and starts the ring.
    CReceiveChatRequestDlg(const CString& name, const CString& address, CChatServices* owner);

    void OnAccept();
    void OnReject();
    bool IsRinging() const { return IsTimerRunning(kRingTimer); }
    // Stops the ring: no more rings, and the one that plays ends at once.
    void StopRing();
    // The ring's sound file, in the program directory.
    static CString GetRingPath();

protected:
    CString GetText() const override { return m_strName + " Calling you."; }
    UINT GetClosedNotification() const override;
    int OnCreate() override;
    void OnCancel() override {}
    void OnTimer(UINT id) override;
    void OnDestroy() override { StopRing(); }

private:
    void Ring();
};
