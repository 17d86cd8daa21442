/*
 * Shows each buddy group as a top-level tree item with its members as children, and runs the group
 * and member commands on the item held in m_pCurrent. A member item stores its buddy index under
 * kDataRole and its IP under kIPRole; a group item stores kGroupMark instead. m_pCurrent follows
 * the tree's current item and is also set by the context menu and the Delete key before a command
 * runs. Deletions go through the sheet's buddy list first, and the tree item is removed only when
 * that succeeds, so the tree keeps matching the disk.
 */
#include "buddy/BuddyGroupPage.h"

#include "buddy/BuddySheet.h"
#include "contactscore/BuddyFiles.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>

#include <functional>

namespace {

// For a member this is the buddy index, or -1 when it has no buddy record; for a group it is
// kGroupMark.
constexpr int kDataRole = Qt::UserRole;
// Qt::UserRole + 1 holds the status picture (CBuddyPage).
constexpr int kIPRole = Qt::UserRole + 2;

// Every member item of the tree.
void ForEachMember(QTreeWidget* tree, const std::function<void(QTreeWidgetItem*)>& visit)
{
    // The tree has only two levels, groups and their members, so one level of children covers
    // every member.
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = tree->topLevelItem(g);
        for (int m = 0; m < group->childCount(); ++m)
            visit(group->child(m));
    }
}

} // namespace

CBuddyGroupPage::CBuddyGroupPage(CBuddySheet* sheet) : CBuddyPage(IDD, sheet) {}

BOOL CBuddyGroupPage::OnInitDialog()
{
    m_pTree = new QTreeWidget(this);
    SetDlgCtrlID(m_pTree, IDC_TREE);
    m_pTree->setColumnCount(1);
    m_pTree->setHeaderHidden(true);
    SetUpTree(m_pTree);
    // The tree is sized from the sheet when there is one, otherwise from the page, with 5 px at
    // the left and top, 10 px at the right and 40 px at the bottom.
    const QRect sheet = GetSheet() ? GetSheet()->rect() : rect();
    MoveTree(5, 5, sheet.width() - 15, sheet.height() - 45);
    // A null item, as when the current item is cleared, leaves m_pCurrent unchanged.
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            m_pCurrent = item;
    });
    LoadGroups();
    return TRUE;
}

void CBuddyGroupPage::LoadGroups()
{
    for (const CString& name : CBuddyFiles::ListGroups()) {
        QTreeWidgetItem* group = InsertGroup(name);
        // Members are loaded with status image 0; SetBuddyStatus changes the picture later.
        for (const CBuddyList::Member& member : m_pSheet->GetBuddyList().ReadMembers(name))
            InsertMember(group, member.name, member.ip, member.index, 0);
    }
}

QTreeWidgetItem* CBuddyGroupPage::InsertGroup(const CString& name)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, ToQString(name));
    item->setData(0, kDataRole, kGroupMark);
    SetItemImage(item, 0);
    InsertSorted(m_pTree, nullptr, item);
    return item;
}

QTreeWidgetItem* CBuddyGroupPage::InsertMember(QTreeWidgetItem* group, const CString& name, const CString& ip,
                                               int index, int image)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, ToQString(name));
    item->setData(0, kDataRole, index);
    item->setData(0, kIPRole, ToQString(ip));
    SetItemImage(item, image);
    InsertSorted(m_pTree, group, item);
    return item;
}

bool CBuddyGroupPage::IsGroupItem(const QTreeWidgetItem* item)
{
    // Checking that the item is top-level as well keeps a member whose index equals kGroupMark
    // from being taken for a group.
    return item && !item->parent() && item->data(0, kDataRole).toInt() == kGroupMark;
}

int CBuddyGroupPage::GetItemData(const QTreeWidgetItem* item)
{
    // A group item gives kGroupMark here, so callers check IsGroupItem before they read an index.
    return item->data(0, kDataRole).toInt();
}

QTreeWidgetItem* CBuddyGroupPage::FindGroup(const CString& name) const
{
    // The first top-level item whose text matches exactly is returned; nullptr when no group has
    // that name.
    const QString wanted = ToQString(name);
    for (int g = 0; g < m_pTree->topLevelItemCount(); ++g) {
        if (m_pTree->topLevelItem(g)->text(0) == wanted)
            return m_pTree->topLevelItem(g);
    }
    return nullptr;
}

