// The send window's Send: composing the message, delivering it to every
// recipient, the sent box and the recent-recipient history.
#include "app/WspDlg.h"

#include "app/AutoWriteDlg.h"
#include "appcore/MessageBoxFiles.h"
#include "contactscore/AddressBookFiles.h"
#include "contactsui/SelectDuplicatedPerson.h"
#include "controls/AnimateCtrl.h"
#include "controls/NewComboBox.h"
#include "controls/NewRichEdit.h"
#include "messenger/Messenger.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Time.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/ui/Sound.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <optional>

namespace {

constexpr int kStampPressMs = 100;

} // namespace

void CWspDlg::SetPrivateMessage(BOOL on, const CString& password)
{
    m_bPrivate = on;
    m_strPassword = on ? password : CString();
}

void CWspDlg::SetReplyTarget(const CString& ip)
{
    if (m_pRecipient)
        m_pRecipient->setEditText(QString());
    m_router.SetReplyTarget(ip);
    UpdateRecipientColor();
}

void CWspDlg::SetAddressBookRecipients(const std::vector<ADDRPERSON>& persons)
{
    const CString text = m_router.SelectAddressBook(persons);
    if (m_pRecipient)
        m_pRecipient->setEditText(ToQString(text));
    UpdateRecipientColor();
}

void CWspDlg::SetNetworkRecipients(const CStringList& computers)
{
    const CString text = m_router.SelectNetwork(computers);
    // An empty pick empties the box: what it showed was only a preview.
    if (m_pRecipient) {
        m_pRecipient->setEditText(ToQString(text));
        // Setting the text leaves it scrolled to its end; a pick is read from its start.
        m_pRecipient->lineEdit()->setCursorPosition(0);
    }
    UpdateRecipientColor();
}

void CWspDlg::ShowRecipientText(const CString& text)
{
    if (m_pRecipient) {
        m_pRecipient->setEditText(ToQString(text));
        m_pRecipient->lineEdit()->setCursorPosition(0);
    }
    UpdateRecipientColor();
}

void CWspDlg::PlayStamp()
{
    // The stamp is pressed for a moment, then the send-stamp clip plays; the
    // pause runs on a timer so that the window keeps answering meanwhile.
    auto* stamp = dynamic_cast<QAbstractButton*>(GetDlgItem(this, IDC_SENDSTAMP));
    // The clip is hidden meanwhile, or its stopped frame would cover the
    // pressed stamp.
    if (m_pStampAnimation) {
        m_pStampAnimation->Stop();
        m_pStampAnimation->hide();
    }
    if (stamp)
        stamp->setDown(true);
    QTimer::singleShot(kStampPressMs, this, [this, stamp = QPointer<QAbstractButton>(stamp)] {
        if (stamp)
            stamp->setDown(false);
        if (m_pStampAnimation) {
            m_pStampAnimation->show();
            m_pStampAnimation->Play(0, -1, -1);
        }
    });
}

void CWspDlg::OnSend()
{
    if (!m_pRecipient)
        return;
    const CString recipient = FromQString(m_pRecipient->currentText());
    if (recipient.IsEmpty()) {
        // Nothing to send to yet: the stamp points at the box the recipient
        // goes in, with a hint that takes no room from the skin.
        m_pRecipient->setFocus(Qt::OtherFocusReason);
        QToolTip::showText(m_pRecipient->mapToGlobal(QPoint(0, m_pRecipient->height())),
                           ToQString(LoadString(IDS_TYPE_RECIPIENT)), m_pRecipient);
        return;
    }
    m_listMailRecipients.RemoveAll();

    if (m_settings.m_nStampCheck != 0)
        PlayWaveAsync(m_settings.m_strStampPath);
    PlayStamp();
    if (RefuseNewFileSend())
        return;

    if (m_settings.m_nConfirmCheck != 0 && !m_arrangement.IsConfirmVisible())
        ShowConfirmWindow(TRUE);

    COutgoingMessage::Draft draft;
    draft.title = FromQString(m_pTitle->toPlainText());
    draft.text = FromQString(m_pBody->toPlainText());
    draft.locked = m_bPrivate != FALSE;
    draft.password = m_strPassword;
    draft.hasFiles = !m_listAttach.IsEmpty();
    BOXRECORD record;
    record.SetWho(recipient);
    record.SetTitle(draft.title);

    m_router.SetIdentity(m_strOwnIP, m_strComputerName);
    const CRecipientRouter::Plan plan = m_router.Route(recipient);
    // Only the receipts of this send count, and they fill an empty list. It
    // is emptied before the deliveries rather than after them, so that a
    // receipt arriving while a message box of this send is open keeps its line.
    if (m_pConfirmDlg)
        m_pConfirmDlg->ClearList();
    m_refusedRecipients.RemoveAll();
    const CMessenger::SendResult sent = m_messenger.Send(draft, plan);
    // One id for every recipient of this send; the file offer names it later.
    m_strMessageId = sent.messageId;
    m_listMailRecipients = sent.mailRecipients;
    if (!m_refusedRecipients.IsEmpty()) {
        // The first names of a long list, each cut as a notice cuts its
        // text, and how many more.
        CString text = LoadString(IDS_RECIPIENT_CANNOT_EXIST);
        const int count = m_refusedRecipients.GetCount();
        for (int i = 0; i < std::min(count, kUnreachedShown); ++i) {
            text += '\n';
            text += CNoticeWnd::CutText(m_refusedRecipients.GetAt(i));
        }
        if (count > kUnreachedShown)
            text += StringFormat("\n(and %d more)", count - kUnreachedShown);
        GetPrompt().MessageBox(this, text, "", MB_OK | MB_ICONEXCLAMATION);
        // Nothing went anywhere: the message stays as it was written, for
        // the user to mend the recipient.
        if (sent.sent == 0 && sent.mailRecipients.IsEmpty())
            return;
    }

    // The file offer goes to the recipients reached by UDP or mailslot.
    if (!m_listAttach.IsEmpty() && sent.sent > 0)
        StartFileSend();
    // The e-mail recipients are kept until the next send.
    if (!SendMail(draft.title, draft.text))
        return;

    // A message that went to this computer itself is not kept.
    if (!plan.sentToSelf) {
        record.SetDate(CMessageBoxFiles::FormatSentDate(CTime::GetCurrentTime()));
        StoreInSentBox(record, draft.text);
    }
    if (plan.historyEntry) {
        m_settings.m_listRecent.MoveToTop(*plan.historyEntry);
        FillRecipientHistory();
    }

    if (m_settings.m_nClearCheck != 0) {
        m_bPrivate = FALSE;
        m_strPassword.Empty();
        m_pTitle->clear();
        m_pBody->clear();
        ApplyColors();
        ClearAttachList();
    }
    m_pRecipient->setEditText(QString());
    UpdateRecipientColor();
}

