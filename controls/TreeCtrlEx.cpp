/*
 * Runs a one-column tree whose items carry a numeric check state and a picture index in their item
 * data. Each item's icon is a state picture, drawn or cut from a strip, followed by an optional
 * picture from a second strip. A click on the picture or label, or the space key, changes the
 * state through SetCheck. SetCheck also spreads the change to the direct children of a top-level
 * item and up through the ancestors. The checked items are read back by walking the tree in
 * preorder.
 */
#include "controls/TreeCtrlEx.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// State 0 has no box, 1 is unchecked, 2 and 4 are checked and 3 is partly checked; the index into
// the state strip is the state itself.
constexpr int kStateRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kBoxSize = 14;

bool IsCheckedState(int state)
{
    // 4 is checked like 2, but it clears back to 3 instead of 1.
    return state == 2 || state == 4;
}

// A plain check box for a state, drawn when the owner gave no state pictures.
QPixmap DrawnStateImage(int state)
{
    QPixmap box(kBoxSize, kBoxSize);
    box.fill(Qt::transparent);
    // State 0 draws nothing but keeps the box's width, so labels still line up.
    if (state == 0)
        return box;
    QPainter painter(&box);
    painter.setPen(QColor(80, 80, 80));
    painter.setBrush(Qt::white);
    painter.drawRect(1, 1, kBoxSize - 3, kBoxSize - 3);
    if (IsCheckedState(state)) {
        painter.setPen(QPen(QColor(20, 20, 20), 2));
        painter.drawLine(3, 7, 6, 10);
        painter.drawLine(6, 10, 10, 3);
    } else if (state == 3) {
        painter.fillRect(4, 4, kBoxSize - 8, kBoxSize - 8, QColor(110, 110, 110));
    }
    return box;
}

QPixmap Frame(const QPixmap& strip, int width, int index)
{
    // Cuts one frame from a horizontal strip of equal frames; a frame that would run past the
    // strip gives a null pixmap. Example: a strip 70 wide in frames of 14 puts index 4 at x 56,
    // while index 5 would need 84 and gives none.
    if (strip.isNull() || width <= 0 || index < 0 || (index + 1) * width > strip.width())
        return {};
    return strip.copy(index * width, 0, width, strip.height());
}

// An item of the tree. Its check state is also offered through Qt's check
// state role, so code that reads or sets QTreeWidgetItem::checkState sees the
// tree's own state: 2 and 4 read as checked, 3 as partly checked, 1 as not
// checked. Setting it checks the item, or clears it and (for a workgroup) its
// children, spreading as a click does.
class CheckItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    QVariant data(int column, int role) const override
    {
        if (role != Qt::CheckStateRole || column != 0)
            return QTreeWidgetItem::data(column, role);
        // The state is read from the stored role, never from Qt's own check role.
        const int state = QTreeWidgetItem::data(0, kStateRole).toInt();
        // State 0 returns no value, so Qt treats the item as having no check box.
        if (state == 0)
            return {};
        return IsCheckedState(state) ? Qt::Checked : state == 3 ? Qt::PartiallyChecked : Qt::Unchecked;
    }

    void setData(int column, int role, const QVariant& value) override
    {
        auto* tree = qobject_cast<CTreeCtrlEx*>(treeWidget());
        if (role != Qt::CheckStateRole || column != 0 || !tree) {
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        // Partly checked, or clearing an item already at 0 or 1, changes nothing.
        const auto wanted = static_cast<Qt::CheckState>(value.toInt());
        if (wanted == Qt::Checked) {
            tree->SetCheck(this, CTreeCtrlEx::kCheck);
        } else if (wanted == Qt::Unchecked && tree->GetCheckState(this) > 1) {
            // From any checked or partly checked state to clear, children included.
            tree->SetCheckState(this, 2);
            // Forcing 2 first makes kUncheck land on 1 whatever the earlier state, where 4 would
            // otherwise clear only to 3.
            tree->SetCheck(this, CTreeCtrlEx::kUncheck);
        }
    }
};

// The state pictures stand in the item's picture: the style's own check box is left out.
class NoCheckBoxDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
    }
};

} // namespace

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    // The icon area starts at one box and grows as UpdatePicture builds wider pictures.
    setIconSize(QSize(kBoxSize, kBoxSize));
    setItemDelegate(new NoCheckBoxDelegate(this));
}

void CTreeCtrlEx::SetStateImageList(const QPixmap& strip, int frameWidth)
{
    m_stateImages = strip;
    m_stateWidth = frameWidth;
    // Every item, top-level and nested, is redrawn, since each picture combines both strips.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        UpdatePicture(*it);
}

void CTreeCtrlEx::SetImageList(const QPixmap& strip, int frameWidth)
{
    m_itemImages = strip;
    m_itemWidth = frameWidth;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        UpdatePicture(*it);
}

