/*
 * Owns the tray icon and its menu, and turns the menu's commands into changes to the send window's
 * window arrangement. LoadFrame registers the menu, hands the arrangement this frame, creates the
 * icon and checks the menu items from the arrangement's current state. When the desktop has no
 * tray, it shows the send window instead. Exit saves every window's place and flags to the
 * settings, removes the icon and ends the send window, and the m_bClosed flag makes the icon come
 * off only once.
 */
#include "app/MainFrm.h"

#include "app/ProgramIcon.h"
#include "app/TrayCommands.h"
#include "app/WspDlg.h"
#include "appcore/WspSettings.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/Menus.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QGuiApplication>
#include <QMenu>

#include <utility>

namespace {

constexpr const char* kCloseText = "&Close";

} // namespace

CMainFrm::CMainFrm(CWspDlg* sendWindow) : m_pSendWindow(sendWindow) {}

CMainFrm::~CMainFrm()
{
    // OnClose is guarded, so removing the icon here is harmless even after an exit already removed
    // it.
    OnClose();
}

void CMainFrm::RegisterTrayMenu()
{
    // Registers a factory, not a menu, so each request builds a fresh root whose single popup is
    // the tray menu.
    RegisterMenu(IDR_TRAYMENU, [] {
        auto root = std::make_unique<QMenu>();
        QMenu* popup = root->addMenu(QStringLiteral("Tray"));
        AppendMenuItem(popup, ID_APP_ABOUT, "A&bout...");
        popup->addSeparator();
        AppendMenuItem(popup, ID_SHOW, "&Show");
        AppendOnTopMenu(popup);
        AppendMenuItem(popup, ID_OPTION, "&Option...");
        popup->addSeparator();
        AppendMenuItem(popup, ID_APP_EXIT, kCloseText);
        return root;
    });
}

void CMainFrm::AppendTrayCommands(QMenu* menu) const
{
    menu->addSeparator();
    QMenu* onTop = AppendOnTopMenu(menu);
    const CWindowArrangement& windows = m_pSendWindow->GetArrangement();
    // Each always-on-top command paired with the arrangement's current state, in the order of the
    // submenu.
    const std::pair<UINT, BOOL> checks[] = {
        {ID_SEND_ONTOP, windows.IsSendOnTop()},
        {ID_BUDDY_ONTOP, windows.IsBuddyOnTop()},
        {ID_CONFIRM_ONTOP, windows.IsConfirmOnTop()},
        {ID_CHAT_ONTOP, windows.IsChatOnTop()},
    };
    for (const auto& [commandId, checked] : checks) {
        // A command missing from the submenu is skipped instead of failing.
        if (QAction* item = FindMenuItem(onTop, commandId)) {
            item->setCheckable(true);
            item->setChecked(checked != FALSE);
        }
    }
    AppendMenuItem(menu, ID_APP_EXIT, kCloseText);
}

QMenu* CMainFrm::AppendOnTopMenu(QMenu* menu)
{
    QMenu* onTop = menu->addMenu(QStringLiteral("&Always on top"));
    AppendMenuItem(onTop, ID_SEND_ONTOP, "Send Window");
    AppendMenuItem(onTop, ID_BUDDY_ONTOP, "Buddy Window");
    AppendMenuItem(onTop, ID_CONFIRM_ONTOP, "Confirm Window");
    AppendMenuItem(onTop, ID_CHAT_ONTOP, "Chat Window");
    return onTop;
}

BOOL CMainFrm::LoadFrame()
{
    RegisterTrayMenu();
    // The program ends by "&Close" or with its send window, never because
    // the last window shown was closed while the send window sits in the tray.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The tray icon receives its own clicks; this answer is all the frame does.
    OnMessage(WM_TRAY_NOTIFY, [](const CUserMessage&) { return LRESULT(1); });
    // The arrangement learns this frame before the icon exists, so even without a tray it has a
    // frame to report to.
    m_pSendWindow->GetArrangement().SetMainFrame(this);
    // Every tray menu choice arrives at OnCommand with its command id.
    m_tray.SetCommandHandler([this](UINT commandId) { OnCommand(commandId); });
    if (!m_tray.Create(nullptr, WM_TRAY_NOTIFY, LoadString(IDS_TRAY_TIP), LoadProgramIcon(), IDR_TRAYMENU)) {
        // No tray on this desktop: the program runs without the icon, and
        // its send window shows, since nothing else could bring it up.
        m_pSendWindow->GetArrangement().ShowSendWindow(TRUE);
        return TRUE;
    }
    m_tray.SetMainWindow(m_pSendWindow);
    // The menu's default item is the send window's visibility command.
    m_tray.SetMenuDefaultItem(ID_SEND_VISIBLE, FALSE);
    const CWindowArrangement& windows = m_pSendWindow->GetArrangement();
    CheckTrayMenuItem(ID_SEND_ONTOP, windows.IsSendOnTop());
    CheckTrayMenuItem(ID_BUDDY_ONTOP, windows.IsBuddyOnTop());
    CheckTrayMenuItem(ID_CONFIRM_ONTOP, windows.IsConfirmOnTop());
    CheckTrayMenuItem(ID_CHAT_ONTOP, windows.IsChatOnTop());
    CheckTrayMenuItem(ID_SEND_VISIBLE, windows.IsSendVisible());
    CheckTrayMenuItem(ID_BUDDY_VISIBLE, windows.IsBuddyVisible());
    CheckTrayMenuItem(ID_CONFIRM_VISIBLE, windows.IsConfirmVisible());
    return TRUE;
}

