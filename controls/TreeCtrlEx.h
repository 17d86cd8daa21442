#pragma once

#include "platform/base/String.h"
#include "platform/base/StringList.h"
#include "platform/base/Types.h"

#include <QPixmap>
#include <QTreeWidget>

// A tree whose items carry a check state that spreads from a root item to
// its children and back up from children to their parents. The state is an
// index into the state pictures:
//   0 no check box, 1 not checked, 2 checked,
//   3 partly checked (not itself, some child is), 4 checked after being partly checked.
// An item counts as checked at 2 or 4. A press on an item's check box, icon or
// label, or Space on the selected item, toggles it. Items also answer
// QTreeWidgetItem::checkState and setCheckState in these terms.
class CTreeCtrlEx : public QTreeWidget
{
    Q_OBJECT

public:
    using HTREEITEM = QTreeWidgetItem*;

    enum CheckMode
    {
        kCheck = 0,
        kUncheck = 1,
        kToggle = 2,
        kRecompute = 3,
    };

    explicit CTreeCtrlEx(QWidget* parent = nullptr);

    // The pictures: a strip of frames of the given width each. State frame i
    // shows state index i; an item's own picture is a frame of the item strip.
    // Without a state strip, plain check boxes are drawn.
    void SetStateImageList(const QPixmap& strip, int frameWidth);
    void SetImageList(const QPixmap& strip, int frameWidth);

    // Adds an item at the end of parent's children (a root item for null),
    // with state 1 and the given picture of the item strip (-1: none).
    HTREEITEM InsertItem(const CString& text, HTREEITEM parent = nullptr, int image = -1);
    CString GetItemText(HTREEITEM item) const;

    int GetCheckState(HTREEITEM item) const;
    // Sets the state index as it is, without spreading.
    void SetCheckState(HTREEITEM item, int state);

    // mode 0 check, 1 uncheck, 2 toggle, 3 recompute from the children; FALSE
    // only for a null item.
    BOOL SetCheck(HTREEITEM item, int mode = kCheck);
    BOOL IsChecked(HTREEITEM item) const;

    // The checked items in tree order; partly checked items are stepped into,
    // the children of other items are passed over.
    HTREEITEM GetFirstCheckedItem() const;
    HTREEITEM GetNextCheckedItem(HTREEITEM item) const;
    // The texts of the checked items that are root items or whose parent is
    // not checked: a fully checked root names itself, not its children.
    void GetCheckedItems(CStringList& list) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static HTREEITEM PreorderNext(HTREEITEM item, const QTreeWidget* tree);
    HTREEITEM NextSibling(HTREEITEM item) const;
    HTREEITEM FindChecked(HTREEITEM from) const;
    void SetStateOf(HTREEITEM item, int state);
    static bool HasChildInUse(HTREEITEM item); // a direct child other than 0 or 1
    static bool HasUncheckedChild(HTREEITEM item);
    void UpdatePicture(HTREEITEM item);
    // Whether a point is on the item's check box, picture or label.
    bool IsOnItem(HTREEITEM item, const QPoint& point) const;

    QPixmap m_stateImages;
    int m_stateWidth = 0;
    QPixmap m_itemImages;
    int m_itemWidth = 0;
};