CTreeCtrlEx::HTREEITEM CTreeCtrlEx::InsertItem(const CString& text, HTREEITEM parent, int image)
{
    auto* item = parent ? new CheckItem(parent) : new CheckItem(this);
    item->setText(0, QString::fromStdString(std::string(text)));
    item->setData(0, kImageRole, image);
    // New items start unchecked with a box, and their picture is built here.
    SetStateOf(item, 1);
    return item;
}

CString CTreeCtrlEx::GetItemText(HTREEITEM item) const
{
    return item ? CString(item->text(0).toStdString()) : CString();
}

int CTreeCtrlEx::GetCheckState(HTREEITEM item) const
{
    return item ? item->data(0, kStateRole).toInt() : 0;
}

void CTreeCtrlEx::SetCheckState(HTREEITEM item, int state)
{
    if (item)
        SetStateOf(item, state);
}

BOOL CTreeCtrlEx::IsChecked(HTREEITEM item) const
{
    return IsCheckedState(GetCheckState(item)) ? TRUE : FALSE;
}

bool CTreeCtrlEx::HasChildInUse(HTREEITEM item)
{
    // A child at 2, 3, 4 or above counts; only 0 and 1 are out of use.
    for (int i = 0; i < item->childCount(); ++i) {
        const int state = item->child(i)->data(0, kStateRole).toInt();
        if (state != 0 && state != 1)
            return true;
    }
    return false;
}

bool CTreeCtrlEx::HasUncheckedChild(HTREEITEM item)
{
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->data(0, kStateRole).toInt() == 1)
            return true;
    }
    return false;
}

BOOL CTreeCtrlEx::SetCheck(HTREEITEM item, int mode)
{
    if (!item)
        return FALSE;
    const int state = GetCheckState(item);
    // Items without a box (0) or with a state above 4 are left alone, yet the call still reports
    // TRUE.
    if (state == 0 || state > 4)
        return TRUE;

    int next = state;
    switch (mode) {
    case kCheck:
        if (state == 2 || state == 4)
            return TRUE;
        next = state == 1 ? 2 : 4;
        break;
    case kUncheck:
        if (state == 1 || state == 3)
            return TRUE;
        next = state == 2 ? 1 : 3;
        break;
    case kToggle:
        // Toggle: 1 goes to 2, 2 to 1, 3 to 2 and 4 to 3.
        next = state == 1 ? 2 : state == 2 ? 1 : state == 3 ? 2 : 3;
        break;
    // Recompute from the children: with any child in use, 1 or 2 becomes partly checked and 3 or 4
    // stay. With none in use, 3 falls to 1 and 4 to 2.
    case kRecompute:
        if (HasChildInUse(item))
            next = state == 1 || state == 2 ? 3 : state;
        else
            next = state == 1 || state == 3 ? 1 : 2;
        break;
    default:
        return TRUE;
    }

    SetStateOf(item, next);
    HTREEITEM parent = item->parent();
    // Only a top-level item with children passes its state down, and only to its direct children.
    const bool rootWithChildren = !parent && item->childCount() > 0;
    if (next == 1) {
        if (rootWithChildren) {
            for (int i = 0; i < item->childCount(); ++i)
                SetStateOf(item->child(i), 1);
        }
        // Walking up, each ancestor clears while it has no child in use; the first one that still
        // has one becomes partly checked and ends the walk.
        for (; parent; parent = parent->parent()) {
            if (HasChildInUse(parent)) {
                SetStateOf(parent, 3);
                break;
            }
            SetStateOf(parent, 1);
        }
        return TRUE;
    }
    if (rootWithChildren) {
        for (int i = 0; i < item->childCount(); ++i)
            SetStateOf(item->child(i), 2);
        return TRUE;
    }
    // Checking a child marks a clear parent as partly checked; then each ancestor with no child
    // left at 1 becomes 2. Example: with a root whose children A and B are at 1, checking A sets A
    // to 2 and the root to 3; checking B then sets the root to 2.
    if (parent && GetCheckState(parent) == 1)
        SetStateOf(parent, 3);
    for (; parent; parent = parent->parent()) {
        if (!HasUncheckedChild(parent))
            SetStateOf(parent, 2);
    }
    return TRUE;
}

CTreeCtrlEx::HTREEITEM CTreeCtrlEx::PreorderNext(HTREEITEM item, const QTreeWidget* tree)
{
    // Preorder: the first child, else the next sibling of the item or of its nearest ancestor that
    // has one; null after the last item.
    if (item->childCount() > 0)
        return item->child(0);
    for (HTREEITEM up = item; up; up = up->parent()) {
        HTREEITEM parent = up->parent();
        // Top-level items have no parent item, so their siblings come from the tree.
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        const int index = parent ? parent->indexOfChild(up) : tree->indexOfTopLevelItem(up);
        if (index + 1 < count)
            return parent ? parent->child(index + 1) : tree->topLevelItem(index + 1);
    }
    return nullptr;
}

