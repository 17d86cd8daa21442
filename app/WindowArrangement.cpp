#include "app/WindowArrangement.h"

#include "app/MainFrm.h"
#include "app/TrayCommands.h"
#include "appcore/WspSettings.h"

#include <algorithm>
#include <utility>

namespace {

CRect ToRect(const CWspSettings::WindowRect& r)
{
    return CRect(r.left, r.top, r.right, r.bottom);
}

// The window while it exists and is not destroyed yet.
template <typename T> T* Live(const QPointer<T>& window)
{
    return window && window->IsWindow() ? window.data() : nullptr;
}

} // namespace

void CWindowArrangement::ReadFlags()
{
    m_bSendOnTop = m_settings.m_nSendAlwaysOnTop != 0;
    m_bBuddyOnTop = m_settings.m_nBuddyAlwaysOnTop != 0;
    m_bConfirmOnTop = m_settings.m_nConfirmAlwaysOnTop != 0;
    m_bChatOnTop = m_settings.m_nChatAlwaysOnTop != 0;
    m_bBuddyVisible = m_settings.m_nBuddyVisible != 0;
    m_bConfirmVisible = m_settings.m_nConfirmVisible != 0;
    m_bStartHidden = m_settings.m_nMinimizeCheck != 0;
}

void CWindowArrangement::AddChatWindow(CSkinnedDialog* window)
{
    std::erase_if(m_chatWindows, [](const QPointer<CSkinnedDialog>& chat) { return !chat; });
    m_chatWindows.emplace_back(window);
    ApplyTopMost();
}

bool CWindowArrangement::HasTray() const
{
    return m_pMainFrame && m_pMainFrame->HasTray();
}

void CWindowArrangement::CheckTrayMenuItem(UINT id, BOOL check)
{
    if (m_pMainFrame)
        m_pMainFrame->CheckTrayMenuItem(id, check);
}

void CWindowArrangement::SetOnTop(BOOL& flag, UINT trayCommand, BOOL onTop)
{
    flag = onTop;
    CheckTrayMenuItem(trayCommand, onTop);
    ApplyTopMost();
}

void CWindowArrangement::SetSendOnTop(BOOL onTop)
{
    SetOnTop(m_bSendOnTop, ID_SEND_ONTOP, onTop);
}

void CWindowArrangement::SetBuddyOnTop(BOOL onTop)
{
    SetOnTop(m_bBuddyOnTop, ID_BUDDY_ONTOP, onTop);
}

void CWindowArrangement::SetConfirmOnTop(BOOL onTop)
{
    SetOnTop(m_bConfirmOnTop, ID_CONFIRM_ONTOP, onTop);
}

void CWindowArrangement::SetChatOnTop(BOOL onTop)
{
    SetOnTop(m_bChatOnTop, ID_CHAT_ONTOP, onTop);
}

void CWindowArrangement::ApplyFlags()
{
    SetSendOnTop(m_bSendOnTop);
    SetBuddyOnTop(m_bBuddyOnTop);
    SetConfirmOnTop(m_bConfirmOnTop);
    SetChatOnTop(m_bChatOnTop);
    ShowBuddyWindow(m_bBuddyVisible);
    ShowConfirmWindow(m_bConfirmVisible);
}

void CWindowArrangement::ApplyTopMost()
{
    // Every window whose flag is off leaves the top first, then those whose
    // flag is on go there, each in the order send, buddy, confirm, chat.
    std::vector<std::pair<CSkinnedDialog*, BOOL>> windows = {
        {Live(m_pSend), m_bSendOnTop},
        {Live(m_pBuddy), m_bBuddyOnTop},
        {Live(m_pConfirm), m_bConfirmOnTop},
    };
    for (const QPointer<CSkinnedDialog>& chat : m_chatWindows)
        windows.emplace_back(Live(chat), m_bChatOnTop);
    for (const bool onTop : {false, true}) {
        for (const auto& [window, flag] : windows) {
            if (window && (flag != FALSE) == onTop)
                window->SetTopMost(onTop);
        }
    }
}

void CWindowArrangement::ShowSendWindow(BOOL show)
{
    m_bSendVisible = show;
    CheckTrayMenuItem(ID_SEND_VISIBLE, show);
    CSkinnedDialog* send = Live(m_pSend);
    if (show) {
        m_bStartHidden = FALSE;
        if (send) {
            send->showNormal();
            send->raise();
            send->activateWindow();
        }
        if (m_settings.m_nConfirmCheck != 0)
            ShowConfirmWindow(TRUE);
    } else {
        if (send) {
            // Without a tray icon a hidden window could not be brought back:
            // it goes to the task bar instead.
            if (m_pMainFrame && !m_pMainFrame->HasTray())
                send->showMinimized();
            else
                send->hide();
        }
        ShowConfirmWindow(FALSE);
    }
}

void CWindowArrangement::ShowBuddyWindow(BOOL show)
{
    m_bBuddyVisible = show;
    CheckTrayMenuItem(ID_BUDDY_VISIBLE, show);
    if (CResizingDlg* buddy = Live(m_pBuddy))
        buddy->setVisible(show != FALSE);
}

void CWindowArrangement::ShowConfirmWindow(BOOL show)
{
    m_bConfirmVisible = show;
    CheckTrayMenuItem(ID_CONFIRM_VISIBLE, show);
    if (CResizingDlg* confirm = Live(m_pConfirm))
        confirm->setVisible(show != FALSE);
}

void CWindowArrangement::BringToFront()
{
    CSkinnedDialog* send = Live(m_pSend);
    if (!send)
        return;
    if (!send->isVisible() || send->isMinimized()) {
        send->showNormal();
        // The window shows now, so the tray's toggle must hide it next.
        m_bSendVisible = TRUE;
        CheckTrayMenuItem(ID_SEND_VISIBLE, TRUE);
    }
    // Hidden buddy and confirm windows come back the same way.
    if (CResizingDlg* buddy = Live(m_pBuddy); buddy && !buddy->isVisible()) {
        buddy->showNormal();
        buddy->raise();
        m_bBuddyVisible = TRUE;
        CheckTrayMenuItem(ID_BUDDY_VISIBLE, TRUE);
    }
    if (CResizingDlg* confirm = Live(m_pConfirm); confirm && !confirm->isVisible()) {
        confirm->showNormal();
        confirm->raise();
        m_bConfirmVisible = TRUE;
        CheckTrayMenuItem(ID_CONFIRM_VISIBLE, TRUE);
    }
    send->raise();
    send->activateWindow();
}

CRect CWindowArrangement::GetSendRect() const
{
    return ToRect(m_settings.m_rcSend);
}

CRect CWindowArrangement::GetBuddyRect() const
{
    // Where the window was last recorded; before it exists, the settings' place.
    if (m_pBuddy)
        return m_pBuddy->GetFrameRect();
    return ToRect(m_settings.m_rcBuddy);
}

CRect CWindowArrangement::GetConfirmRect() const
{
    // Where the window was last recorded (moved, resized, docked); before it
    // exists, the place the settings give.
    if (m_pConfirm)
        return m_pConfirm->GetFrameRect();
    return ToRect(m_settings.m_rcConfirm);
}
