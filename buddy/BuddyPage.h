#pragma once

#include "controls/XPropertyPage.h"

#include <memory>

class CBuddySheet;
class QMenu;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;

// What the two pages of the buddy sheet share: their blue-grey background, a
// tree of people kept in name order whose items carry a status picture (see
// CBuddyStatusIcons), and a context menu on the tree, opened by a right click
// or the menu key.
class CBuddyPage : public CXPropertyPage
{
    Q_OBJECT

public:
    // The status picture an item shows.
    static int GetItemImage(const QTreeWidgetItem* item);

    // The context menu for the current item; null when there is none.
    virtual std::unique_ptr<QMenu> MakeContextMenu() const = 0;
    // Carries out a command of the context menu.
    virtual void OnCommand(UINT command) = 0;

protected:
    CBuddyPage(UINT templateId, CBuddySheet* sheet);

    // Shows the status picture on item (a new item always takes it).
    static void SetItemImage(QTreeWidgetItem* item, int image);
    // Inserts item among parent's children (null: the top level), after the
    // items of the same name.
    static void InsertSorted(QTreeWidget* tree, QTreeWidgetItem* parent, QTreeWidgetItem* item);
    // Gives the page's tree what both pages' trees have: 16 x 16 pictures,
    // one selected item, a white background, its keys to the page's event
    // filter, and a right click to ShowContextMenu.
    void SetUpTree(QTreeWidget* tree);
    // Opens the page's context menu for what lies at a global position.
    virtual void ShowContextMenu(const QPoint& at) = 0;
    // Pops up MakeContextMenu's menu at a global position; the command chosen
    // goes to OnCommand.
    void PopUpContextMenu(const QPoint& at);
    // The menu key on the tree opens the context menu near the page's corner.
    bool eventFilter(QObject* watched, QEvent* event) override;

    CBuddySheet* m_pSheet;

private:
    QTreeWidget* m_pMenuTree = nullptr;
};
