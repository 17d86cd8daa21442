// Files and e-mail in the send window: the review of the recipients of a file
// offer after a send with attachments, and the progress windows of file sends
// and e-mails, kept up to date from the messenger's events.
#include "app/WspDlg.h"

#include "app/ReceiveMessageDlg.h"
#include "appcore/PopupPacket.h"
#include "messenger/Messenger.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/Prompt.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"
#include "transfer/EmailFileProgressDlg.h"
#include "transfer/FileProgressDlg.h"
#include "transfer/FileTransferDlg.h"
#include "transfercore/EmailMessage.h"
#include "transfercore/FTPClient.h"
#include "transfercore/FTPServer.h"
#include "transfercore/TransferMessages.h"

#include <algorithm>
#include <sys/stat.h>

namespace {

long long FileSize(const CString& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

} // namespace

void CWspDlg::OnFileSendProgress(int row, int kilobytes)
{
    // A row is marked complete when its bar stands full, and the bytes counted
    // here were only handed to the connection: so only the sender's completion
    // fills the bar, and a recipient lost after the last byte fails its row.
    if (m_pFileProgressDlg)
        m_pFileProgressDlg->SetPos(row, std::min(kilobytes, m_pFileProgressDlg->GetTotal() - 1));
}

void CWspDlg::OnFileSendComplete(int row)
{
    if (!m_pFileProgressDlg)
        return;
    // The sender wrote the whole stream to this recipient: its row is complete
    // even when the recipient's hang-up was handled first, and a send that is
    // over with every row complete closes its window as the last closing would.
    m_pFileProgressDlg->EndFile(row);
    if (!m_pFileProgressDlg->IsBusy() && m_pFileProgressDlg->IsAllOk())
        CloseFileProgress();
}

void CWspDlg::OnFileSendClosed(int row, bool last)
{
    if (!m_pFileProgressDlg)
        return;
    m_pFileProgressDlg->MarkDone(row);
    if (last) {
        if (m_pFileProgressDlg->IsAllOk())
            CloseFileProgress();
        else
            m_pFileProgressDlg->SetDone(true);
    }
}

void CWspDlg::OnFileReceptionFailed(const CString&, const CString& text)
{
    ShowNetworkNotice(text, NoticeKind::FileReception);
}

void CWspDlg::OnEmailProgress(long long sent, long long total)
{
    if (sent != 0 && total != 0 && m_pEmailProgressDlg)
        m_pEmailProgressDlg->SetProgress(static_cast<int>(std::min<long long>(sent * 100 / total, 100)));
}

void CWspDlg::OnEmailError(const CString& text)
{
    CloseEmailProgress();
    ShowNetworkNotice(text, NoticeKind::Email);
}

void CWspDlg::ShowNetworkNotice(const CString& text, NoticeKind kind)
{
    // One window per kind, never per text, and the text cut: a text may name
    // whatever a peer announced, so counting by text would let a peer open
    // windows without end, and a whole text could be of any length.
    const CString shown = CNoticeWnd::CutText(text);
    QPointer<CNoticeWnd>& slot = m_notices.at(static_cast<std::size_t>(kind));
    if (CNoticeWnd* standing = CNoticeWnd::Standing(slot)) {
        standing->Repeat(shown);
        return;
    }
    slot = new CNoticeWnd(this, shown);
    slot->show();
}

void CWspDlg::OnEmailEnd()
{
    CloseEmailProgress();
}

bool CWspDlg::RefuseNewFileSend()
{
    if (m_listAttach.IsEmpty() || !m_pFileProgressDlg)
        return false;
    if (m_pFileProgressDlg->IsBusy()) {
        GetPrompt().MessageBox(this, LoadString(IDS_ALREADY_TRANSFERRING), "", MB_OK | MB_ICONEXCLAMATION);
        return true;
    }
    CloseFileProgress();
    return false;
}

void CWspDlg::StartFileSend()
{
    if (!m_messenger.CanOfferFiles() || m_pFileTransferDlg)
        return;
    // The window lives on the heap: the program may end while it is open.
    QPointer<CFileTransferDlg> dialog = new CFileTransferDlg(this);
    m_pFileTransferDlg = dialog;
    const int result = dialog->exec();
    m_pFileTransferDlg = nullptr;
    if (!dialog)
        return;
    CStringList names;
    CStringList addresses;
    for (int i = 0; i < dialog->GetCount(); ++i) {
        names.AddTail(dialog->GetName(i));
        addresses.AddTail(dialog->GetAddress(i));
    }
    delete dialog.data();
    if (result != QDialog::Accepted || addresses.IsEmpty())
        return;
    if (!m_messenger.OfferFiles(addresses, m_listAttach, m_listAttachName, m_strMessageId))
        return;

    long long total = 0;
    for (const CString& path : m_listAttach)
        total += FileSize(path);
    const int step = static_cast<int>(std::max<long long>(total / 1024, 1));
    CloseFileProgress();
    auto* progress = new CFileProgressDlg(this);
    m_pFileProgressDlg = progress;
    progress->SetOnClose([this] { CloseFileProgress(); });
    progress->SetOnStop([this] {
        if (!m_pFileProgressDlg)
            return;
        CStringList recipients;
        for (int row = 0; row < m_pFileProgressDlg->GetRowCount(); ++row)
            recipients.AddTail(m_pFileProgressDlg->GetAddress(row));
        m_messenger.StopFileSend(recipients);
        CloseFileProgress();
    });
    for (int row = 0; row < addresses.GetCount(); ++row)
        progress->AddTransfer(names.GetAt(row), addresses.GetAt(row), step);
    progress->SetDone(false);
    progress->show();
}

bool CWspDlg::SendMail(const CString& title, const CString& body)
{
    if (m_listMailRecipients.IsEmpty())
        return true;
    if (!m_listAttach.IsEmpty() && (m_pEmailProgressDlg || m_messenger.IsSendingMail())) {
        GetPrompt().MessageBox(this, LoadString(IDS_ALREADY_TRANSFERRING), "", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!m_messenger.SendMail(title, body, m_listMailRecipients, m_listAttach)) {
        GetPrompt().MessageBox(this, LoadString(IDS_ALREADY_TRANSFERRING), "", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!m_listAttach.IsEmpty() && !m_pEmailProgressDlg) {
        m_pEmailProgressDlg = new CEmailFileProgressDlg(this);
        m_pEmailProgressDlg->show();
    }
    return true;
}

void CWspDlg::CloseFileProgress()
{
    delete m_pFileProgressDlg.data();
    m_pFileProgressDlg = nullptr;
}

void CWspDlg::CloseEmailProgress()
{
    delete m_pEmailProgressDlg.data();
    m_pEmailProgressDlg = nullptr;
}

void CWspDlg::OnFileReceiverAnswered(const CString& name, const CString& address)
{
    if (m_pFileTransferDlg)
        m_pFileTransferDlg->AddRecipient(name, address);
}

void CWspDlg::OnFileOfferRefused(const CString& address)
{
    if (m_pFileTransferDlg)
        m_pFileTransferDlg->RemoveRecipient(address);
}