// Keeps the tree in step with a buddy list that lost entry i. Example: removing 2 deletes every
// member holding 2, and members holding 3 and 4 become 2 and 3. Members holding -1 are left alone
// for any i of 0 or more.
void CBuddyGroupPage::RemoveBuddyIndex(int i)
{
    std::vector<QTreeWidgetItem*> gone;
    ForEachMember(m_pTree, [&](QTreeWidgetItem* member) {
        const int data = GetItemData(member);
        if (data == i)
            gone.push_back(member);
        else if (data > i)
            member->setData(0, kDataRole, data - 1);
    });
    // Items are deleted only after the walk, because deleting a child during ForEachMember would
    // shift the child positions it is still counting.
    for (QTreeWidgetItem* member : gone) {
        // Clearing the pointer first keeps m_pCurrent from pointing at a deleted item.
        if (m_pCurrent == member)
            m_pCurrent = nullptr;
        delete member;
    }
}

BOOL CBuddyGroupPage::IsInSeveralGroups(int i) const
{
    int count = 0;
    // Counts matching members across all groups; a buddy listed twice in one group also counts
    // twice.
    ForEachMember(m_pTree, [&](QTreeWidgetItem* member) { count += GetItemData(member) == i ? 1 : 0; });
    return count > 1 ? TRUE : FALSE;
}

BOOL CBuddyGroupPage::IsInSelectedGroup(const CString& name, const CString& ip) const
{
    // When the current item is a member, its parent group is used. The answer comes from the
    // group's file through CBuddyFiles, not from the tree.
    QTreeWidgetItem* group = m_pCurrent && m_pCurrent->parent() ? m_pCurrent->parent() : m_pCurrent;
    if (!group)
        return FALSE;
    return CBuddyFiles::GroupHolds(FromQString(group->text(0)), name, ip) ? TRUE : FALSE;
}

void CBuddyGroupPage::ClearStatusImages()
{
    for (int g = 0; g < m_pTree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = m_pTree->topLevelItem(g);
        SetItemImage(group, 0);
        for (int m = 0; m < group->childCount(); ++m)
            SetItemImage(group->child(m), 0);
    }
}

void CBuddyGroupPage::SetBuddyStatus(int i, int image)
{
    // Members whose buddy record is missing (-1) belong to no buddy.
    if (i < 0)
        return;
    ForEachMember(m_pTree, [&](QTreeWidgetItem* member) {
        if (GetItemData(member) != i)
            return;
        SetItemImage(member, image);
        // A group's picture is raised from 0 to 1 only; any other value it already has is kept.
        // ClearStatusImages puts everything back to 0.
        if (GetItemImage(member->parent()) == 0)
            SetItemImage(member->parent(), 1);
    });
}

void CBuddyGroupPage::MoveTree(int x, int y, int cx, int cy)
{
    if (m_pTree)
        m_pTree->setGeometry(x, y, cx, cy);
}

void CBuddyGroupPage::SetCurrent(QTreeWidgetItem* item)
{
    m_pCurrent = item;
    if (item)
        m_pTree->setCurrentItem(item);
}

std::unique_ptr<QMenu> CBuddyGroupPage::MakeContextMenu() const
{
    // With no current item there is no menu, and the caller gets null.
    if (!m_pCurrent)
        return nullptr;
    auto menu = std::make_unique<QMenu>();
    if (IsGroupItem(m_pCurrent)) {
        AppendMenuItem(menu.get(), ID_ADD_MEMBERS, "&Add members...");
        AppendMenuItem(menu.get(), ID_DELETE_GROUP, "&Delete group...");
        return menu;
    }
    AppendMenuItem(menu.get(), ID_DELETE_MEMBER, "&Delete");
    QAction* chat = AppendMenuItem(menu.get(), ID_PRIVATE_CHAT, "&Private chat...");
    QAction* send = AppendMenuItem(menu.get(), ID_SEND_TO, "Send 'To'");
    // A member without a buddy record has no one to chat with or send to;
    // neither has the own entry.
    const int index = GetItemData(m_pCurrent);
    // IsValidIndex is checked first, so GetPerson is only reached with a valid index.
    const bool reachable = m_pSheet->GetBuddyList().IsValidIndex(index) &&
                           m_pSheet->GetPerson(index).GetIP() != m_pSheet->GetOwnIP();
    chat->setEnabled(reachable);
    send->setEnabled(reachable);
    return menu;
}

