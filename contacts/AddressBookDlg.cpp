/*
 * Runs the modal address-book window: it reads the book once, shows its groups and then its
 * persons as rows of one list, and changes the book in memory through the person and group
 * editors. Each row carries its kind and a key: a group row is keyed by the group's name and found
 * again through the book, and a person row by an id whose place in m_personIds is that person's
 * place in m_book.m_persons. Every add and delete keeps that vector and the persons in step. Ok
 * turns the selected row into recipients and saves the book only when it was read whole.
 * OnInitDialog needs the list, buttons and icons that OnCreate makes.
 */
#include "contacts/AddressBookDlg.h"

#include "contacts/EditorLook.h"
#include "contacts/GroupInfoDlg.h"
#include "contacts/ListCtrlEx.h"
#include "contacts/PersonalInfoDlg.h"
#include "controls/FitColumns.h"
#include "controls/NewButton.h"
#include "controls/WhitePalette.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScreenPlace.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"
#include "services/MessageDraft.h"

#include <QHeaderView>
#include <QPainter>
#include <QTreeWidgetItem>

#include <algorithm>

namespace {

// Why the changes of a book that could not be read whole are never saved: a
// save would write over what could not be read.
constexpr const char* kNotSavedAtOpen =
    "The address book could not be read whole. Changes made here cannot be saved.";
// Shown on Ok only when the book was not read whole and something was changed, since nothing is
// written then.
constexpr const char* kNotSavedAtOk =
    "The address book could not be read whole, so the changes were not saved.";

// Holds kGroupRow or kPersonRow in column 0, telling the lookups below which key kKeyRole holds.
constexpr int kKindRole = Qt::UserRole;
// A group row keeps its name here as a string; a person row keeps its int id from m_nNextId.
constexpr int kKeyRole = Qt::UserRole + 1;
// A tool tip shows at most this many characters.
constexpr int kTipLength = 80;

// Draws a 16 by 16 figure of a head (a 6 by 6 circle) over shoulders (a rounded 10 by 7 box) on a
// transparent ground; a group gets two, the blue one at x 0 drawn last so it overlaps the green
// one at x 6.
QIcon DrawRowIcon(bool group)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto head = [&painter](int x, QColor colour) {
        painter.setPen(colour.darker(140));
        painter.setBrush(colour);
        painter.drawEllipse(x + 2, 1, 6, 6);
        painter.drawRoundedRect(x, 8, 10, 7, 3, 3);
    };
    if (group) {
        head(6, QColor(110, 170, 110));
        head(0, QColor(70, 140, 200));
    } else {
        head(3, QColor(70, 140, 200));
    }
    return QIcon(picture);
}

// QString::left returns the whole text when it is shorter than kTipLength, so short tips are kept
// as they are.
QString Tip(const CString& text)
{
    return ToQString(text).left(kTipLength);
}

} // namespace

CAddressBookDlg::CAddressBookDlg(QWidget* parent) : CSkinnedDialog(parent, false) {}

CAddressBookDlg::~CAddressBookDlg() = default;

// The dialog lives only for this call; the draft is touched only after Ok.
void CAddressBookDlg::Run(QWidget* parent, CMessageDraft& draft)
{
    // Ok always replaces the recipients, also by none (a group whose members
    // were all deleted): the earlier ones are not sent to unseen. Cancel
    // keeps them.
    CAddressBookDlg dialog(parent);
    if (dialog.DoModal() == IDOK)
        draft.SetAddressBookRecipients(dialog.GetResultList());
}

