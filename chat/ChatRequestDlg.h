#pragma once

#include "platform/base/String.h"
#include "platform/ui/SkinnedDialog.h"

class CAnimateCtrl;
class CNewButton;
class CChatServices;
class QLabel;

// What the two private-chat request windows share: a small topmost window at
// (120, 120), 330 x 70, black on white, with the request clip playing at its
// left, one line of text and 60 x 25 skinned buttons; it is dragged by its
// body. It holds no protocol: its buttons call the send window, which sends
// the tags and destroys it. Closing it by the window manager tells the send
// window as its notification says.
class CChatRequestDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 491;
    static constexpr int IDC_ANIMATION = 253;
    static constexpr int IDC_TEXT = 1000;

    CChatRequestDlg(const CString& name, const CString& address, CChatServices* owner);

    CString GetName() const { return m_strName; }
    CString GetAddress() const { return m_strAddress; }
    CAnimateCtrl* GetAnimation() const { return m_pAnimation; }

protected:
    // The line the window shows.
    virtual CString GetText() const = 0;
    // The message sent to the send window when the user closes the window.
    virtual UINT GetClosedNotification() const = 0;

    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    // A 60 x 25 button from the program directory's "Button2" strips, cell frame.
    CNewButton* AddButton(int id, const char* caption, int frame, int left, int top);

    void closeEvent(QCloseEvent* event) override;

    CString m_strName;
    CString m_strAddress;
    CChatServices* m_pOwner;

private:
    CAnimateCtrl* m_pAnimation = nullptr;
    QLabel* m_pText = nullptr;
};
