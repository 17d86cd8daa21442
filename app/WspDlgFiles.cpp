// Files and e-mail in the send window: the file offer after a send with
// attachments, the file tags between copies, the receivers of offered files,
// and the progress windows of file sends and e-mails. Every event of the
// transfer threads arrives here as a posted message.
#include "app/WspDlg.h"

#include "app/PopupPacket.h"
#include "app/ReceiveMessageDlg.h"
#include "messenger/Messenger.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/StringTable.h"
#include "transfer/EmailFileProgressDlg.h"
#include "transfer/EmailMessage.h"
#include "transfer/FTPClient.h"
#include "transfer/FTPServer.h"
#include "transfer/FileProgressDlg.h"
#include "transfer/FileTransferDlg.h"
#include "transfer/TransferMessages.h"

#include <algorithm>
#include <cstdint>
#include <sys/stat.h>

namespace {

constexpr UINT IDS_FILE_RECEIVING_FAILED = 1209;
constexpr UINT IDS_ALREADY_TRANSFERRING = 1256;

long long FileSize(const CString& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

} // namespace

void CWspDlg::CreateFileTransports()
{
    m_pFileServer = std::make_unique<CFTPServer>(this, m_strOwnIP);
    m_pEmail = std::make_unique<CEmailMessage>(this);
}

void CWspDlg::RegisterFileHandlers()
{
    OnMessage(WM_FILE_SEND_PROGRESS, [this](const CUserMessage& m) {
        if (m_pFileProgressDlg)
            m_pFileProgressDlg->SetPos(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
        return LRESULT(0);
    });
    OnMessage(WM_FILE_SEND_COMPLETE, [this](const CUserMessage& m) {
        if (m_pFileProgressDlg)
            m_pFileProgressDlg->EndFile(static_cast<int>(m.wParam));
        return LRESULT(0);
    });
    OnMessage(WM_FILE_SEND_CLOSED, [this](const CUserMessage& m) {
        if (!m_pFileProgressDlg)
            return LRESULT(0);
        m_pFileProgressDlg->MarkDone(static_cast<int>(m.wParam));
        if (m.lParam == 1) {
            if (m_pFileProgressDlg->IsAllOk())
                CloseFileProgress();
            else
                m_pFileProgressDlg->SetDone(true);
        }
        return LRESULT(0);
    });
    OnMessage(WM_FILE_SEND_FAILED, [this](const CUserMessage& m) {
        const CString address = m_listFileRecipients.GetAt(static_cast<int>(m.wParam));
        if (!address.IsEmpty())
            SendUdpString(address, PopupPacket::MakeTag("EF", m_strOwnIP));
        return LRESULT(0);
    });
    OnMessage(WM_FILE_RECEIVE_CONNECTED, [this](const CUserMessage& m) {
        const CString* id = m.Payload<CString>();
        if (!id)
            return LRESULT(0);
        if (m.wParam == 0) {
            return LRESULT(0);
        }
        if (CWSPMessageData* record = FindReceivedById(*id))
            record->SetFileReceiver(nullptr);
        m_fileReceivers.erase(*id);
        GetPrompt().MessageBox(this, "Connecting Error", "", MB_OK | MB_ICONEXCLAMATION);
        return LRESULT(0);
    });
    OnMessage(WM_FILE_RECEIVE_PROGRESS, [this](const CUserMessage& m) {
        const CString* id = m.Payload<CString>();
        if (id && m_pReceiveDlg)
            m_pReceiveDlg->OnFileProgress(*id);
        return LRESULT(0);
    });
    OnMessage(WM_FILE_RECEIVE_COMPLETE, [this](const CUserMessage& m) {
        if (const CString* id = m.Payload<CString>()) {
            if (CWSPMessageData* record = FindReceivedById(*id); record && record->GetTransfer())
                EndReception(record, false);
            else
                m_fileReceivers.erase(*id);
        }
        return LRESULT(0);
    });
    OnMessage(WM_FILE_RECEIVE_FAILED, [this](const CUserMessage& m) {
        const CFileReceiveFailure* failure = m.Payload<CFileReceiveFailure>();
        if (!failure)
            return LRESULT(0);
        if (CWSPMessageData* record = FindReceivedById(failure->messageId); record && record->GetTransfer()) {
            EndReception(record, false);
            GetPrompt().MessageBox(this, failure->text, "", MB_OK | MB_ICONEXCLAMATION);
        } else {
            m_fileReceivers.erase(failure->messageId);
        }
        return LRESULT(0);
    });
    OnMessage(WM_EMAIL_PROGRESS, [this](const CUserMessage& m) {
        const auto current = static_cast<long long>(m.wParam);
        const auto total = static_cast<long long>(m.lParam);
        if (current != 0 && total != 0 && m_pEmailProgressDlg) {
            m_pEmailProgressDlg->SetProgress(
                static_cast<int>(std::min<long long>(current * 100 / total, 100)));
        }
        return LRESULT(0);
    });
    OnMessage(WM_EMAIL_ERROR, [this](const CUserMessage& m) {
        CloseEmailProgress();
        if (const CString* text = m.Payload<CString>())
            GetPrompt().MessageBox(this, *text, "", MB_OK | MB_ICONEXCLAMATION);
        return LRESULT(0);
    });
    OnMessage(WM_EMAIL_END, [this](const CUserMessage&) {
        CloseEmailProgress();
        return LRESULT(0);
    });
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
    if (!m_pFileServer || m_pFileTransferDlg)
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
    if (!m_pFileServer->Offer(addresses, m_listAttach, m_listAttachName))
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
        for (int row = 0; row < m_pFileProgressDlg->GetRowCount(); ++row)
            SendUdpString(m_pFileProgressDlg->GetAddress(row), PopupPacket::MakeTag("SF", m_strOwnIP));
        // The recipients are told first, so that they take the closed
        // connections for the stop.
        m_pFileServer->StopSending();
        CloseFileProgress();
    });
    m_listFileRecipients.RemoveAll();
    for (int row = 0; row < addresses.GetCount(); ++row) {
        const CString address = addresses.GetAt(row);
        m_listFileRecipients.AddTail(address);
        progress->AddTransfer(names.GetAt(row), address, step);
        SendUdpString(address, PopupPacket::MakeTag("SC", m_strMessageId));
    }
    progress->SetDone(false);
    progress->show();
}