int CAddressBookDlg::OnCreate()
{
    // The window is fixed at 375 by 290 and opens 250 right and 50 down from its owner window's
    // top-left corner.
    setFixedSize(375, 290);
    if (QWidget* owner = parentWidget())
        MoveOnScreen(this, owner->window()->frameGeometry().topLeft() + QPoint(250, 50));
    PaintWindowWhite(this);

    // Four columns: name, e-mail address, computer name and IP address, as SetPersonRow fills
    // them.
    m_pList = new CListCtrlEx(this);
    SetDlgCtrlID(m_pList, IDC_LIST);
    m_pList->setGeometry(10, 5, 350, 200);
    m_pList->setColumnCount(4);
    m_pList->setHeaderLabels({ToQString(LoadString(IDS_NAME)), ToQString(LoadString(IDS_BOOK_EMAIL_ADDRESS)),
                              ToQString(LoadString(IDS_COMPUTER_NAME)),
                              ToQString(LoadString(IDS_IP_ADDRESS))});
    // The columns fitted to their texts within the list's width.
    KeepColumnsFitted(m_pList);
    m_pList->setIconSize(QSize(16, 16));
    // Every row of a kind shares its icon.
    m_icons[kGroupRow] = DrawRowIcon(true);
    m_icons[kPersonRow] = DrawRowIcon(false);
    PaintListWhite(m_pList);

    m_pAddPerson = MakeSkinnedButton(this, IDC_ADD_PERSON, "Add", 7, 40, 215);
    m_pAddGroup = MakeSkinnedButton(this, IDC_ADD_GROUP, "Add", 8, 115, 215);
    m_pEdit = MakeSkinnedButton(this, IDC_EDIT, "Edit", 2, 190, 215);
    m_pDelete = MakeSkinnedButton(this, IDC_DELETE, "Delete", 3, 265, 215);
    m_pOk = MakeSkinnedButton(this, IDOK, "Ok", 0, 190, 235);
    m_pCancel = MakeSkinnedButton(this, IDCANCEL, "Cancel", 1, 265, 235);
    m_pAddPerson->setToolTip(QStringLiteral("Add a person"));
    m_pAddGroup->setToolTip(QStringLiteral("Add a group"));
    connect(m_pAddPerson, &QPushButton::clicked, this, [this] { OnAddPerson(); });
    connect(m_pAddGroup, &QPushButton::clicked, this, [this] { OnAddGroup(); });
    connect(m_pEdit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // Activating a row ends the dialog as the Ok button does, taking that row.
    connect(m_pList, &CListCtrlEx::Activated, this, [this] { OnOK(); });
    connect(m_pList, &CListCtrlEx::DeletePressed, this, [this] { OnDelete(); });
    return 0;
}

BOOL CAddressBookDlg::OnInitDialog()
{
    SetWindowText(this, LoadString(IDS_ADDRESS_BOOK_TITLE));
    // A failed load still lets the user browse and edit, but m_bLoaded false blocks every save in
    // OnOK.
    m_bLoaded = m_book.Load() != FALSE;
    // The file errors are reported already; say what they mean here.
    if (!m_bLoaded)
        GetPrompt().MessageBox(this, kNotSavedAtOpen, "", MB_OK | MB_ICONEXCLAMATION);

    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<int>(m_book.m_groups.size() + m_book.m_persons.size()));
    for (const CAddressBookFiles::Group& group : m_book.m_groups)
        rows.push_back(MakeGroupRow(group));
    m_pList->addTopLevelItems(rows);
    // Only group rows are in the list at this point, so this sorts the groups by name among
    // themselves.
    m_pList->SortTextItems(0, true, 0, GroupRowCount() - 1);

    rows.clear();
    m_personIds.clear();
    // Each person gets the next id, pushed in the same order as m_book.m_persons, so
    // m_personIds[i] is the id of person i. m_nNextId is never reset, so ids stay unique across
    // adds and deletes.
    for (const ADDRPERSON& person : m_book.m_persons) {
        auto* row = new QTreeWidgetItem;
        m_personIds.push_back(m_nNextId);
        row->setData(0, kKindRole, kPersonRow);
        row->setData(0, kKeyRole, m_nNextId++);
        row->setIcon(0, m_icons[kPersonRow]);
        SetPersonRow(row, person);
        rows.push_back(row);
    }
    m_pList->addTopLevelItems(rows);
    // Persons are sorted by name in the range after the group rows, keeping groups first.
    m_pList->SortTextItems(0, true, GroupRowCount(), -1);

    // An empty book leaves nothing selected, and EnableForRows then disables Ok, Edit and Delete.
    if (m_pList->topLevelItemCount() > 0)
        Select(m_pList->topLevelItem(0));
    EnableForRows();
    m_pList->setFocus();
    return TRUE;
}

void CAddressBookDlg::EnableForRows()
{
    const bool any = m_pList->topLevelItemCount() > 0;
    m_pOk->setEnabled(any);
    m_pEdit->setEnabled(any);
    m_pDelete->setEnabled(any);
}

// Because the key is the name, a renamed group must get its key rewritten too (see OnEdit).
QTreeWidgetItem* CAddressBookDlg::MakeGroupRow(const CAddressBookFiles::Group& group)
{
    auto* row = new QTreeWidgetItem;
    row->setText(0, ToQString(group.name));
    row->setData(0, kKindRole, kGroupRow);
    row->setData(0, kKeyRole, ToQString(group.name));
    row->setIcon(0, m_icons[kGroupRow]);
    CString names;
    for (const ADDRMEMBER& member : group.members)
        names += (names.IsEmpty() ? "" : ", ") + member.GetName();
    for (int column = 0; column < 4; ++column)
        row->setToolTip(column, Tip(names));
    return row;
}

