// The send window as a client of the messenger: what it shows of the
// messenger's events (the received window, the receipt lines) and the receive
// mode and auto reply it sets there.
#include "app/WspDlg.h"

#include "app/AutoReplyDlg.h"
#include "app/ConfirmDlg.h"
#include "app/ReceiveMessageDlg.h"
#include "appcore/CannedTexts.h"
#include "appcore/PopupPacket.h"
#include "appcore/UnreadMessages.h"
#include "messenger/Messenger.h"
#include "platform/base/Time.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/WindowStacking.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QTimer>

int CWspDlg::GetReceiveMode() const
{
    return m_messenger.GetReceiveMode();
}

CReceivedList& CWspDlg::GetReceivedList()
{
    return m_messenger.GetReceivedList();
}

void CWspDlg::SetReceiveMode(int mode)
{
    m_messenger.SetReceiveMode(mode);
    PlayUserStateAnimation(mode != PopupPacket::kNormal);
}

void CWspDlg::OnAutoReply()
{
    CAutoReplyDlg dlg(*this, *this, this);
    if (dlg.DoModal() != IDOK)
        return;
    // The reply's body is sent as a written message's is, "\n" between lines.
    m_messenger.SetAutoReplyMessage(dlg.GetSubject(), CCannedTexts::ToEditorText(dlg.GetText()));
    SetReceiveMode(PopupPacket::kAutoReply);
}

void CWspDlg::OnMessageReceived(bool fromNetwork)
{
    if (fromNetwork) {
        // Showing each message of a burst of thousands would keep the window
        // from its user: the list holds them all, and the window is brought
        // up to date once, from the event loop, after what is queued now.
        if (!m_bReceivedShowPending) {
            m_bReceivedShowPending = true;
            QTimer::singleShot(0, this, [this] {
                m_bReceivedShowPending = false;
                ShowNewestReceived();
            });
        }
        return;
    }
    ShowNewestReceived();
}

void CWspDlg::RestoreUnreadMessages()
{
    // Shown as a burst is, once the event loop runs.
    if (CUnreadMessages::Restore(m_messenger.GetReceivedList()) > 0)
        OnMessageReceived(true);
}

void CWspDlg::OnReceivedListFull()
{
    // Caused by the network, so told in a notice that waits for no click.
    ShowNetworkNotice(StringFormat("Too many messages are waiting to be read (at most %d, or %zu MB; a "
                                   "quarter of that from one sender, and from all senders not in the "
                                   "address book or among the buddies together). New messages are dropped "
                                   "until some are read or deleted.",
                                   CReceivedList::kMaxMessages, CReceivedList::kMaxBytes >> 20));
}

void CWspDlg::ShowNewestReceived()
{
    CReceivedList& received = m_messenger.GetReceivedList();
    if (received.IsEmpty())
        return;
    // A message that arrives while the window is being built (a nested event
    // loop, a question to the user) waits in the list: the window is known
    // only once it is whole, and then shows the newest.
    if (m_bBuildingReceiveDlg)
        return;
    if (!m_pReceiveDlg) {
        // The window opens on the newest message.
        received.MoveTo(received.GetCount() - 1);
        const int countBefore = received.GetCount();
        auto* dlg = new CReceiveMessageDlg(this, this, this, this, m_messenger);
        // Opening while a dialog waits for the user, it leaves the focus there.
        dlg->setAttribute(Qt::WA_ShowWithoutActivating, WaitingDialog(dlg) != nullptr);
        m_bBuildingReceiveDlg = true;
        const BOOL created = dlg->Create();
        m_bBuildingReceiveDlg = false;
        dlg->setAttribute(Qt::WA_ShowWithoutActivating, false);
        if (!created) {
            delete dlg;
            return;
        }
        m_pReceiveDlg = dlg;
        if (received.GetCount() > countBefore)
            m_pReceiveDlg->ShowLatest();
    } else {
        if (m_pReceiveDlg->isHidden())
            BringForward(m_pReceiveDlg, false);
        m_pReceiveDlg->ShowLatest();
    }
    // In front of every window, without staying on top of them, but below a
    // dialog that waits for the user (a question, the Recipients of a file
    // send), whose buttons it must not cover. A window already active is
    // left as it is, so a burst of messages does not ask the window system
    // to raise it once per message.
    if (!m_pReceiveDlg->isActiveWindow())
        BringForward(m_pReceiveDlg);
}

void CWspDlg::OnReceiveWindowClosed()
{
    SendUserMessage(WM_RECEIVE_WINDOW_CLOSED, 0, 0);
}

void CWspDlg::OnReceipt(const CString& name)
{
    if (!m_pConfirmDlg)
        return;
    const CString line =
        name + LoadString(IDS_HAS_GOT_MESSAGE) + " (" + CTime::GetCurrentTime().Format("%H: %M: %S") + ")";
    m_pConfirmDlg->AddItem(line, CConfirmDlg::kReceiptImage);
}
