/*
 * Gives both buddy sheet pages a shared base: a blue-grey background, status pictures stored in a
 * per-item data role and shown as icons, name-ordered insertion, and context menus. SetUpTree
 * connects a tree's right click and its menu key to the subclass's ShowContextMenu. That method
 * usually calls PopUpContextMenu, which builds the subclass's menu and routes the chosen command
 * back to OnCommand.
 */
#include "buddy/BuddyPage.h"

#include "buddy/BuddySheet.h"
#include "buddy/BuddyStatusIcons.h"
#include "controls/WhitePalette.h"
#include "platform/ui/Menus.h"

#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidget>

namespace {

constexpr int kImageRole = Qt::UserRole + 1;

} // namespace

CBuddyPage::CBuddyPage(UINT templateId, CBuddySheet* sheet)
    : CXPropertyPage(templateId, sheet), m_pSheet(sheet)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(156, 191, 209));
    setPalette(palette);
}

int CBuddyPage::GetItemImage(const QTreeWidgetItem* item)
{
    // An item that has never had a picture has no data in this role, so it reads as 0.
    return item->data(0, kImageRole).toInt();
}

void CBuddyPage::SetItemImage(QTreeWidgetItem* item, int image)
{
    const QVariant shown = item->data(0, kImageRole);
    // The icon is only rebuilt when the picture changes, so repeated polls that report the same
    // status leave the items alone.
    if (shown.isValid() && shown.toInt() == image)
        return;
    item->setData(0, kImageRole, image);
    item->setIcon(0, CBuddyStatusIcons::Get(image));
}

void CBuddyPage::InsertSorted(QTreeWidget* tree, QTreeWidgetItem* parent, QTreeWidgetItem* item)
{
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    const auto at = [&](int i) { return parent ? parent->child(i) : tree->topLevelItem(i); };
    int low = 0;
    int high = count;
    // This binary search finds the first item whose name sorts after the new one, so the insertion
    // point comes after any equal names. For Ann, Bob, Bob, Cy, inserting Bob ends with low equal
    // to 3. The result is only correct if the siblings are already in order.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (QString::localeAwareCompare(item->text(0), at(middle)->text(0)) < 0)
            high = middle;
        else
            low = middle + 1;
    }
    if (parent)
        parent->insertChild(low, item);
    else
        tree->insertTopLevelItem(low, item);
}

void CBuddyPage::SetUpTree(QTreeWidget* tree)
{
    tree->setIconSize(QSize(16, 16));
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    PaintListWhite(tree);
    // Only this tree's keys are checked by the event filter below.
    m_pMenuTree = tree;
    tree->installEventFilter(this);
    connect(tree, &QWidget::customContextMenuRequested, this,
            [this, tree](const QPoint& at) { ShowContextMenu(tree->viewport()->mapToGlobal(at)); });
}

void CBuddyPage::PopUpContextMenu(const QPoint& at)
{
    if (std::unique_ptr<QMenu> menu = MakeContextMenu())
        PopupCommandMenu(std::move(menu), at, this, [this](UINT command) { OnCommand(command); });
}

bool CBuddyPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pMenuTree && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Menu) {
        // On the person page the list sits at (5,5), so this point is the list's top-left corner
        // and passes that page's check that the point lies inside the list.
        ShowContextMenu(mapToGlobal(QPoint(5, 5)));
        return true;
    }
    return CXPropertyPage::eventFilter(watched, event);
}
