/*
 * Keeps a process-wide map from menu number to factory, builds a fresh menu on each load, and tags
 * items with their command ids in a dynamic property. PopupCommandMenu hands the menu's ownership
 * to Qt and maps the chosen action back to its id through that same property. FindMenuItem
 * searches nested submenus by that property too.
 */
#include "platform/ui/Menus.h"

#include "platform/ui/QtString.h"

#include <map>

namespace {

std::map<UINT, MenuFactory>& Factories()
{
    // A function-local static is built on first use, so registrations made during other files'
    // static initialisation still find the map.
    static std::map<UINT, MenuFactory> factories;
    return factories;
}

constexpr const char* kCommandProperty = "twCommandId";

} // namespace

void RegisterMenu(UINT id, MenuFactory factory)
{
    // Registering an id again replaces the earlier factory.
    Factories()[id] = std::move(factory);
}

std::unique_ptr<QMenu> LoadMenu(UINT id)
{
    const auto it = Factories().find(id);
    // An empty std::function counts as not registered.
    return it == Factories().end() || !it->second ? nullptr : it->second();
}

QMenu* GetSubMenu(const QMenu* menu, int position)
{
    if (!menu || position < 0)
        return nullptr;
    const QList<QAction*> actions = menu->actions();
    return position < actions.size() ? actions[position]->menu() : nullptr;
}

QAction* AppendMenuItem(QMenu* menu, UINT commandId, const CString& text)
{
    QAction* action = menu->addAction(ToQString(text));
    action->setProperty(kCommandProperty, commandId);
    return action;
}

UINT GetMenuItemID(const QAction* action)
{
    return action ? action->property(kCommandProperty).toUInt() : 0;
}

void PopupCommandMenu(std::unique_ptr<QMenu> menu, const QPoint& at, QObject* receiver,
                      std::function<void(UINT)> onCommand)
{
    // Ownership passes to Qt: WA_DeleteOnClose frees the menu once it closes, and the connection
    // drops when receiver is destroyed.
    QMenu* shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(shown, &QMenu::triggered, receiver, [onCommand = std::move(onCommand)](QAction* action) {
        onCommand(GetMenuItemID(action));
    });
    shown->popup(at);
}

QAction* FindMenuItem(const QMenu* menu, UINT commandId)
{
    if (!menu || commandId == 0)
        return nullptr;
    for (QAction* action : menu->actions()) {
        // The search is depth first: each item is checked before the items of its own submenu.
        if (GetMenuItemID(action) == commandId)
            return action;
        if (QAction* inner = FindMenuItem(action->menu(), commandId))
            return inner;
    }
    return nullptr;
}
