#pragma once

#include "controls/SystemTray.h"
#include "platform/base/Types.h"
#include "platform/uicore/UserMessageTarget.h"

#include <QObject>

#include <functional>

class CWspDlg;
class QMenu;

// The program's hidden main window: never shown, it carries the tray icon and
// its menu. Tray commands go to the send window's arrangement, which keeps
// which windows are shown and which stay on top; "&Close" writes the window positions and those
// flags to the settings file and ends the program.
//
// Where the desktop has no tray, the frame still loads: the program runs
// without the icon, and the send window shows (and goes to the task bar
// rather than out of sight when it is hidden).
class CMainFrm : public QObject, public CUserMessageTarget
{
    Q_OBJECT

public:
    // The tray icon's id, which is also its menu's number.
    static constexpr UINT IDR_TRAYMENU = 115;
    // What the tray icon's clicks arrive as.
    static constexpr UINT WM_TRAY_NOTIFY = WM_USER + 107;

    // Tray-menu commands.
    static constexpr UINT ID_APP_EXIT = 32771;
    static constexpr UINT ID_SHOW = 32772;
    static constexpr UINT ID_OPTION = 32773;
    static constexpr UINT ID_APP_ABOUT = 32775;

    // sendWindow is not owned and must outlive the frame's use of it.
    explicit CMainFrm(CWspDlg* sendWindow);
    ~CMainFrm() override;

    // Registers the tray menu and puts the icon into the tray with check
    // marks that follow the send window's flags. TRUE also without a tray.
    BOOL LoadFrame();
    bool HasTray() const { return m_tray.IsEnabled(); }

    // "&Close": writes the positions and flags, removes the icon and ends the
    // send window's run.
    void OnAppExit();
    // The frame closes: the tray icon goes. Further calls do nothing.
    void OnClose();
    bool IsClosed() const { return m_bClosed; }

    // One command of the tray menu (or the icon's default command).
    void OnCommand(UINT commandId);
    // The send window reports every change of a flag here.
    void CheckTrayMenuItem(UINT commandId, BOOL check);

    // The application's About command.
    void SetAboutHandler(std::function<void()> handler) { m_onAbout = std::move(handler); }

    CSystemTray& GetTray() { return m_tray; }

    // The tray menu, number IDR_TRAYMENU: one pop-up holding the items.
    static void RegisterTrayMenu();
    // Without a tray, the send window's main menu holds the tray menu's
    // commands it lacks: "&Always on top" with its check marks, and "&Close".
    void AppendTrayCommands(QMenu* menu) const;

private:
    static QMenu* AppendOnTopMenu(QMenu* menu);

    CWspDlg* m_pSendWindow;
    CSystemTray m_tray;
    bool m_bClosed = false;
    std::function<void()> m_onAbout;
};
