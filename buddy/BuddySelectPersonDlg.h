#pragma once

#include "buddy/BuddyPickDlg.h"
#include "platform/base/String.h"

class QLineEdit;

// Creates a buddy group: asks for its name and offers, with check boxes, the
// address book's persons reached by IP address and the buddies. Ok refuses a
// name that a group has already or that cannot be a group file's name; it
// writes no file.
class CBuddySelectPersonDlg : public CBuddyPickDlg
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

    // After IDOK: the new group's name (and GetPicks the checked rows).
    CString m_strGroupName;

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    QLineEdit* m_pName = nullptr;
};
