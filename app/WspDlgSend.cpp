// The send window's Send: composing the message, delivering it to every
// recipient, the sent box and the recent-recipient history.
#include "app/WspDlg.h"

#include "app/MessageBoxFiles.h"
#include "app/PopupPacket.h"
#include "app/SelectDuplicatedPerson.h"
#include "contacts/AddressBookFiles.h"
#include "controls/AnimateCtrl.h"
#include "controls/NewComboBox.h"
#include "controls/NewRichEdit.h"
#include "core/MailSlot.h"
#include "core/SendUDPMessage.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Time.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/ui/Sound.h"
#include "platform/ui/StringTable.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTimer>

namespace {

// Longest body that a mailslot carries whole, to one computer and to a list.
constexpr int kMailslotBodyLimit = 1300;
constexpr int kMailslotListBodyLimit = 1230;
constexpr int kStampPressMs = 100;

const char* const kAddressBookGroup = "-(GROUP)-";
const char* const kNetworkGroup = "-<GROUP>-";

} // namespace

PopupPacket::Sender CWspDlg::MakeSender() const
{
    return {m_strOwnIP,
            m_strComputerName,
            m_settings.m_strFullName,
            m_settings.m_strSendTitleFont,
            m_settings.m_strSendTitleBkg,
            m_settings.m_strSendTextFont,
            m_settings.m_strSendTextBkg};
}

int CWspDlg::GetAddressKind(const CString& text)
{
    return PopupPacket::GetAddressKind(text);
}

void CWspDlg::SetPrivateMessage(BOOL on, const CString& password)
{
    m_bPrivate = on;
    m_strPassword = on ? password : CString();
}

void CWspDlg::SetReplyTarget(const CString& ip)
{
    if (m_pRecipient)
        m_pRecipient->setEditText(QString());
    ClearRecipientFlags();
    m_strReplyIP = ip;
    m_bReplyMode = TRUE;
    m_bReplySel = TRUE;
    UpdateRecipientColor();
}

void CWspDlg::SetAddressBookRecipients(const std::vector<ADDRPERSON>& persons)
{
    ClearRecipientFlags();
    m_addressBookSel = persons;
    if (persons.empty()) {
        if (m_pRecipient)
            m_pRecipient->setEditText(QString());
        return;
    }
    m_bAddressBookSel = TRUE;
    if (m_pRecipient)
        m_pRecipient->setEditText(
            ToQString(persons.size() == 1 ? persons.front().GetName() : kAddressBookGroup));
    UpdateRecipientColor();
}