CTreeCtrlEx::HTREEITEM CTreeCtrlEx::NextSibling(HTREEITEM item) const
{
    HTREEITEM parent = item->parent();
    const int count = parent ? parent->childCount() : topLevelItemCount();
    const int index = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
    if (index + 1 < count)
        return parent ? parent->child(index + 1) : topLevelItem(index + 1);
    return nullptr;
}

CTreeCtrlEx::HTREEITEM CTreeCtrlEx::FindChecked(HTREEITEM item) const
{
    while (item) {
        const int state = GetCheckState(item);
        if (IsCheckedState(state))
            return item;
        // A partly checked item may hold checked children, so the walk goes into it.
        if (state == 3) {
            item = PreorderNext(item, this);
            continue;
        }
        // Any other unchecked item passes to its next sibling. Only when it has none does the walk
        // go on in preorder, which may enter its children.
        HTREEITEM sibling = NextSibling(item);
        item = sibling ? sibling : PreorderNext(item, this);
    }
    return nullptr;
}

CTreeCtrlEx::HTREEITEM CTreeCtrlEx::GetFirstCheckedItem() const
{
    return FindChecked(topLevelItemCount() > 0 ? topLevelItem(0) : nullptr);
}

CTreeCtrlEx::HTREEITEM CTreeCtrlEx::GetNextCheckedItem(HTREEITEM item) const
{
    // Resumes after item in preorder, so the children of a checked item are visited too.
    return item ? FindChecked(PreorderNext(item, this)) : nullptr;
}

void CTreeCtrlEx::GetCheckedItems(CStringList& list) const
{
    list.RemoveAll();
    for (HTREEITEM item = GetFirstCheckedItem(); item; item = GetNextCheckedItem(item)) {
        // An item whose direct parent is checked is left out, so a checked group is listed once,
        // by its own name.
        if (!item->parent() || !IsChecked(item->parent()))
            list.AddTail(GetItemText(item));
    }
}

void CTreeCtrlEx::SetStateOf(HTREEITEM item, int state)
{
    item->setData(0, kStateRole, state);
    UpdatePicture(item);
}

void CTreeCtrlEx::UpdatePicture(HTREEITEM item)
{
    const int state = item->data(0, kStateRole).toInt();
    // Without a state strip the box is drawn; with one, a state the strip lacks gives the empty
    // state-0 box.
    QPixmap box = m_stateImages.isNull() ? DrawnStateImage(state) : Frame(m_stateImages, m_stateWidth, state);
    const QPixmap image = Frame(m_itemImages, m_itemWidth, item->data(0, kImageRole).toInt());
    if (box.isNull())
        box = DrawnStateImage(0);
    // The box, a 2-pixel gap, then the item picture, both centred vertically. Example: a 14 by 14
    // box and a 16 by 16 picture make a 32 by 16 icon with the box at y 1.
    const int height = std::max(box.height(), image.isNull() ? 0 : image.height());
    QPixmap picture(box.width() + (image.isNull() ? 0 : image.width() + 2), height);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.drawPixmap(0, (height - box.height()) / 2, box);
        if (!image.isNull())
            painter.drawPixmap(box.width() + 2, (height - image.height()) / 2, image);
    }
    // The tree's icon size only grows, to the widest and tallest picture so far, so a larger
    // picture is not shrunk to fit.
    if (iconSize() != picture.size())
        setIconSize(picture.size().expandedTo(iconSize()));
    item->setIcon(0, QIcon(picture));
}

bool CTreeCtrlEx::IsOnItem(HTREEITEM item, const QPoint& point) const
{
    const QRect rect = visualItemRect(item);
    const int labelWidth = fontMetrics().horizontalAdvance(item->text(0));
    // The picture, the gap the style leaves, then the label.
    const int right = rect.left() + iconSize().width() + 8 + labelWidth;
    return rect.contains(point) && point.x() <= right;
}

void CTreeCtrlEx::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint point = event->position().toPoint();
        HTREEITEM item = itemAt(point);
        // A click on the picture or label toggles; a click on the row's blank space to the right
        // only selects.
        if (item && IsOnItem(item, point))
            SetCheck(item, kToggle);
    }
    // The base handler still runs, so the press also selects the item.
    QTreeWidget::mousePressEvent(event);
}

void CTreeCtrlEx::keyPressEvent(QKeyEvent* event)
{
    // Only plain Space toggles; with modifiers it reaches the tree as usual. With no current item,
    // SetCheck gets null and does nothing.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        SetCheck(currentItem(), kToggle);
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
