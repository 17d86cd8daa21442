#pragma once

#include "contactscore/AddressBookFiles.h"
#include "contactscore/AddressRecord.h"
#include "platform/base/String.h"
#include "platform/ui/SkinnedDialog.h"

#include <QIcon>

#include <vector>

class CListCtrlEx;
class CNewButton;
class CMessageDraft;
class QTreeWidgetItem;

// The address book window: one list of the groups, then the persons; buttons
// add a person, add a group, edit and delete. Ok saves every change and
// gives the chosen row (one person, or the persons of a group) as the
// result; Cancel discards every change and touches no file.
class CAddressBookDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDC_LIST = 204;
    static constexpr int IDC_ADD_GROUP = 205;
    static constexpr int IDC_ADD_PERSON = 206;
    static constexpr int IDC_EDIT = 176;
    static constexpr int IDC_DELETE = 178;
    // The kinds of row, as the list's first column's data.
    static constexpr int kGroupRow = 0;
    static constexpr int kPersonRow = 1;

    explicit CAddressBookDlg(QWidget* parent = nullptr);
    ~CAddressBookDlg() override;

    // Runs the window over parent; when the user chose with Ok, the chosen
    // persons become the send window's recipients, none emptying them.
    static void Run(QWidget* parent, CMessageDraft& draft);

    // After IDOK: the persons chosen (empty when no row was selected, or the
    // group chosen has no members).
    const std::vector<ADDRPERSON>& GetResultList() const { return m_result; }
    // The names of the members of the group in that row, joined by ", ".
    CString GetGroupMemberNames(int row) const;

    CListCtrlEx* GetList() const { return m_pList; }

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void OnAddPerson();
    void OnAddGroup();
    void OnEdit();
    void OnDelete();

    QTreeWidgetItem* AddPersonRow(int position);
    void SetPersonRow(QTreeWidgetItem* row, const ADDRPERSON& person);
    QTreeWidgetItem* MakeGroupRow(const CAddressBookFiles::Group& group);
    void UpdateGroupTips();
    void AddNewPersons(const std::vector<ADDRPERSON>& persons);
    // Sorts by name: only the groups or only the persons while the groups
    // still come first, else every row.
    void SortAfterAdding(bool groups);
    void Select(QTreeWidgetItem* row);
    void SelectAfterDeleting(int row);
    void EnableForRows();

    QTreeWidgetItem* SelectedRow() const;
    int GroupRowCount() const;
    bool GroupsComeFirst() const;
    // Where the row's person or group is in the book; -1 when it is not there.
    int PersonPosition(const QTreeWidgetItem* row) const;
    int GroupPosition(const QTreeWidgetItem* row) const;
    std::vector<ADDRMEMBER> CandidatesFor(const std::vector<ADDRMEMBER>& members) const;
    // The address a person is sent to; empty for an index outside the book.
    CString PersonAddress(int personIndex) const;
    CString GroupNameProblem(int index, const CString& name) const;

    CAddressBookFiles m_book;
    bool m_bLoaded = false;       // a book that could not be read is never written over
    bool m_bChanged = false;      // the user changed the book in this window
    std::vector<int> m_personIds; // a row's id for each person of the book, in book order
    int m_nNextId = 0;
    std::vector<ADDRPERSON> m_result;
    bool m_bEnded = false;
    QIcon m_icons[2]; // by kind of row

    CListCtrlEx* m_pList = nullptr;
    CNewButton* m_pAddPerson = nullptr;
    CNewButton* m_pAddGroup = nullptr;
    CNewButton* m_pEdit = nullptr;
    CNewButton* m_pDelete = nullptr;
    CNewButton* m_pOk = nullptr;
    CNewButton* m_pCancel = nullptr;
};
