#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <QMenu>

#include <functional>
#include <memory>
#include <span>

// Menus by resource number. A window registers how to build each of its
// menus once; code that pops a menu up loads a fresh copy by number, as the
// program's menus were loaded from resources. A loaded menu holds its pop-ups
// as submenus; items carry their command ids.

using MenuFactory = std::function<std::unique_ptr<QMenu>()>;

void RegisterMenu(UINT id, MenuFactory factory);
// A new copy of menu id; null when none is registered.
std::unique_ptr<QMenu> LoadMenu(UINT id);

// A menu written as a table, one entry a line: an item with its command id
// (one that takes a check mark or not), a separator, or a pop-up whose
// entries follow it up to its End.
struct MenuEntry
{
    enum Kind
    {
        kItem,
        kCheck,
        kSeparator,
        kPopup,
        kEnd
    };
    Kind kind;
    UINT commandId;
    const char* text;

    static constexpr MenuEntry Item(UINT commandId, const char* text) { return {kItem, commandId, text}; }
    static constexpr MenuEntry Check(UINT commandId, const char* text) { return {kCheck, commandId, text}; }
    static constexpr MenuEntry Separator() { return {kSeparator, 0, ""}; }
    static constexpr MenuEntry Popup(const char* text) { return {kPopup, 0, text}; }
    static constexpr MenuEntry End() { return {kEnd, 0, ""}; }
};

// Registers menu id as built from a table that lives as long as the program.
void RegisterMenu(UINT id, std::span<const MenuEntry> entries);

// The pop-up at position of a loaded menu; null when there is none.
QMenu* GetSubMenu(const QMenu* menu, int position);

// Appends an item that carries a command id.
QAction* AppendMenuItem(QMenu* menu, UINT commandId, const CString& text);
// The command id of an item; 0 for separators, pop-ups and foreign actions.
UINT GetMenuItemID(const QAction* action);
// The item of a menu (or of its pop-ups) with that command id; null when none.
QAction* FindMenuItem(const QMenu* menu, UINT commandId);

// Pops a context menu up at a screen point without waiting for it. The menu
// deletes itself when it closes; the command id of the item chosen goes to
// onCommand, for as long as receiver lives.
void PopupCommandMenu(std::unique_ptr<QMenu> menu, const QPoint& at, QObject* receiver,
                      std::function<void(UINT)> onCommand);