void CAddressBookDlg::SetPersonRow(QTreeWidgetItem* row, const ADDRPERSON& person)
{
    const CString texts[4] = {person.GetName(), person.GetEmail(), person.GetComputer(), person.GetIP()};
    CString whole;
    for (int column = 0; column < 4; ++column) {
        row->setText(column, ToQString(texts[column]));
        if (!texts[column].IsEmpty())
            whole += (whole.IsEmpty() ? "" : ", ") + texts[column];
    }
    for (int column = 0; column < 4; ++column)
        row->setToolTip(column, Tip(whole));
}

// Appends the row at the list's end; m_personIds[position] must already hold that person's id.
QTreeWidgetItem* CAddressBookDlg::AddPersonRow(int position)
{
    auto* row = new QTreeWidgetItem;
    row->setData(0, kKindRole, kPersonRow);
    row->setData(0, kKeyRole, m_personIds[position]);
    row->setIcon(0, m_icons[kPersonRow]);
    SetPersonRow(row, m_book.m_persons[position]);
    m_pList->addTopLevelItem(row);
    return row;
}

// Rebuilds every group tip from the book, since editing or deleting a person changes the names a
// group shows.
void CAddressBookDlg::UpdateGroupTips()
{
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_pList->topLevelItem(i);
        if (row->data(0, kKindRole).toInt() != kGroupRow)
            continue;
        const QString tip = Tip(GetGroupMemberNames(i));
        for (int column = 0; column < 4; ++column)
            row->setToolTip(column, tip);
    }
}

// Empty when the row is not a group row or its name no longer matches a group.
CString CAddressBookDlg::GetGroupMemberNames(int rowIndex) const
{
    const int index = GroupPosition(m_pList->topLevelItem(rowIndex));
    CString names;
    if (index < 0)
        return names;
    for (const ADDRMEMBER& member : m_book.m_groups[index].members)
        names += (names.IsEmpty() ? "" : ", ") + member.GetName();
    return names;
}

QTreeWidgetItem* CAddressBookDlg::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

// Counts group rows by walking the whole list, so it follows inserts and deletes without cached
// state.
int CAddressBookDlg::GroupRowCount() const
{
    int count = 0;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        if (m_pList->topLevelItem(i)->data(0, kKindRole).toInt() == kGroupRow)
            ++count;
    }
    return count;
}

// True when the first GroupRowCount rows are all groups: rows G, P, G give a count of 2, and row 1
// is a person, so false.
bool CAddressBookDlg::GroupsComeFirst() const
{
    const int groups = GroupRowCount();
    for (int i = 0; i < groups; ++i) {
        if (m_pList->topLevelItem(i)->data(0, kKindRole).toInt() != kGroupRow)
            return false;
    }
    return true;
}

// Finds the row's id in m_personIds by a linear search; its place is the person's index in the
// book. Gives -1 for no row, a group row or an unknown id.
int CAddressBookDlg::PersonPosition(const QTreeWidgetItem* row) const
{
    if (!row || row->data(0, kKindRole).toInt() != kPersonRow)
        return -1;
    const auto it = std::find(m_personIds.begin(), m_personIds.end(), row->data(0, kKeyRole).toInt());
    return it == m_personIds.end() ? -1 : static_cast<int>(it - m_personIds.begin());
}

// Groups are found by name through the book, not by row place, so sorting rows never breaks the
// link.
int CAddressBookDlg::GroupPosition(const QTreeWidgetItem* row) const
{
    if (!row || row->data(0, kKindRole).toInt() != kGroupRow)
        return -1;
    return m_book.FindGroup(FromQString(row->data(0, kKeyRole).toString()));
}

void CAddressBookDlg::Select(QTreeWidgetItem* row)
{
    m_pList->clearSelection();
    if (!row)
        return;
    m_pList->setCurrentItem(row);
    row->setSelected(true);
    m_pList->scrollToItem(row);
}

// Selects the row that took the deleted row's place, or the new last row: five rows, row 4
// deleted, leaves four and selects min(4, 3) = 3.
void CAddressBookDlg::SelectAfterDeleting(int row)
{
    const int count = m_pList->topLevelItemCount();
    Select(count == 0 ? nullptr : m_pList->topLevelItem(std::min(row, count - 1)));
    EnableForRows();
}

// When groups no longer lead, the whole list is sorted as one range; otherwise only the range of
// the kind just added.
void CAddressBookDlg::SortAfterAdding(bool groups)
{
    if (!GroupsComeFirst()) {
        m_pList->SortTextItems(0, true, 0, -1);
        return;
    }
    const int count = GroupRowCount();
    if (groups)
        m_pList->SortTextItems(0, true, 0, count - 1);
    else
        m_pList->SortTextItems(0, true, count, -1);
}

