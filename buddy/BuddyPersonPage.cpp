/*
 * Keeps the persons tab: a two-column list of name and IP, kept sorted by name. Each row stores
 * its buddy's index in the sheet's person list. OnInitDialog loads the persons from the sheet and
 * adds one row per person. Presence updates find rows by IP. Deleting a buddy removes its row and
 * renumbers the later indexes so they still match the sheet. The context menu and the Delete key
 * act on the selected row through the sheet.
 */
#include "buddy/BuddyPersonPage.h"

#include "buddy/BuddySheet.h"
#include "controls/FitColumns.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>

namespace {

constexpr int kIndexRole = Qt::UserRole;

} // namespace

CBuddyPersonPage::CBuddyPersonPage(CBuddySheet* sheet) : CBuddyPage(IDD, sheet) {}

BOOL CBuddyPersonPage::OnInitDialog()
{
    m_pList = new QTreeWidget(this);
    SetDlgCtrlID(m_pList, IDC_LIST);
    m_pList->setColumnCount(2);
    // The list must have its columns before SetUpTree and the column fitting below are applied.
    m_pList->setHeaderLabels({ToQString(LoadString(IDS_NAME)), QStringLiteral("IP")});
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    SetUpTree(m_pList);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->header()->setSectionsClickable(false);
    // The addresses are shown whole and the names take what is left; in a
    // window too narrow for both the names give up width first.
    KeepColumnsFitted(m_pList, 0);
    m_pList->setSortingEnabled(false);
    // The sheet's rectangle is used when it exists; otherwise the page's own rectangle is used.
    const QRect sheet = GetSheet() ? GetSheet()->rect() : rect();
    MoveList(5, 5, sheet.width() - 15, sheet.height() - 45);

    m_pSheet->LoadPersons();
    // The loop counter is stored as the row's data, so each row's data is its position in the
    // sheet's person list, whatever place sorting gives the row.
    for (int i = 0; i < m_pSheet->GetPersonCount(); ++i)
        AddItem(m_pSheet->GetPerson(i).GetName(), m_pSheet->GetPerson(i).GetIP(), i);
    return TRUE;
}

void CBuddyPersonPage::AddItem(const CString& name, const CString& ip, int index)
{
    if (!m_pList)
        return;
    auto* row = new QTreeWidgetItem;
    row->setText(0, ToQString(name));
    row->setText(1, ToQString(ip));
    row->setData(0, kIndexRole, index);
    CBuddyPage::SetItemImage(row, 0);
    // Rows stay sorted by name.
    InsertSorted(m_pList, nullptr, row);
}

BOOL CBuddyPersonPage::FindItem(const CString& name, const CString& ip) const
{
    for (int row = 0; row < GetItemCount(); ++row) {
        if (GetItemName(row) == name && GetItemIP(row) == ip)
            return TRUE;
    }
    return FALSE;
}

int CBuddyPersonPage::FindItemByIP(const CString& ip) const
{
    for (int row = 0; row < GetItemCount(); ++row) {
        // Returns the index of the first row with this IP, or -1 if no row has it. A buddy that
        // appears more than once is reported only once.
        if (GetItemIP(row) == ip)
            return GetItemData(row);
    }
    return -1;
}

int CBuddyPersonPage::GetItemCount() const
{
    return m_pList ? m_pList->topLevelItemCount() : 0;
}

CString CBuddyPersonPage::GetItemName(int row) const
{
    // These row accessors assume the list exists and the row is in range, unlike GetItemCount and
    // SelectRow, which check.
    return FromQString(m_pList->topLevelItem(row)->text(0));
}

CString CBuddyPersonPage::GetItemIP(int row) const
{
    return FromQString(m_pList->topLevelItem(row)->text(1));
}

int CBuddyPersonPage::GetItemData(int row) const
{
    return m_pList->topLevelItem(row)->data(0, kIndexRole).toInt();
}

int CBuddyPersonPage::GetItemImage(int row) const
{
    return CBuddyPage::GetItemImage(m_pList->topLevelItem(row));
}

