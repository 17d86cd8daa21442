#pragma once

#include "controls/XPropertyPage.h"

class CBuddySheet;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;

// What the two pages of the buddy sheet share: their blue-grey background, a
// tree of people kept in name order whose items carry a status picture (see
// CBuddyStatusIcons), and a context menu on the tree.
class CBuddyPage : public CXPropertyPage
{
    Q_OBJECT

public:
    // The status picture an item shows.
    static int GetItemImage(const QTreeWidgetItem* item);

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
    // Opens the page's context menu at a global position.
    virtual void ShowContextMenu(const QPoint& at) = 0;

    CBuddySheet* m_pSheet;
};
