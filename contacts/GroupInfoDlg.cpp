/*
 * Edits a group on its own copies of the name, members and non-member candidates, which the caller
 * fills before DoModal and reads after IDOK. New adds a person made with the person editor,
 * indexed after the book's persons. Add runs the member chooser on copies and takes its lists back
 * only on IDOK. Delete moves a member back to the candidates, and every change rebuilds the list
 * through Refill. OK needs at least one member and a name that m_nameProblem, when set, accepts.
 */
#include "contacts/GroupInfoDlg.h"

#include "contacts/EditorLook.h"
#include "contacts/PersonalInfoDlg.h"
#include "contacts/SelectPersonDlg.h"
#include "controls/NewButton.h"
#include "controls/WhitePalette.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

CGroupInfoDlg::CGroupInfoDlg(QWidget* parent) : CSkinnedDialog(parent, false) {}

CGroupInfoDlg::~CGroupInfoDlg() = default;

int CGroupInfoDlg::OnCreate()
{
    setFixedSize(300, 255);
    PaintWindowWhite(this);
    (new QLabel(ToQString(LoadString(IDS_GROUP_NAME)), this))->setGeometry(10, 10, 85, 20);
    m_pName = new QLineEdit(this);
    SetDlgCtrlID(m_pName, IDC_GROUP_NAME);
    m_pName->setGeometry(100, 10, 190, 20);
    (new QLabel(ToQString(LoadString(IDS_ADDRESS_BOOK)), this))->setGeometry(10, 38, 200, 20);
    m_pList = new QListWidget(this);
    SetDlgCtrlID(m_pList, IDC_MEMBERS);
    m_pList->setGeometry(10, 58, 200, 160);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSortingEnabled(true);

    m_pNew = MakeSkinnedButton(this, IDC_NEW, "New", 7, 225, 58);
    m_pAdd = MakeSkinnedButton(this, IDC_ADD, "Add", 4, 225, 83);
    m_pDelete = MakeSkinnedButton(this, IDC_DELETE, "Delete", 3, 225, 108);
    m_pOk = MakeSkinnedButton(this, IDOK, "Ok", 0, 160, 230);
    m_pCancel = MakeSkinnedButton(this, IDCANCEL, "Cancel", 1, 230, 230);
    connect(m_pNew, &QPushButton::clicked, this, [this] { OnNew(); });
    connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_pName, &QLineEdit::textChanged, this, [this] { EnableForName(); });
    return 0;
}

BOOL CGroupInfoDlg::OnInitDialog()
{
    SetWindowText(this, LoadString(IDS_INFORMATION));
    m_pName->setText(ToQString(m_strName));
    // The first member is selected when there is one; -1 selects none.
    Refill(m_members.empty() ? -1 : 0);
    EnableForName();
    m_pName->setFocus();
    return TRUE;
}

void CGroupInfoDlg::EnableForName()
{
    // Until a name is typed, every control but the name field and Cancel is disabled.
    const bool named = !m_pName->text().isEmpty();
    for (QWidget* control :
         {static_cast<QWidget*>(m_pNew), static_cast<QWidget*>(m_pAdd), static_cast<QWidget*>(m_pDelete),
          static_cast<QWidget*>(m_pOk), static_cast<QWidget*>(m_pList)})
        control->setEnabled(named);
}

void CGroupInfoDlg::Refill(int selectMember)
{
    m_pList->clear();
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        auto* entry = new QListWidgetItem(ToQString(m_members[i].GetName()));
        // The list sorts itself by name, so each entry keeps its index in m_members; Delete uses
        // that index instead of the row.
        entry->setData(Qt::UserRole, static_cast<int>(i));
        m_pList->addItem(entry);
        if (static_cast<int>(i) == selectMember)
            m_pList->setCurrentItem(entry);
    }
}

void CGroupInfoDlg::OnNew()
{
    CPersonalInfoDlg editor(this);
    if (editor.DoModal() != IDOK)
        return;
    m_newPersons.push_back(editor.GetPerson());
    ADDRMEMBER member;
    member.SetName(m_newPersons.back().GetName());
    // Example: with 10 persons in the book, the first new person gets index 10 and the second 11,
    // where they will follow the book's persons.
    member.personIndex = m_nPersonCount + static_cast<int>(m_newPersons.size()) - 1;
    m_members.push_back(member);
    Refill(static_cast<int>(m_members.size()) - 1);
}

void CGroupInfoDlg::OnAdd()
{
    CSelectPersonDlg chooser(this);
    chooser.m_candidates = m_candidates;
    chooser.m_members = m_members;
    // Persons made with New follow the book's persons.
    chooser.m_addressOf = [this](int personIndex) {
        // made is the place among m_newPersons, so index 11 with 10 book persons is the second new
        // person; lower indexes go to the caller's m_addressOf.
        const int made = personIndex - m_nPersonCount;
        if (made >= 0 && made < static_cast<int>(m_newPersons.size()))
            return m_newPersons[static_cast<std::size_t>(made)].GetSendAddress();
        return m_addressOf ? m_addressOf(personIndex) : CString();
    };
    if (chooser.DoModal() != IDOK)
        return;
    m_candidates = std::move(chooser.m_candidates);
    m_members = std::move(chooser.m_members);
    // Selects the member the chooser added last.
    Refill(chooser.m_nLastAdded);
}

void CGroupInfoDlg::OnDelete()
{
    QListWidgetItem* entry = m_pList->currentItem();
    if (!entry || !entry->isSelected()) {
        GetPrompt().MessageBox(this, LoadString(IDS_NO_SELECTION), "", MB_OK);
        return;
    }
    const int row = m_pList->row(entry);
    const int index = entry->data(Qt::UserRole).toInt();
    // The removed member goes back to the candidates so that Add can offer it again.
    m_candidates.push_back(m_members[index]);
    m_members.erase(m_members.begin() + index);
    Refill(-1);
    if (m_pList->count() > 0)
        m_pList->setCurrentRow(std::max(0, row - 1));
}

void CGroupInfoDlg::OnOK()
{
    // An empty group is refused and the dialog stays open.
    if (m_members.empty()) {
        GetPrompt().MessageBox(this, LoadString(IDS_NO_MEMBERS), "", MB_OK);
        return;
    }
    const CString name = FromQString(m_pName->text());
    const CString problem = m_nameProblem ? m_nameProblem(name) : CString();
    if (!problem.IsEmpty()) {
        GetPrompt().MessageBox(this, problem, "", MB_OK | MB_ICONEXCLAMATION);
        m_pName->setFocus();
        return;
    }
    m_strName = name;
    EndDialog(IDOK);
}