void CWspDlg::SetNetworkRecipients(const CStringList& computers)
{
    ClearRecipientFlags();
    if (computers.IsEmpty()) {
        m_pNetworkSel.reset();
        return;
    }
    m_pNetworkSel = std::make_unique<CStringList>(computers);
    m_bNetworkSel = TRUE;
    if (m_pRecipient)
        m_pRecipient->setEditText(ToQString(computers.GetCount() == 1 ? computers.GetHead() : kNetworkGroup));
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
    m_nMailCount = 0;
    m_nSendCount = 0;
    m_bSentToSelf = FALSE;
    if (!m_pRecipient)
        return;
    const CString recipient = FromQString(m_pRecipient->currentText());
    if (recipient.IsEmpty())
        return;
    m_listMailRecipients.RemoveAll();

    if (m_settings.m_nStampCheck != 0)
        PlayWaveAsync(m_settings.m_strStampPath);
    PlayStamp();
    // A running file transfer refuses new attachments here once file transfer exists.

    if (m_settings.m_nConfirmCheck != 0 && !m_bConfirmVisible)
        ShowConfirmWindow(TRUE);

    const CString title = FromQString(m_pTitle->toPlainText());
    m_message.ClearLocked();
    m_message.SetTitle(title);
    m_message.SetText(FromQString(m_pBody->toPlainText()));
    m_strRecipient = recipient;
    m_strLastRecipient = recipient;
    if (m_bPrivate)
        m_message.SetPassword(m_strPassword);
    m_message.SetHasFiles(m_listAttach.IsEmpty() ? FALSE : TRUE);
    BOXRECORD record;
    record.SetWho(recipient);
    record.SetTitle(title);

    // One id for every recipient of this send; the file offer names it later.
    m_strMessageTime = PopupPacket::MakeTimeText();
    m_strMessageId = PopupPacket::MakeMessageId(m_strOwnIP, m_strMessageTime);

    if (m_bAddressBookSel) {
        DeliverToAddressBookSelection();
    } else if (m_bBuddySel && !m_buddySel.empty()) {
        ++m_nSendCount;
        SendMessageByIP(m_buddySel.front().GetIP(), m_message);
        m_buddySel.clear();
        m_bBuddySel = FALSE;
    } else if (m_bReplyMode) {
        // The reply target stays until the recipient box is edited.
        ++m_nSendCount;
        SendMessageByIP(m_strReplyIP, m_message);
    } else if (m_pNetworkSel) {
        if (recipient == kNetworkGroup) {
            ++m_nSendCount;
            SendMessageToComputerList(m_pNetworkSel.get(), m_message);
        } else {
            SendToTypedRecipient(recipient);
        }
        m_pNetworkSel.reset();
        m_bNetworkSel = FALSE;
    } else {
        SendToTypedRecipient(recipient);
    }

    // The file offer to the recipients reached (m_nSendCount > 0) and the
    // e-mail to m_listMailRecipients (m_nMailCount > 0, subject the title,
    // the body as text) start here once file transfer and e-mail exist; the
    // e-mail recipients are kept until the next send.

    const CString body = m_message.GetText();
    m_message.ClearTexts();

    // A message that went to this computer itself is not kept.
    if (!m_bSentToSelf) {
        record.SetDate(CMessageBoxFiles::FormatSentDate(CTime::GetCurrentTime()));
        StoreInSentBox(record, body);
    }
    if (m_strLastRecipient != kNetworkGroup && m_strLastRecipient != kAddressBookGroup)
        MoveToHistoryTop(m_strLastRecipient);

    if (m_settings.m_nClearCheck != 0) {
        m_bPrivate = FALSE;
        m_strPassword.Empty();
        m_pTitle->clear();
        m_pBody->clear();
        ApplyColors();
        m_listAttach.RemoveAll();
    }
    m_pRecipient->setEditText(QString());
    if (m_pConfirmDlg)
        m_pConfirmDlg->ClearList();
}

void CWspDlg::DeliverToAddressBookSelection()
{
    const bool group = m_strRecipient == kAddressBookGroup;
    const std::size_t count =
        group ? m_addressBookSel.size() : std::min<std::size_t>(1, m_addressBookSel.size());
    for (std::size_t i = 0; i < count; ++i) {
        const ADDRPERSON& person = m_addressBookSel[i];
        switch (person.sendKind) {
        case kSendByIP:
            if (person.GetIP() == m_strOwnIP) {
                m_bSentToSelf = TRUE;
            } else {
                ++m_nSendCount;
                SendMessageByIP(person.GetIP(), m_message);
            }
            break;
        case kSendByComputer:
            if (person.GetComputer() == m_strComputerName) {
                m_bSentToSelf = TRUE;
            } else {
                ++m_nSendCount;
                SendMessageByName(person.GetComputer(), m_message);
            }
            break;
        case kSendByEmail:
            ++m_nMailCount;
            m_listMailRecipients.AddTail(person.GetEmail());
            break;
        default:
            break;
        }
    }
    // The selection is used once; the next send needs a new one.
    m_addressBookSel.clear();
    m_bAddressBookSel = FALSE;
}

