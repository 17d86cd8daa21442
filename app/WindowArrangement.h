#pragma once

#include "controls/ResizingDlg.h"
#include "platform/base/Types.h"
#include "platform/ui/Rect.h"
#include "platform/ui/SkinnedDialog.h"

#include <QPointer>

#include <vector>

class CMainFrm;
class CWspSettings;

// Which of the program's windows stay on top and which are shown, and where
// the send, buddy and confirm windows stand. The send window owns it and
// registers its windows as they are made; the hidden frame's tray menu reads
// and toggles the flags, and every change moves the tray's check mark.
class CWindowArrangement
{
public:
    // The settings give the flags at the start and the places; they must
    // outlive the arrangement.
    explicit CWindowArrangement(const CWspSettings& settings) : m_settings(settings) {}
    // Takes the flags as the settings were loaded.
    void ReadFlags();

    // The windows arranged. The buddy and confirm windows are forgotten when
    // they are destroyed; a chat window (private or room) takes the chat
    // windows' flag as it opens.
    void SetSendWindow(CSkinnedDialog* window) { m_pSend = window; }
    void SetBuddyWindow(CResizingDlg* window) { m_pBuddy = window; }
    void SetConfirmWindow(CResizingDlg* window) { m_pConfirm = window; }
    void AddChatWindow(CSkinnedDialog* window);

    // The hidden frame that carries the tray icon (set by the frame itself).
    void SetMainFrame(CMainFrm* frame) { m_pMainFrame = frame; }
    CMainFrm* GetMainFrame() const { return m_pMainFrame; }
    bool HasTray() const;

    // Window flags: which windows stay on top and which are shown.
    BOOL IsSendOnTop() const { return m_bSendOnTop; }
    BOOL IsBuddyOnTop() const { return m_bBuddyOnTop; }
    BOOL IsConfirmOnTop() const { return m_bConfirmOnTop; }
    BOOL IsChatOnTop() const { return m_bChatOnTop; }
    BOOL IsSendVisible() const { return m_bSendVisible; }
    BOOL IsBuddyVisible() const { return m_bBuddyVisible; }
    BOOL IsConfirmVisible() const { return m_bConfirmVisible; }
    void SetSendOnTop(BOOL onTop);
    void SetBuddyOnTop(BOOL onTop);
    void SetConfirmOnTop(BOOL onTop);
    void SetChatOnTop(BOOL onTop);
    // Showing the send window also shows the confirm window when the options
    // ask for it; hiding it hides the confirm window.
    void ShowSendWindow(BOOL show);
    void ShowBuddyWindow(BOOL show);
    void ShowConfirmWindow(BOOL show);
    // Shows the send window in front of the others (a second start asks for
    // it), with the hidden buddy and confirm windows.
    void BringToFront();
    // The program was started minimised and the send window not shown since.
    BOOL IsStartHidden() const { return m_bStartHidden; }
    // Every window's flags once more (after the windows are made).
    void ApplyFlags();

    // Where the send window stands: left and top follow its moves; its height
    // is always the 200 pixels of the window without the attachment list.
    CRect GetSendRect() const;
    // The buddy and confirm windows' places as recorded last.
    CRect GetBuddyRect() const;
    CRect GetConfirmRect() const;

private:
    // Stores one "always on top" flag, moves its tray check mark and gives
    // every window the z-order its flag asks for.
    void SetOnTop(BOOL& flag, UINT trayCommand, BOOL onTop);
    void ApplyTopMost();
    void CheckTrayMenuItem(UINT id, BOOL check);

    const CWspSettings& m_settings;
    QPointer<CSkinnedDialog> m_pSend;
    QPointer<CResizingDlg> m_pBuddy;
    QPointer<CResizingDlg> m_pConfirm;
    std::vector<QPointer<CSkinnedDialog>> m_chatWindows;
    QPointer<CMainFrm> m_pMainFrame;

    BOOL m_bSendOnTop = FALSE;
    BOOL m_bBuddyOnTop = FALSE;
    BOOL m_bConfirmOnTop = FALSE;
    BOOL m_bChatOnTop = FALSE;
    BOOL m_bSendVisible = TRUE;
    BOOL m_bBuddyVisible = TRUE;
    BOOL m_bConfirmVisible = TRUE;
    BOOL m_bStartHidden = FALSE;
};