bool CWspDlg::SendMail(const CString& title, const CString& body)
{
    if (m_listMailRecipients.IsEmpty() || !m_pEmail)
        return true;
    if (!m_listAttach.IsEmpty() && (m_pEmailProgressDlg || m_pEmail->IsSending())) {
        GetPrompt().MessageBox(this, LoadString(IDS_ALREADY_TRANSFERRING), "", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_pEmail->SetServer(m_settings.m_strSmtpServer);
    m_pEmail->SetFrom(m_settings.m_strEMail);
    m_pEmail->SetSubject(title);
    for (const CString& address : m_listMailRecipients)
        m_pEmail->AddRecipient(address);
    m_pEmail->SetRecipients();
    for (const CString& path : m_listAttach)
        m_pEmail->AddAttachment(path);
    if (!m_pEmail->Send(body)) {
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

CWSPMessageData* CWspDlg::FindReceivedById(const CString& messageId) const
{
    for (int i = 0; i < m_messenger.GetReceivedList().GetCount(); ++i)
        if (CWSPMessageData* record = m_messenger.GetReceivedList().GetAt(i);
            record->GetMessageId() == messageId)
            return record;
    return nullptr;
}

CWSPMessageData* CWspDlg::FindReceivingFrom(const CString& address) const
{
    for (int i = 0; i < m_messenger.GetReceivedList().GetCount(); ++i)
        if (CWSPMessageData* record = m_messenger.GetReceivedList().GetAt(i);
            record->GetSenderIP() == address && record->GetTransfer())
            return record;
    return nullptr;
}

void CWspDlg::EndReception(CWSPMessageData* record, bool stop)
{
    auto found = m_fileReceivers.find(record->GetMessageId());
    if (found != m_fileReceivers.end()) {
        CFTPClient& receiver = *found->second;
        if (stop)
            receiver.StopReceiving();
        record->SetIndex(receiver.GetFilesBegun());
        record->CopyFileNames(receiver.GetNameList());
        m_fileReceivers.erase(found);
    }
    record->SetFileReceiver(nullptr);
    record->SetState(1);
    if (m_pReceiveDlg)
        m_pReceiveDlg->OnFilesEnded(record);
}

void CWspDlg::StopFileReception(CWSPMessageData* record)
{
    if (record && m_messenger.GetReceivedList().Contains(record))
        EndReception(record, true);
}

void CWspDlg::RefuseFileOffer(const CWSPMessageData& record)
{
    SendUdpString(record.GetSenderIP(), PopupPacket::MakeTag("CT", m_strOwnIP));
}

void CWspDlg::OnTagFileReceiver(const CString& name, const CString& source)
{
    if (m_pFileTransferDlg)
        m_pFileTransferDlg->AddRecipient(name, source);
}

void CWspDlg::OnTagFilesRefused(const CString& source)
{
    if (m_pFileTransferDlg)
        m_pFileTransferDlg->RemoveRecipient(source);
}

void CWspDlg::OnTagStartFiles(const CString& messageId, const CString& source)
{
    CWSPMessageData* record = FindReceivedById(messageId);
    // Only the sender of a message with files starts its reception, once:
    // not again while it runs or after it ended.
    if (!record || !record->HasFiles() || record->GetSenderIP() != source || record->GetTransfer() ||
        record->GetState() == 1 || m_fileReceivers.count(messageId))
        return;
    auto receiver = std::make_unique<CFTPClient>(this, messageId);
    receiver->Connect(record->GetSenderIP(), m_settings.m_strDownFolder, m_strOwnIP);
    record->SetFileReceiver(receiver.get());
    m_fileReceivers[messageId] = std::move(receiver);
    if (m_pReceiveDlg)
        m_pReceiveDlg->OnFileProgress(messageId);
}

void CWspDlg::OnTagStopFiles(const CString& source)
{
    if (CWSPMessageData* record = FindReceivingFrom(source))
        EndReception(record, true);
}

void CWspDlg::OnTagFilesFailed(const CString& source)
{
    if (CWSPMessageData* record = FindReceivingFrom(source)) {
        EndReception(record, true);
        GetPrompt().MessageBox(this, LoadString(IDS_FILE_RECEIVING_FAILED), "", MB_OK | MB_ICONEXCLAMATION);
    }
}