void CMainFrm::CheckTrayMenuItem(UINT commandId, BOOL check)
{
    m_tray.SetMenuCheck(commandId, check);
}

void CMainFrm::OnCommand(UINT commandId)
{
    CWindowArrangement& windows = m_pSendWindow->GetArrangement();
    switch (commandId) {
    case ID_APP_EXIT:
        OnAppExit();
        break;
    case ID_APP_ABOUT:
        // A handler set on the frame replaces the send window's About command.
        if (m_onAbout)
            m_onAbout();
        else
            m_pSendWindow->OnCommand(CWspDlg::ID_ABOUT);
        break;
    case ID_SHOW:
        windows.ShowSendWindow(TRUE);
        break;
    case ID_OPTION:
        m_pSendWindow->OnCommand(CWspDlg::ID_OPTIONS);
        break;
    case ID_SEND_VISIBLE:
        // Each visibility and always-on-top command flips the arrangement's current state, so its
        // menu check always shows the state before the click.
        windows.ShowSendWindow(!windows.IsSendVisible());
        break;
    case ID_BUDDY_VISIBLE:
        windows.ShowBuddyWindow(!windows.IsBuddyVisible());
        break;
    case ID_CONFIRM_VISIBLE:
        windows.ShowConfirmWindow(!windows.IsConfirmVisible());
        break;
    case ID_SEND_ONTOP:
        windows.SetSendOnTop(!windows.IsSendOnTop());
        break;
    case ID_BUDDY_ONTOP:
        windows.SetBuddyOnTop(!windows.IsBuddyOnTop());
        break;
    case ID_CONFIRM_ONTOP:
        windows.SetConfirmOnTop(!windows.IsConfirmOnTop());
        break;
    case ID_CHAT_ONTOP:
        windows.SetChatOnTop(!windows.IsChatOnTop());
        break;
    default:
        break;
    }
}

void CMainFrm::OnAppExit()
{
    const CWindowArrangement& windows = m_pSendWindow->GetArrangement();
    const CRect send = windows.GetSendRect();
    const CRect buddy = windows.GetBuddyRect();
    const CRect confirm = windows.GetConfirmRect();
    CWspSettings::WindowState state;
    // The send window's height is always stored as 200, its size without
    // the attachment list.
    state.send = {send.left, send.top, send.right, send.top + CWspDlg::kHeight};
    state.buddy = {buddy.left, buddy.top, buddy.right, buddy.bottom};
    state.confirm = {confirm.left, confirm.top, confirm.right, confirm.bottom};
    state.sendOnTop = windows.IsSendOnTop();
    state.buddyOnTop = windows.IsBuddyOnTop();
    state.confirmOnTop = windows.IsConfirmOnTop();
    state.chatOnTop = windows.IsChatOnTop();
    state.sendVisible = windows.IsSendVisible();
    state.buddyVisible = windows.IsBuddyVisible();
    state.confirmVisible = windows.IsConfirmVisible();
    // The send window is also its skin settings, and those own the settings that are written.
    const bool written = static_cast<CSkinSettings&>(*m_pSendWindow).GetSettings().SaveWindowState(state);
    // A failed save is reported, but the program still exits.
    if (!written)
        AfxMessageBox("The window positions could not be saved in " + CWspSettings::GetSettingsPath() + ".",
                      MB_OK | MB_ICONEXCLAMATION);
    // The icon is removed before the send window ends.
    OnClose();
    m_pSendWindow->EndDialog(IDCANCEL);
}

void CMainFrm::OnClose()
{
    if (m_bClosed)
        return;
    // The flag is set before the removal, so a second call during or after it does nothing.
    m_bClosed = true;
    m_tray.RemoveIcon();
}
