#pragma once

#include "buddy/BuddyPickDlg.h"
#include "platform/base/String.h"

// Offers people with check boxes: in group mode (SetGroup) the address
// book's persons reached by IP address and the buddies that the group does
// not hold yet, as its new members; in import mode (SetImportMode) only the
// address book's persons that are not buddies yet, as new buddies. Ok with
// nothing checked gives no picks. It writes no file.
class CBuddyAddMemberDlg : public CBuddyPickDlg
{
    Q_OBJECT

public:
    static constexpr int IDD = 446;
    static constexpr int IDC_LIST = 1189;
    static constexpr int IDC_LABEL = 1188;
    static constexpr int kWidth = 280;
    static constexpr int kHeight = 290;

    explicit CBuddyAddMemberDlg(QWidget* parent = nullptr);
    ~CBuddyAddMemberDlg() override;

    // Call before DoModal: one of the two.
    void SetImportMode() { m_bImportMode = TRUE; }
    void SetGroup(const CString& group) { m_strGroup = group; }

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    BOOL m_bImportMode = FALSE;
    CString m_strGroup;
};
