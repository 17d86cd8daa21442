#pragma once

#include "contactscore/AddressRecord.h"
#include "platform/base/String.h"
#include "platform/ui/SkinnedDialog.h"

#include <functional>
#include <vector>

class CNewButton;
class QLineEdit;
class QListWidget;

// The group editor: the group's name and members, with buttons to create a
// person (New), to pick members from the address book (Add) and to drop one
// (Delete). It works on its own copies, so Cancel leaves the caller's group
// as it was; after IDOK the caller takes the name, the members and the new
// persons. No file is written.
class CGroupInfoDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDC_GROUP_NAME = 1020;
    static constexpr int IDC_MEMBERS = 1112;
    static constexpr int IDC_NEW = 206;
    static constexpr int IDC_ADD = 207;
    static constexpr int IDC_DELETE = 226;

    explicit CGroupInfoDlg(QWidget* parent = nullptr);
    ~CGroupInfoDlg() override;

    CString m_strName;
    std::vector<ADDRMEMBER> m_members;
    std::vector<ADDRMEMBER> m_candidates; // persons of the book that are not members
    std::vector<ADDRPERSON> m_newPersons; // made with New, in order
    // How many persons the book holds: a new person's index follows them.
    int m_nPersonCount = 0;
    // Why a name cannot be the group's (another group has it, or it cannot be
    // a file name); empty when it can. Asked on OK.
    std::function<CString(const CString&)> m_nameProblem;
    // The address of the book's person at an index, which the member chooser
    // shows beside a name that more than one person has.
    std::function<CString(int personIndex)> m_addressOf;

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void OnNew();
    void OnAdd();
    void OnDelete();
    void Refill(int selectMember);
    void EnableForName();

    QLineEdit* m_pName = nullptr;
    QListWidget* m_pList = nullptr;
    CNewButton* m_pNew = nullptr;
    CNewButton* m_pAdd = nullptr;
    CNewButton* m_pDelete = nullptr;
    CNewButton* m_pOk = nullptr;
    CNewButton* m_pCancel = nullptr;
};