// Each person is pushed to the book and to m_personIds together before its row is made, so
// AddPersonRow reads matching entries.
void CAddressBookDlg::AddNewPersons(const std::vector<ADDRPERSON>& persons)
{
    for (const ADDRPERSON& person : persons) {
        m_book.m_persons.push_back(person);
        m_personIds.push_back(m_nNextId++);
        AddPersonRow(static_cast<int>(m_book.m_persons.size()) - 1);
    }
}

// Offers every person not yet a member; member indexes outside the book are ignored. With three
// persons and a member pointing at person 1, the candidates are persons 0 and 2.
std::vector<ADDRMEMBER> CAddressBookDlg::CandidatesFor(const std::vector<ADDRMEMBER>& members) const
{
    std::vector<bool> taken(m_book.m_persons.size(), false);
    for (const ADDRMEMBER& member : members) {
        if (member.personIndex >= 0 && member.personIndex < static_cast<int>(taken.size()))
            taken[member.personIndex] = true;
    }
    std::vector<ADDRMEMBER> candidates;
    for (std::size_t i = 0; i < m_book.m_persons.size(); ++i) {
        if (taken[i])
            continue;
        ADDRMEMBER candidate;
        candidate.SetName(m_book.m_persons[i].GetName());
        candidate.personIndex = static_cast<int>(i);
        candidates.push_back(candidate);
    }
    return candidates;
}

// An empty address for an index outside the book, so the editor may ask for any index.
CString CAddressBookDlg::PersonAddress(int personIndex) const
{
    if (personIndex < 0 || personIndex >= static_cast<int>(m_book.m_persons.size()))
        return {};
    return m_book.m_persons[static_cast<std::size_t>(personIndex)].GetSendAddress();
}

// Empty when the name can be used; index -1 checks a name for a group not yet in the book.
CString CAddressBookDlg::GroupNameProblem(int index, const CString& name) const
{
    if (!CAddressBookFiles::IsValidGroupName(name))
        return "The group name \"" + name + "\" cannot be used as a file name.";
    if (!m_book.CanNameGroup(index, name))
        return "There is a group called \"" + name + "\" already.";
    return {};
}

void CAddressBookDlg::OnAddPerson()
{
    CPersonalInfoDlg editor(this);
    if (editor.DoModal() != IDOK)
        return;
    m_bChanged = true;
    AddNewPersons({editor.GetPerson()});
    // The new row was appended, so the last row is it; it is selected before the sort that may
    // move it.
    Select(m_pList->topLevelItem(m_pList->topLevelItemCount() - 1));
    SortAfterAdding(false);
    EnableForRows();
}

void CAddressBookDlg::OnAddGroup()
{
    CGroupInfoDlg editor(this);
    // A new group has no members, so every person is a candidate.
    editor.m_candidates = CandidatesFor({});
    editor.m_nPersonCount = static_cast<int>(m_book.m_persons.size());
    editor.m_addressOf = [this](int personIndex) { return PersonAddress(personIndex); };
    editor.m_nameProblem = [this](const CString& name) { return GroupNameProblem(-1, name); };
    if (editor.DoModal() != IDOK)
        return;
    m_bChanged = true;
    AddNewPersons(editor.m_newPersons);
    // Persons created inside the editor are appended to the book first, before the group that may
    // refer to them is stored.
    m_book.m_groups.push_back({editor.m_strName, editor.m_members});
    QTreeWidgetItem* row = MakeGroupRow(m_book.m_groups.back());
    // GroupRowCount is taken before the insert, so the new group lands just after the existing
    // group rows.
    m_pList->insertTopLevelItem(GroupRowCount(), row);
    Select(row);
    SortAfterAdding(true);
    EnableForRows();
}

