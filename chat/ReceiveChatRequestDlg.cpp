/*
 * The called user's side of a private-chat request: the constructor builds and shows the window,
 * OnCreate adds Accept and Reject, rings once and starts a repeating ring timer, and each button
 * hands the answer to the owning services object. Accept, Reject and destruction each go through
 * StopRing, so the timer and the sound now playing end together.
 */
#include "chat/ReceiveChatRequestDlg.h"

#include "chat/PrivateChatMessages.h"
#include "controls/NewButton.h"
#include "core/ProgramDirectory.h"
#include "platform/ui/Sound.h"
#include "services/ChatServices.h"

CReceiveChatRequestDlg::CReceiveChatRequestDlg(const CString& name, const CString& address,
                                               CChatServices* owner)
    : CChatRequestDlg(name, address, owner)
{
    CreateModeless();
}

UINT CReceiveChatRequestDlg::GetClosedNotification() const
{
    return WM_RECEIVE_CHAT_REQUEST_CLOSED;
}

int CReceiveChatRequestDlg::OnCreate()
{
    CChatRequestDlg::OnCreate();
    CNewButton* accept = AddButton(IDC_ACCEPT, "Accept", 6, 120, 35);
    CNewButton* reject = AddButton(IDC_REJECT, "Reject", 5, 190, 35);
    connect(accept, &QPushButton::clicked, this, [this] { OnAccept(); });
    connect(reject, &QPushButton::clicked, this, [this] { OnReject(); });
    // The timer only repeats the ring after each kRingIntervalMs, so without this first call
    // nothing would sound for the first two seconds.
    Ring();
    SetTimer(kRingTimer, kRingIntervalMs);
    return 0;
}

CString CReceiveChatRequestDlg::GetRingPath()
{
    return GetProgramDirectory() + "/Ring.mms";
}

void CReceiveChatRequestDlg::Ring()
{
    PlayWaveAsync(GetRingPath());
}

void CReceiveChatRequestDlg::OnTimer(UINT id)
{
    if (id == kRingTimer)
        Ring();
}

void CReceiveChatRequestDlg::StopRing()
{
    KillTimer(kRingTimer);
    // The ring that plays now is cut short too, not left to run its 2 s.
    StopWave(GetRingPath());
}

void CReceiveChatRequestDlg::OnAccept()
{
    StopRing();
    // Without an owner nothing else takes the answer, so the window destroys itself.
    if (m_pOwner)
        m_pOwner->AcceptChatRequest(m_strName, m_strAddress);
    else
        DestroyWindow();
}

void CReceiveChatRequestDlg::OnReject()
{
    StopRing();
    if (m_pOwner)
        m_pOwner->RejectChatRequest(m_strAddress);
    else
        DestroyWindow();
}