void CWspDlg::SendToTypedRecipient(const CString& text)
{
    switch (GetAddressKind(text)) {
    case PopupPacket::kIPAddress:
        if (text == m_strOwnIP) {
            m_bSentToSelf = TRUE;
        } else {
            ++m_nSendCount;
            SendMessageByIP(text, m_message);
        }
        return;
    case PopupPacket::kEMailAddress:
        ++m_nMailCount;
        m_listMailRecipients.AddTail(text);
        return;
    default:
        break;
    }
    const CString address = LookupAddress(text);
    if (address == CAddressBookFiles::kNotFound) {
        if (text == m_strComputerName) {
            m_bSentToSelf = TRUE;
        } else {
            ++m_nSendCount;
            SendMessageByName(text, m_message);
        }
        return;
    }
    if (address == CAddressBookFiles::kCancelled)
        return;
    switch (GetAddressKind(address)) {
    case PopupPacket::kIPAddress:
        if (address == m_strOwnIP) {
            m_bSentToSelf = TRUE;
        } else {
            ++m_nSendCount;
            SendMessageByIP(address, m_message);
        }
        break;
    case PopupPacket::kEMailAddress:
        ++m_nMailCount;
        m_listMailRecipients.AddTail(address);
        break;
    default:
        if (address == m_strComputerName) {
            m_bSentToSelf = TRUE;
        } else {
            ++m_nSendCount;
            SendMessageByName(address, m_message);
        }
        break;
    }
}

CString CWspDlg::LookupAddress(const CString& name)
{
    return CAddressBookFiles::LookupName(
        name, [this](const std::vector<CString>& names, const std::vector<CString>& addresses) {
            CSelectDuplicatedPerson chooser(this);
            chooser.SetPersons(names, addresses);
            return chooser.exec() == QDialog::Accepted ? chooser.GetSelected() : -1;
        });
}

CString CWspDlg::BuildPacket(CWSPMessageData& msg)
{
    // Sent outside a send (never by the program itself), a packet still gets an id.
    if (m_strMessageId.IsEmpty()) {
        m_strMessageTime = PopupPacket::MakeTimeText();
        m_strMessageId = PopupPacket::MakeMessageId(m_strOwnIP, m_strMessageTime);
    }
    return PopupPacket::BuildPacket(MakeSender(), m_strMessageTime, m_strMessageId,
                                    m_settings.m_nConfirmCheck != 0, msg);
}

void CWspDlg::SendMessageByIP(const CString& ip, CWSPMessageData& msg)
{
    SendUdpString(ip, BuildPacket(msg));
}

void CWspDlg::SendUdpString(const CString& ip, const CString& text)
{
    // An empty host would reach this very machine.
    if (!m_pSendUDP || ip.IsEmpty())
        return;
    m_pSendUDP->SetRemotePort(kPopupReceivePort);
    m_pSendUDP->SetRemoteHost(ip.c_str());
    m_pSendUDP->SendData(text.c_str(), text.GetLength());
}

void CWspDlg::SendMessageByName(const CString& computer, CWSPMessageData& msg)
{
    if (msg.GetText().GetLength() > kMailslotBodyLimit)
        AfxMessageBox(LoadString(1267));
    if (m_pMailSlot)
        m_pMailSlot->SendTo(computer, BuildPacket(msg));
}

void CWspDlg::SendMessageToComputerList(CStringList* computers, CWSPMessageData& msg)
{
    if (msg.GetText().GetLength() > kMailslotListBodyLimit)
        AfxMessageBox(LoadString(1267));
    if (m_pMailSlot)
        m_pMailSlot->SendToList(computers, BuildPacket(msg));
}

void CWspDlg::StoreInSentBox(const BOXRECORD& record, const CString& body)
{
    // File errors are shown by the box files themselves; the send goes on.
    CMessageBoxFiles(CMessageBoxFiles::sentBox)
        .Store(record, body, CMessageBoxFiles::ValidCapacity(m_settings.m_nSentMessageNumber));
}

void CWspDlg::MoveToHistoryTop(const CString& recipient)
{
    const QString text = ToQString(recipient);
    const int found = m_pRecipient->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    CStringList recent;
    recent.AddTail(recipient);
    if (found >= 0) {
        m_pRecipient->removeItem(found);
        int index = 0;
        for (const CString& entry : m_settings.m_listRecent) {
            if (index++ != found)
                recent.AddTail(entry);
        }
    } else {
        if (m_pRecipient->count() >= CWspSettings::kRecentCount)
            m_pRecipient->removeItem(CWspSettings::kRecentCount - 1);
        for (const CString& entry : m_settings.m_listRecent)
            recent.AddTail(entry);
        if (recent.GetCount() > CWspSettings::kRecentCount)
            recent.RemoveTail();
    }
    m_pRecipient->insertItem(0, text);
    m_settings.m_listRecent = recent;
}