void CAddressBookDlg::OnEdit()
{
    QTreeWidgetItem* row = SelectedRow();
    const int person = PersonPosition(row);
    if (person >= 0) {
        CPersonalInfoDlg editor(this);
        editor.SetPerson(m_book.m_persons[person]);
        if (editor.DoModal() != IDOK)
            return;
        m_bChanged = true;
        m_book.m_persons[person] = editor.GetPerson();
        SetPersonRow(row, m_book.m_persons[person]);
        // Members keep their own copy of a person's name, so a renamed person is written into each
        // group that refers to it.
        for (CAddressBookFiles::Group& group : m_book.m_groups) {
            for (ADDRMEMBER& member : group.members) {
                if (member.personIndex == person)
                    member.SetName(m_book.m_persons[person].GetName());
            }
        }
        UpdateGroupTips();
        return;
    }
    const int index = GroupPosition(row);
    if (index < 0)
        return;
    CGroupInfoDlg editor(this);
    editor.m_strName = m_book.m_groups[index].name;
    editor.m_members = m_book.m_groups[index].members;
    editor.m_candidates = CandidatesFor(editor.m_members);
    editor.m_nPersonCount = static_cast<int>(m_book.m_persons.size());
    editor.m_addressOf = [this](int personIndex) { return PersonAddress(personIndex); };
    editor.m_nameProblem = [this, index](const CString& name) { return GroupNameProblem(index, name); };
    if (editor.DoModal() != IDOK)
        return;
    m_bChanged = true;
    AddNewPersons(editor.m_newPersons);
    m_book.m_groups[index].members = editor.m_members;
    // The members are stored before the rename, which works by index.
    m_book.RenameGroup(index, editor.m_strName);
    row->setText(0, ToQString(editor.m_strName));
    // Without the new key, GroupPosition would look up the old name and this row would lose its
    // group.
    row->setData(0, kKeyRole, ToQString(editor.m_strName));
    UpdateGroupTips();
}

void CAddressBookDlg::OnDelete()
{
    QTreeWidgetItem* row = SelectedRow();
    if (!row)
        return;
    const int rowIndex = m_pList->indexOfTopLevelItem(row);
    const int group = GroupPosition(row);
    if (group >= 0) {
        const CString name = m_book.m_groups[group].name;
        // No is the default button, so pressing Enter keeps the group.
        if (GetPrompt().MessageBox(this, LoadString(IDS_DELETE_GROUP),
                                   LoadString(IDS_DELETE_GROUP_CAPTION) + name,
                                   MB_YESNO | MB_DEFBUTTON2) != IDYES)
            return;
        m_bChanged = true;
        m_book.RemoveGroup(group);
        delete m_pList->takeTopLevelItem(rowIndex);
        SelectAfterDeleting(rowIndex);
        return;
    }
    const int person = PersonPosition(row);
    if (person < 0)
        return;
    CString groups;
    // Walks rows in list order, so the prompt names the groups as the list shows them.
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        const int index = GroupPosition(m_pList->topLevelItem(i));
        if (index < 0)
            continue;
        const auto& members = m_book.m_groups[index].members;
        if (std::any_of(members.begin(), members.end(),
                        [person](const ADDRMEMBER& member) { return member.personIndex == person; }))
            groups += (groups.IsEmpty() ? "" : ",\n") + CString(" - ") + m_book.m_groups[index].name;
    }
    // A person in no group is deleted without asking.
    if (!groups.IsEmpty() &&
        GetPrompt().MessageBox(this, LoadString(IDS_INCLUDED_IN) + groups + LoadString(IDS_DELETE_ITEM),
                               LoadString(IDS_DELETE_ITEM_CAPTION), MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    m_bChanged = true;
    m_book.DeletePerson(person);
    // The id at the same place is erased, keeping m_personIds parallel with the persons left in
    // the book.
    m_personIds.erase(m_personIds.begin() + person);
    delete m_pList->takeTopLevelItem(rowIndex);
    // Group tips are rebuilt because the deleted person may have been a member.
    UpdateGroupTips();
    SelectAfterDeleting(rowIndex);
}

void CAddressBookDlg::OnOK()
{
    // Once the dialog has ended, a later Ok or row activation does nothing.
    if (m_bEnded)
        return;
    m_result.clear();
    QTreeWidgetItem* row = SelectedRow();
    const int person = PersonPosition(row);
    const int group = GroupPosition(row);
    // A person row gives that person; a group row gives each member that resolves to a person; no
    // selection gives an empty list.
    if (person >= 0) {
        m_result.push_back(m_book.m_persons[person]);
    } else if (group >= 0) {
        for (const ADDRMEMBER& member : m_book.m_groups[group].members) {
            if (const ADDRPERSON* chosen = m_book.GetMemberPerson(member))
                m_result.push_back(*chosen);
        }
    }
    // A book that could not be read is left as it is on disk, and the user
    // who changed it is told so; a failed save (reported already) keeps the
    // window open, so no change is lost.
    if (!m_bLoaded && m_bChanged)
        GetPrompt().MessageBox(this, kNotSavedAtOk, "", MB_OK | MB_ICONEXCLAMATION);
    // Returning here leaves m_bEnded false, so the user can press Ok again after a failed save.
    if (m_bLoaded && !m_book.Save())
        return;
    m_bEnded = true;
    EndDialog(IDOK);
}
