#pragma once

#include "contactscore/AddressRecord.h"
#include "controls/Dib.h"
#include "platform/ui/SkinnedDialog.h"

#include <array>
#include <functional>
#include <vector>

class CNewButton;
class QListWidget;
class QPushButton;

// Moves persons between "Address book" (the candidates, left) and "Group
// items" (the members, right). The caller fills both lists before DoModal and
// reads them back after IDOK. The boxes show the names sorted; the records
// come back in the order they came: those the list had first, then those
// moved into it, in the order of moving.
// A name that more than one person has is shown with each one's address, so
// that they can be told apart.
class CSelectPersonDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDC_MEMBERS = 1114;
    static constexpr int IDC_CANDIDATES = 1115;
    static constexpr int IDC_TO_LEFT = 1117;
    static constexpr int IDC_TO_RIGHT = 1118;

    explicit CSelectPersonDlg(QWidget* parent = nullptr);
    ~CSelectPersonDlg() override;

    std::vector<ADDRMEMBER> m_candidates;
    std::vector<ADDRMEMBER> m_members;
    // The member moved to the right last and still there, or -1; an index of
    // m_members after IDOK.
    int m_nLastAdded = -1;
    // The address of the person of a member's personIndex, shown beside a
    // name that appears more than once; unset, names stand alone.
    std::function<CString(int personIndex)> m_addressOf;

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // Moves every selected entry of from into to, selected there.
    void Move(QListWidget* from, QListWidget* to);

    std::vector<ADDRMEMBER> m_records; // every record; list entries hold their index
    // The records of each box, as indices of m_records, in the order they came.
    std::vector<int> m_leftOrder;
    std::vector<int> m_rightOrder;
    // Per record: it was moved into the right box and is there still.
    std::vector<bool> m_movedIn;
    QListWidget* m_pLeft = nullptr;
    QListWidget* m_pRight = nullptr;
    // The arrow buttons' pictures, up and down: right (to the group) then left.
    std::array<CDib, 4> m_arrows;
};
