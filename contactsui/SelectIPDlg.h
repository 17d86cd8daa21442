#pragma once

#include "contactsui/ReportList.h"
#include "platform/base/String.h"
#include "platform/ui/SkinnedDialog.h"

class CNewButton;

// Lists the address-book persons reached by IP address, sorted by name, and
// gives the address and name of the one chosen.
class CSelectIPDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 407;
    static constexpr int IDC_LIST = 229;
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 320;

    explicit CSelectIPDlg(QWidget* parent = nullptr);
    ~CSelectIPDlg() override;

    // After IDOK: the chosen person's address and name, both empty when none was selected.
    CString GetIP() const { return m_strIP; }
    CString GetName() const { return m_strName; }
    CReportList* GetList() const { return m_pList; }

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CReportList* m_pList = nullptr;
    CNewButton* m_pOk = nullptr;
    CNewButton* m_pCancel = nullptr;
    CString m_strIP;
    CString m_strName;
};