void CBuddyPersonPage::SetItemImage(int row, int image)
{
    CBuddyPage::SetItemImage(m_pList->topLevelItem(row), image);
}

void CBuddyPersonPage::ClearStatusImages()
{
    for (int row = 0; row < GetItemCount(); ++row)
        SetItemImage(row, 0);
}

void CBuddyPersonPage::SetStatusByIP(const CString& ip, int image)
{
    for (int row = 0; row < GetItemCount(); ++row) {
        // Every row with this IP is updated, not only the first.
        if (GetItemIP(row) == ip)
            SetItemImage(row, image);
    }
}

void CBuddyPersonPage::MoveList(int x, int y, int cx, int cy)
{
    if (!m_pList)
        return;
    m_pList->setGeometry(x, y, cx, cy);
    // The columns fitted again to the list's new width.
    FitColumnsNow(m_pList, 0);
}

void CBuddyPersonPage::SelectRow(int row)
{
    if (m_pList && row >= 0 && row < GetItemCount())
        m_pList->setCurrentItem(m_pList->topLevelItem(row));
}

QTreeWidgetItem* CBuddyPersonPage::SelectedRow() const
{
    if (!m_pList)
        return nullptr;
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

std::unique_ptr<QMenu> CBuddyPersonPage::MakeContextMenu() const
{
    QTreeWidgetItem* row = SelectedRow();
    // With no selection there is no menu, so PopUpContextMenu shows nothing.
    if (!row)
        return nullptr;
    auto menu = std::make_unique<QMenu>();
    AppendMenuItem(menu.get(), ID_DELETE, "&Delete");
    QAction* chat = AppendMenuItem(menu.get(), ID_PRIVATE_CHAT, "&Private chat...");
    QAction* send = AppendMenuItem(menu.get(), ID_SEND_TO, "Send 'To'");
    // Chatting with or sending to oneself makes no sense.
    const bool own = FromQString(row->text(1)) == m_pSheet->GetOwnIP();
    chat->setEnabled(!own);
    send->setEnabled(!own);
    return menu;
}

void CBuddyPersonPage::ShowContextMenu(const QPoint& at)
{
    // A position outside the list, such as a right click on the page around it, opens no menu.
    if (!m_pList || !m_pList->rect().contains(m_pList->mapFromGlobal(at)))
        return;
    PopUpContextMenu(at);
}

void CBuddyPersonPage::OnCommand(UINT command)
{
    switch (command) {
    case ID_DELETE:
        OnDelete();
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

void CBuddyPersonPage::OnDelete()
{
    QTreeWidgetItem* row = SelectedRow();
    if (!row)
        return;
    const int index = row->data(0, kIndexRole).toInt();
    // If the sheet refuses the deletion, the row and the other indexes stay as they are.
    if (!m_pSheet->DeletePerson(index))
        return;
    delete row;
    // The sheet's later persons have each moved up by one, so the rows follow. Deleting index 2
    // turns rows holding 3 and 4 into 2 and 3.
    for (int i = 0; i < GetItemCount(); ++i) {
        QTreeWidgetItem* item = m_pList->topLevelItem(i);
        const int data = item->data(0, kIndexRole).toInt();
        if (data > index)
            item->setData(0, kIndexRole, data - 1);
    }
}

void CBuddyPersonPage::OnPrivateChat()
{
    if (QTreeWidgetItem* row = SelectedRow())
        m_pSheet->PrivateChatWith(FromQString(row->text(0)), FromQString(row->text(1)));
}

void CBuddyPersonPage::OnSendTo()
{
    if (QTreeWidgetItem* row = SelectedRow())
        m_pSheet->SendTo(FromQString(row->text(0)), FromQString(row->text(1)));
}

bool CBuddyPersonPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Delete acts on the selected row. Every other key, including the menu key, goes on to the
        // base filter.
        if (key == Qt::Key_Delete) {
            OnDelete();
            return true;
        }
    }
    return CBuddyPage::eventFilter(watched, event);
}
