/*
 * Wraps a QSystemTrayIcon so it behaves like a notification-area icon driven by messages. Create
 * builds the icon and turns each activation into a mouse message, sent as the callback message
 * either to the parent target or to the tray's own target, which hands it to OnTrayNotification.
 * There, a right click loads the registered menu, marks its default item and the kept check marks,
 * and pops it up. A left click sends the default command to the command handler. The setters test
 * m_bEnabled first, so they do nothing before Create or after RemoveIcon.
 */
#include "controls/SystemTray.h"

#include "platform/base/TextField.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringTable.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace {

// Set by tests to override what the desktop reports; empty means Qt is asked.
std::optional<bool> g_availableForTesting;

constexpr std::size_t kTipBytes = 63;

// The toggles of the tray menu: always-on-top and visible flags of the windows.
constexpr UINT kCheckIds[] = {32835, 32836, 32837, 32838, 32864, 32865, 32866};

} // namespace

// Each toggle starts with a kept mark: ids from 32864 up start checked and the rest unchecked.
// Only these ids can be changed later by SetMenuCheck.
CSystemTray::CSystemTray()
{
    for (UINT id : kCheckIds)
        m_checks[id] = id >= 32864 ? TRUE : FALSE;
}

CSystemTray::CSystemTray(CUserMessageTarget* parent, UINT callbackMessage, const CString& tip,
                         const QIcon& icon, UINT id)
    : CSystemTray()
{
    // Delegating to the default constructor sets the check marks before Create runs, even if
    // Create fails and leaves the icon disabled.
    Create(parent, callbackMessage, tip, icon, id);
}

CSystemTray::~CSystemTray()
{
    // Takes the icon off the desktop and deletes any open menu; a disabled icon needs nothing.
    RemoveIcon();
}

bool CSystemTray::IsTrayAvailable()
{
    return g_availableForTesting ? *g_availableForTesting : QSystemTrayIcon::isSystemTrayAvailable();
}

void CSystemTray::SetTrayAvailableForTesting(std::optional<bool> available)
{
    g_availableForTesting = available;
}

BOOL CSystemTray::Create(CUserMessageTarget* parent, UINT callbackMessage, const CString& tip,
                         const QIcon& icon, UINT id)
{
    // A second Create replaces the first icon instead of adding another.
    RemoveIcon();
    // A callback message below WM_USER is refused and the icon stays disabled; by then the earlier
    // icon is already gone.
    if (!IsTrayAvailable() || callbackMessage < WM_USER)
        return FALSE;
    m_uID = id;
    m_uCallbackMessage = callbackMessage;
    m_strTip = CutUtf8(tip, kTipBytes);
    m_pNotify = parent;
    // Without a parent target, Notify sends to m_ownTarget, and this handler brings the click back
    // to OnTrayNotification.
    m_ownTarget.OnMessage(callbackMessage, [this](const CUserMessage& message) {
        return OnTrayNotification(message.wParam, message.lParam);
    });
    m_pIcon = new QSystemTrayIcon(icon, this);
    m_pIcon->setToolTip(ToQString(m_strTip));
    // Activation reasons become the mouse messages OnTrayNotification tests: a plain click becomes
    // WM_LBUTTONDOWN and the context request becomes WM_RBUTTONUP. Double and middle clicks are
    // passed on, but OnTrayNotification acts on neither.
    connect(m_pIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            Notify(WM_LBUTTONDOWN);
            break;
        case QSystemTrayIcon::Context:
            Notify(WM_RBUTTONUP);
            break;
        case QSystemTrayIcon::DoubleClick:
            Notify(WM_LBUTTONDBLCLK);
            break;
        case QSystemTrayIcon::MiddleClick:
            Notify(WM_MBUTTONUP);
            break;
        default:
            break;
        }
    });
    m_pIcon->show();
    m_bEnabled = true;
    m_bHidden = false;
    return TRUE;
}

bool CSystemTray::IsVisible() const
{
    return m_bEnabled && m_pIcon && m_pIcon->isVisible();
}

void CSystemTray::Notify(UINT mouseMessage)
{
    // wParam carries the icon id, so a target shared by several icons can tell them apart.
    CUserMessageTarget& target = m_pNotify ? *m_pNotify : m_ownTarget;
    target.SendUserMessage(m_uCallbackMessage, m_uID, static_cast<LPARAM>(mouseMessage));
}

void CSystemTray::RemoveIcon()
{
    if (!m_bEnabled)
        return;
    // The open menu is deleted before the icon, so no popup outlives it.
    m_pOpenMenu.reset();
    m_pIcon->hide();
    delete m_pIcon;
    m_pIcon = nullptr;
    m_bEnabled = false;
}

void CSystemTray::HideIcon()
{
    if (m_bEnabled && !m_bHidden) {
        m_pIcon->hide();
        m_bHidden = true;
    }
}

void CSystemTray::ShowIcon()
{
    if (m_bEnabled && m_bHidden) {
        m_pIcon->show();
        m_bHidden = false;
    }
}

void CSystemTray::MoveToRight()
{
    // If the icon is already hidden, HideIcon does nothing and this only shows it again.
    HideIcon();
    ShowIcon();
}

BOOL CSystemTray::SetIcon(const QIcon& icon)
{
    if (!m_bEnabled)
        return FALSE;
    m_pIcon->setIcon(icon);
    return TRUE;
}

QIcon CSystemTray::GetIcon() const
{
    return m_bEnabled ? m_pIcon->icon() : QIcon();
}

BOOL CSystemTray::SetTooltipText(const CString& text)
{
    if (!m_bEnabled)
        return FALSE;
    m_strTip = CutUtf8(text, kTipBytes);
    m_pIcon->setToolTip(ToQString(m_strTip));
    return TRUE;
}