CString CWspDlg::LookupAddress(const CString& name)
{
    return CAddressBookFiles::LookupName(
        name, [this](const std::vector<CString>& names, const std::vector<CString>& addresses) {
            CSelectDuplicatedPerson chooser(this);
            chooser.SetPersons(names, addresses);
            return chooser.DoModal() == IDOK ? chooser.GetSelected() : -1;
        });
}

void CWspDlg::OnRecipientRefused(const CString& recipient)
{
    // Told all together once the send is over.
    m_refusedRecipients.AddTail(recipient);
}

void CWspDlg::OnTooLongForMailslot()
{
    AfxMessageBox(LoadString(IDS_MAILSLOT_TOO_LONG));
}

void CWspDlg::OnComputerNotReached(const CString& computer)
{
    // The message stays in the sent box; the user learns it went nowhere.
    // Names not reached while the notice stands join it, so that a send to
    // many unknown names opens one window, never one per name; after the
    // user closed it, the next name opens a new one.
    if (!CNoticeWnd::Standing(m_pUnreachedNotice))
        m_unreached.clear();
    const auto known = std::find_if(m_unreached.begin(), m_unreached.end(),
                                    [&computer](const auto& entry) { return entry.first == computer; });
    if (known != m_unreached.end())
        ++known->second;
    else
        m_unreached.emplace_back(computer, 1);
    CString text = LoadString(IDS_NOT_REACHED);
    const int count = static_cast<int>(m_unreached.size());
    for (int i = 0; i < std::min(count, kUnreachedShown); ++i) {
        const auto& [name, times] = m_unreached[static_cast<std::size_t>(i)];
        text += "\n" + name + (times > 1 ? StringFormat(" (%d)", times) : CString());
    }
    if (count > kUnreachedShown)
        text += StringFormat("\n(and %d more)", count - kUnreachedShown);
    // The new notice takes the place of the one it replaces.
    std::optional<QPoint> place;
    if (m_pUnreachedNotice) {
        place = m_pUnreachedNotice->pos();
        delete m_pUnreachedNotice.data();
    }
    auto* notice = new CNoticeWnd(this, text);
    m_pUnreachedNotice = notice;
    if (place)
        notice->move(*place);
    notice->show();
}

void CWspDlg::StoreInSentBox(const BOXRECORD& record, const CString& body)
{
    // File errors are shown by the box files themselves; the send goes on.
    CMessageBoxFiles(CMessageBoxFiles::sentBox)
        .Store(record, body, CMessageBoxFiles::ValidCapacity(m_settings.m_nSentMessageNumber));
}

void CWspDlg::OnAutoWrite()
{
    CAutoWriteDlg dlg(*this, *this, this);
    dlg.DoModal();
}

void CWspDlg::GetDraft(CString& title, CString& body) const
{
    title = m_pTitle ? FromQString(m_pTitle->toPlainText()) : CString();
    body = m_pBody ? FromQString(m_pBody->toPlainText()) : CString();
}

void CWspDlg::SetDraft(const CString& title, const CString& body)
{
    SetDlgItemText(this, IDC_TITLE, title);
    SetDlgItemText(this, IDC_BODY, body);
}

bool CWspDlg::HasDraft() const
{
    return (m_pTitle && !m_pTitle->toPlainText().isEmpty()) || (m_pBody && !m_pBody->toPlainText().isEmpty());
}

void CWspDlg::StartReply(const CString& ip, const CString& recipientName, const CString& title)
{
    SetReplyTarget(ip);
    m_arrangement.ShowSendWindow(TRUE);
    if (!m_arrangement.IsSendOnTop()) {
        raise();
        activateWindow();
    }
    SetDlgItemText(this, IDC_NAME, GetFullName());
    SetDlgItemText(this, IDC_RECIPIENT, recipientName);
    SetDlgItemText(this, IDC_TITLE, title);
    SetDlgItemText(this, IDC_BODY, "");
    if (m_pBody)
        m_pBody->setFocus();
}
