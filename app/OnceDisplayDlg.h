#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/ui/SkinnedDialog.h"

class CNewButton;
class QCheckBox;
class QLabel;

// "Notice": a message in red with a box "Don't show this message again.".
// After IDOK the caller reads the box (TRUE: do not show the notice again).
class COnceDisplayDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDC_MESSAGE = 1177;
    static constexpr int IDC_CHECK = 1176;
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 130;

    explicit COnceDisplayDlg(QWidget* parent = nullptr);
    ~COnceDisplayDlg() override;

    void SetMessage(const CString& message) { m_strMessage = message; }
    BOOL GetCheck() const { return m_bCheck; }

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CNewButton* m_pOk = nullptr;
    CString m_strMessage;
    QLabel* m_pMessage = nullptr;
    QCheckBox* m_pCheck = nullptr;
    BOOL m_bCheck = FALSE;
};
