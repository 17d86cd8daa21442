#pragma once

#include "contactscore/BuddyRecord.h"
#include "platform/base/String.h"
#include "platform/ui/SkinnedDialog.h"

#include <vector>

class CBuddyPickList;
class CNewButton;
class QLineEdit;

// Creates a buddy group: asks for its name and offers, with check boxes, the
// address book's persons reached by IP address and the buddies. Ok refuses a
// name that a group has already or that cannot be a group file's name; it
// writes no file.
class CBuddySelectPersonDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 437;
    static constexpr int IDC_GROUP_NAME = 1020;
    static constexpr int IDC_LIST = 235;
    static constexpr int IDC_NAME_LABEL = 1184;
    static constexpr int IDC_MEMBERS_LABEL = 1187;
    static constexpr int kMaxName = 30;
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 300;

    explicit CBuddySelectPersonDlg(QWidget* parent = nullptr);
    ~CBuddySelectPersonDlg() override;

    // After IDOK: the new group's name and the checked rows, in row order.
    CString m_strGroupName;
    int GetPickCount() const { return static_cast<int>(m_picks.size()); }
    CString GetPickName(int i) const { return m_picks[i].name; }
    CString GetPickIP(int i) const { return m_picks[i].ip; }
    const std::vector<BUDDYPICK>& GetPicks() const { return m_picks; }

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    QLineEdit* m_pName = nullptr;
    CBuddyPickList* m_pList = nullptr;
    CNewButton* m_pOk = nullptr;
    CNewButton* m_pCancel = nullptr;
    std::vector<BUDDYPICK> m_picks;
};
