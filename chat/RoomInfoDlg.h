#pragma once

#include "platform/base/String.h"
#include "platform/ui/SkinnedDialog.h"

class CNewButton;
class QLineEdit;

// "Room Information": the title of a new chat room, the user's nickname in
// it (at most 15 characters) and the most members it takes (2 to 30).
class CRoomInfoDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 268;
    static constexpr int IDC_TITLE = 1020;
    static constexpr int IDC_NAME = 1090;
    static constexpr int IDC_MAXIMUM = 181;
    static constexpr int kMaxNameChars = 15;
    static constexpr int kMinPlayers = 2;
    static constexpr int kMaxPlayers = 30;

    explicit CRoomInfoDlg(QWidget* parent = nullptr);
    ~CRoomInfoDlg() override;

    // Read after IDOK.
    CString m_strTitle;
    CString m_strName;
    int m_nMaximum = 10;

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void Refuse(const CString& text, QLineEdit* field);

    QLineEdit* m_pTitle = nullptr;
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pMaximum = nullptr;
    CNewButton* m_pOk = nullptr;
    CNewButton* m_pCancel = nullptr;
};
