/*
 * Builds the shared body of the private-chat request windows. The constructor makes the window
 * delete itself and paints it white. OnCreate adds the self-starting request clip and the text
 * line taken from the subclass's GetText, and subclasses make their skinned buttons with
 * AddButton. A close from the window manager becomes a notification to the owner instead of
 * closing the window.
 */
#include "chat/ChatRequestDlg.h"

#include "controls/AnimateCtrl.h"
#include "controls/NewButton.h"
#include "controls/WhitePalette.h"
#include "core/ProgramDirectory.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "services/ChatServices.h"

#include <QCloseEvent>
#include <QLabel>

CChatRequestDlg::CChatRequestDlg(const CString& name, const CString& address, CChatServices* owner)
    : m_strName(name), m_strAddress(address), m_pOwner(owner)
{
    SetDeleteOnDestroy(true);
    PaintWindowWhite(this);
}

int CChatRequestDlg::OnCreate()
{
    SetDragByBody(true);
    m_pAnimation = new CAnimateCtrl(this);
    SetDlgCtrlID(m_pAnimation, IDC_ANIMATION);
    m_pAnimation->setGeometry(10, 5, 50, 50);
    m_pAnimation->SetAutoPlay(true);
    m_pAnimation->Open(GetProgramDirectory() + "/Request.mmc");

    m_pText = new QLabel(this);
    SetDlgCtrlID(m_pText, IDC_TEXT);
    m_pText->setGeometry(65, 10, 260, 20);
    m_pText->setAlignment(Qt::AlignCenter);
    m_pText->setFont(font());
    // GetText is called here rather than in the constructor, where a subclass's override would not
    // yet be used.
    m_pText->setText(ToQString(GetText()));
    return 0;
}

BOOL CChatRequestDlg::OnInitDialog()
{
    MoveWindow(120, 120, 330, 70);
    SetTopMost(true);
    return TRUE;
}

CNewButton* CChatRequestDlg::AddButton(int id, const char* caption, int frame, int left, int top)
{
    constexpr int kWidth = 60;
    constexpr int kHeight = 25;
    auto* button = new CNewButton(caption, this);
    SetDlgCtrlID(button, id);
    // The button is not auto-default, so a focused button does not become the dialog's default for
    // Enter.
    button->setAutoDefault(false);
    button->setGeometry(left, top, kWidth, kHeight);
    button->SetSkin(GetProgramDirectory() + "/", "Button2U.img", "Button2D.img", "Button2X.img",
                    "Button2H.img", kWidth, kHeight, frame, frame, frame, frame);
    return button;
}

void CChatRequestDlg::closeEvent(QCloseEvent* event)
{
    // The close is ignored, so with an owner the window stays open until the owner acts on the
    // notification; without an owner it destroys itself.
    event->ignore();
    if (m_pOwner)
        m_pOwner->SendChatNotification(GetClosedNotification());
    else
        DestroyWindow();
}