BOOL CSystemTray::SetTooltipText(UINT stringId)
{
    CString text;
    if (!LoadString(text, stringId))
        return FALSE;
    return SetTooltipText(text);
}

CString CSystemTray::GetTooltipText() const
{
    return m_bEnabled ? m_strTip : CString();
}

BOOL CSystemTray::SetNotificationWnd(CUserMessageTarget* target)
{
    if (!m_bEnabled)
        return FALSE;
    m_pNotify = target;
    return TRUE;
}

BOOL CSystemTray::SetMenuDefaultItem(UINT item, BOOL byPosition)
{
    // A repeat of the current default returns TRUE without loading the menu.
    if (m_DefaultMenuItemID == item && m_DefaultMenuItemByPos == byPosition)
        return TRUE;
    // The new default is kept even when the menu is missing and FALSE is returned.
    m_DefaultMenuItemID = item;
    m_DefaultMenuItemByPos = byPosition;
    const std::unique_ptr<QMenu> menu = LoadMenu(m_uID);
    return menu && GetSubMenu(menu.get(), 0) ? TRUE : FALSE;
}

void CSystemTray::GetMenuDefaultItem(UINT& item, BOOL& byPosition) const
{
    item = m_DefaultMenuItemID;
    byPosition = m_DefaultMenuItemByPos;
}

BOOL CSystemTray::SetMenuCheck(UINT commandId, BOOL check)
{
    // Ids outside kCheckIds are not stored, so GetMenuCheck reports them unchecked and the menu
    // never marks them; TRUE is returned either way.
    const auto it = m_checks.find(commandId);
    if (it != m_checks.end())
        it->second = check;
    return TRUE;
}

BOOL CSystemTray::GetMenuCheck(UINT commandId) const
{
    const auto it = m_checks.find(commandId);
    return it != m_checks.end() ? it->second : FALSE;
}

void CSystemTray::BringMainWindowForward()
{
    if (m_pMainWindow && m_pMainWindow->isVisible()) {
        m_pMainWindow->raise();
        m_pMainWindow->activateWindow();
    }
}

void CSystemTray::SendCommand(UINT commandId)
{
    // Zero stands for no command, as from a default position past the menu's end, and is dropped.
    if (commandId != 0 && m_onCommand)
        m_onCommand(commandId);
}

LRESULT CSystemTray::OnTrayNotification(WPARAM id, LPARAM mouseMessage)
{
    // A click meant for another icon sharing the target is left to that icon.
    if (id != m_uID)
        return 0;
    switch (static_cast<UINT>(mouseMessage)) {
    case WM_RBUTTONUP: {
        std::unique_ptr<QMenu> menu = LoadMenu(m_uID);
        QMenu* popup = GetSubMenu(menu.get(), 0);
        if (!popup)
            return 0;
        QAction* defaultItem = nullptr;
        // By position, the default is the action at that index of the pop-up, and an index past
        // the end leaves no default. Example: default 1 with four actions picks the second.
        if (m_DefaultMenuItemByPos) {
            const QList<QAction*> actions = popup->actions();
            if (m_DefaultMenuItemID < static_cast<UINT>(actions.size()))
                defaultItem = actions[static_cast<qsizetype>(m_DefaultMenuItemID)];
        } else {
            defaultItem = FindMenuItem(popup, m_DefaultMenuItemID);
        }
        popup->setDefaultAction(defaultItem);
        // The menu is loaded afresh for each click, so only the kept marks that are set need
        // applying.
        for (const auto& [commandId, checked] : m_checks) {
            if (!checked)
                continue;
            if (QAction* item = FindMenuItem(popup, commandId)) {
                item->setCheckable(true);
                item->setChecked(true);
            }
        }
        BringMainWindowForward();
        // The menu runs without a nested loop; a chosen item becomes a command,
        // run from the event loop once the menu has finished with the click:
        // a command may open a modal dialog, whose loop deletes the menu, and
        // the menu must not be on the stack then.
        connect(popup, &QMenu::triggered, this, [this](QAction* action) {
            QTimer::singleShot(0, this, [this, id = GetMenuItemID(action)] { SendCommand(id); });
        });
        // Only the menu still open is let go; one replaced by a later right
        // click is already being deleted.
        connect(popup, &QMenu::aboutToHide, this, [this, root = menu.get()] {
            if (m_pOpenMenu.get() == root)
                m_pOpenMenu.release()->deleteLater();
        });
        m_pOpenMenu = std::move(menu);
        // The menu is shown without blocking, so OnTrayNotification returns while it is still
        // open.
        popup->popup(QCursor::pos());
        break;
    }
    case WM_LBUTTONDOWN: {
        BringMainWindowForward();
        // By id, the default item's id is itself the command; by position, it is looked up in a
        // freshly loaded menu. Example: position 2 with three actions sends the third action's id,
        // while position 3 sends 0, which SendCommand drops.
        UINT command = m_DefaultMenuItemID;
        if (m_DefaultMenuItemByPos) {
            const std::unique_ptr<QMenu> menu = LoadMenu(m_uID);
            const QMenu* popup = GetSubMenu(menu.get(), 0);
            if (!popup)
                return 0;
            const QList<QAction*> actions = popup->actions();
            command = m_DefaultMenuItemID < static_cast<UINT>(actions.size())
                          ? GetMenuItemID(actions[static_cast<qsizetype>(m_DefaultMenuItemID)])
                          : 0;
        }
        SendCommand(command);
        break;
    }
    default:
        break;
    }
    // Returns 1 for every message with this icon's id, acted on or not; only a right click that
    // finds no menu returns 0 here.
    return 1;
}
