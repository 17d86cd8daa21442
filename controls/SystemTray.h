#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/uicore/UserMessageTarget.h"

#include <QIcon>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;
class QWidget;

// Mouse messages that the icon's notifications carry in lParam.
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_MBUTTONUP = 0x0208;

// The program's icon in the desktop's notification area: a tip, a menu on a
// right click whose check marks the program keeps here, and the menu's
// default command on a left click. Where the desktop has no notification
// area, Create returns FALSE, the icon stays disabled and every later call
// does nothing; the program then carries on without it.
//
// The menu is the first pop-up of the menu registered under the icon's id
// (RegisterMenu). Commands go to the command handler, standing for the main
// window. Clicks reach the receiving target as the callback message (wParam
// the icon id, lParam the mouse message); without a parent target the icon
// handles them itself in OnTrayNotification.
class CSystemTray : public QObject
{
    Q_OBJECT

public:
    using CommandHandler = std::function<void(UINT commandId)>;

    CSystemTray();
    CSystemTray(CUserMessageTarget* parent, UINT callbackMessage, const CString& tip, const QIcon& icon,
                UINT id);
    ~CSystemTray() override;

    // Whether the desktop shows tray icons at all.
    static bool IsTrayAvailable();
    // Tests stand in for a desktop with or without a tray; nullopt asks the desktop.
    static void SetTrayAvailableForTesting(std::optional<bool> available);

    // The tip is cut to 63 bytes on a character boundary.
    BOOL Create(CUserMessageTarget* parent, UINT callbackMessage, const CString& tip, const QIcon& icon,
                UINT id);
    bool IsEnabled() const { return m_bEnabled; }
    bool IsVisible() const;

    void RemoveIcon();
    void HideIcon();
    void ShowIcon();
    // Takes the icon out and puts it back, so it goes to the end of the area.
    void MoveToRight();

    BOOL SetIcon(const QIcon& icon);
    QIcon GetIcon() const;
    BOOL SetTooltipText(const CString& text);
    // The text of a string-table id, which must exist.
    BOOL SetTooltipText(UINT stringId);
    CString GetTooltipText() const;
    // The target that receives the callback message; null means the icon itself.
    BOOL SetNotificationWnd(CUserMessageTarget* target);
    CUserMessageTarget* GetNotificationWnd() const { return m_pNotify; }

    BOOL SetMenuDefaultItem(UINT item, BOOL byPosition);
    void GetMenuDefaultItem(UINT& item, BOOL& byPosition) const;
    // Check marks of the tray menu, kept for its seven toggles only.
    BOOL SetMenuCheck(UINT commandId, BOOL check);
    BOOL GetMenuCheck(UINT commandId) const;

    void SetCommandHandler(CommandHandler handler) { m_onCommand = std::move(handler); }
    // The window brought to the front before the menu or a command.
    void SetMainWindow(QWidget* window) { m_pMainWindow = window; }

    // Handles one click on the icon; 0 for another icon's id, else 1.
    virtual LRESULT OnTrayNotification(WPARAM id, LPARAM mouseMessage);

    // The menu popped up by the last right click, while it is open.
    QMenu* GetOpenMenu() const { return m_pOpenMenu.get(); }

private:
    void Notify(UINT mouseMessage);
    void BringMainWindowForward();
    void SendCommand(UINT commandId);

    bool m_bEnabled = false;
    bool m_bHidden = false;
    // A child of this object while the icon exists.
    QSystemTrayIcon* m_pIcon = nullptr;
    CUserMessageTarget m_ownTarget;
    CUserMessageTarget* m_pNotify = nullptr;
    UINT m_uID = 0;
    UINT m_uCallbackMessage = 0;
    CString m_strTip;
    UINT m_DefaultMenuItemID = 0;
    BOOL m_DefaultMenuItemByPos = TRUE;
    std::map<UINT, BOOL> m_checks;
    CommandHandler m_onCommand;
    QWidget* m_pMainWindow = nullptr;
    std::unique_ptr<QMenu> m_pOpenMenu;
};