void CBuddyGroupPage::ShowContextMenu(const QPoint& at)
{
    const QPoint local = m_pTree->mapFromGlobal(at);
    // The point is in global coordinates; a point outside the tree opens no menu.
    if (!m_pTree->rect().contains(local))
        return;
    // A press on an item makes it current; the menu key's point (near the
    // page's corner) may hit no item, and then the menu is the selected one's.
    if (QTreeWidgetItem* hit = m_pTree->itemAt(m_pTree->viewport()->mapFromGlobal(at)))
        SetCurrent(hit);
    else if (m_pTree->currentItem() && m_pTree->currentItem()->isSelected())
        SetCurrent(m_pTree->currentItem());
    else
        return;
    PopUpContextMenu(at);
}

void CBuddyGroupPage::OnCommand(UINT command)
{
    switch (command) {
    case ID_ADD_MEMBERS:
        OnAddMembers();
        break;
    case ID_DELETE_GROUP:
        OnDeleteGroup();
        break;
    case ID_DELETE_MEMBER:
        OnDeleteMember();
        break;
    case ID_PRIVATE_CHAT:
        OnPrivateChat();
        break;
    case ID_SEND_TO:
        OnSendTo();
        break;
    default:
        break;
    }
}

void CBuddyGroupPage::OnDeleteGroup()
{
    if (!IsGroupItem(m_pCurrent))
        return;
    const CString name = FromQString(m_pCurrent->text(0));
    // No is the default button, and only Yes goes on to delete.
    if (GetPrompt().MessageBox(this, LoadString(IDS_DELETE_GROUP),
                               LoadString(IDS_DELETE_GROUP_CAPTION) + name,
                               MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    // A group whose file cannot be deleted stays, so the tree keeps showing the disk.
    if (!m_pSheet->GetBuddyList().DeleteGroup(name))
        return;
    QTreeWidgetItem* group = m_pCurrent;
    m_pCurrent = nullptr;
    // Deleting a top-level item also deletes its member children, as Qt tree items own their
    // children.
    delete group;
}

void CBuddyGroupPage::OnDeleteMember()
{
    QTreeWidgetItem* member = m_pCurrent;
    // Group items and items without a parent are not members and are ignored.
    if (!member || IsGroupItem(member) || !member->parent())
        return;
    const CString group = FromQString(member->parent()->text(0));
    // A member without a buddy record (-1) is removed by its name; no buddy's
    // flag changes for it.
    if (!m_pSheet->GetBuddyList().RemoveMember(group, GetItemData(member), FromQString(member->text(0))))
        return;
    m_pCurrent = nullptr;
    delete member;
}

void CBuddyGroupPage::OnAddMembers()
{
    QTreeWidgetItem* group = m_pCurrent;
    if (!IsGroupItem(group))
        return;
    std::vector<BUDDYPICK> picks;
    // A cancelled picker or an empty pick list changes nothing.
    if (!m_pSheet->GetPickers().AskAddMembers(this, picks) || picks.empty())
        return;
    // AddToGroup gives one index per pick, and a negative index means that pick was not added. The
    // loop stops at the shorter of the two vectors.
    const std::vector<int> indexes = m_pSheet->AddToGroup(FromQString(group->text(0)), picks);
    for (std::size_t i = 0; i < picks.size() && i < indexes.size(); ++i) {
        if (indexes[i] >= 0)
            InsertMember(group, picks[i].name, picks[i].ip, indexes[i]);
    }
}

void CBuddyGroupPage::OnPrivateChat()
{
    if (!m_pCurrent || IsGroupItem(m_pCurrent))
        return;
    const int index = GetItemData(m_pCurrent);
    // A member without a valid buddy index, such as -1, starts no chat.
    if (m_pSheet->GetBuddyList().IsValidIndex(index))
        m_pSheet->PrivateChatWith(m_pSheet->GetPerson(index).GetName(), m_pSheet->GetPerson(index).GetIP());
}

void CBuddyGroupPage::OnSendTo()
{
    if (!m_pCurrent || IsGroupItem(m_pCurrent))
        return;
    const int index = GetItemData(m_pCurrent);
    if (m_pSheet->GetBuddyList().IsValidIndex(index))
        m_pSheet->SendTo(m_pSheet->GetPerson(index).GetName(), m_pSheet->GetPerson(index).GetIP());
}

bool CBuddyGroupPage::eventFilter(QObject* watched, QEvent* event)
{
    // Delete on the tree acts on its current item, which it first makes m_pCurrent. The key is
    // consumed even when there is no current item, and all other events go to CBuddyPage.
    if (watched == m_pTree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            if (QTreeWidgetItem* selected = m_pTree->currentItem()) {
                m_pCurrent = selected;
                if (IsGroupItem(selected))
                    OnDeleteGroup();
                else
                    OnDeleteMember();
            }
            return true;
        }
    }
    return CBuddyPage::eventFilter(watched, event);
}
