#pragma once

#include "chat/ChatRequestDlg.h"

// The caller's window while a private-chat request waits for its answer:
// "Calling " and the called name, and Stop (or Esc), which withdraws the
// request through the send window.
class CSendChatRequestDlg : public CChatRequestDlg
{
    Q_OBJECT

public:
    static constexpr int IDC_STOP = 2; // the dialog's cancel button

    // Builds and shows the window at once.
    CSendChatRequestDlg(const CString& name, const CString& address, CChatServices* owner);

    void OnStop();

protected:
    CString GetText() const override { return "Calling " + m_strName; }
    UINT GetClosedNotification() const override;
    int OnCreate() override;
    void OnCancel() override { OnStop(); }
};
