#pragma once

#include "contactsui/ReportList.h"
#include "platform/base/String.h"
#include "platform/ui/SkinnedDialog.h"

#include <vector>

class CNewButton;

// Asked when a recipient name is found more than once in the address book:
// lists every person of that name with the address it is reached by and
// gives the one the user picks.
class CSelectDuplicatedPerson : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 412;
    static constexpr int IDC_LIST = 231;
    static constexpr int IDC_TEXT = 232;
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 270;

    explicit CSelectDuplicatedPerson(QWidget* parent = nullptr);
    ~CSelectDuplicatedPerson() override;

    // Before DoModal: the names and addresses, one row each, in file order.
    void SetPersons(const std::vector<CString>& names, const std::vector<CString>& addresses);
    // After IDOK: the place in the given lists of the row chosen, -1 when
    // none was; and its address, "{[<CANCLED>]}" when none was.
    int GetSelected() const { return m_nSelected; }
    CString GetResult() const { return m_strResult; }
    CReportList* GetList() const { return m_pList; }

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::vector<CString> m_names;
    std::vector<CString> m_addresses;
    CReportList* m_pList = nullptr;
    CNewButton* m_pOk = nullptr;
    CNewButton* m_pCancel = nullptr;
    int m_nSelected = -1;
    CString m_strResult;
};
