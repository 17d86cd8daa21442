// The control tags between copies: the dispatcher and the receipt handler.
#include "app/WspDlg.h"

#include "app/ConfirmDlg.h"
#include "app/PopupPacket.h"
#include "platform/base/Time.h"
#include "platform/ui/StringTable.h"

namespace {

// " has got the message.", after the name of a recipient that confirmed.
constexpr UINT IDS_HAS_GOT_MESSAGE = 1156;

} // namespace

void CWspDlg::DispatchTag(const CString& text, const CString& source)
{
    const PopupPacket::Tag tag = PopupPacket::ParseTag(text);
    const CString& code = tag.code;
    CString first;
    CString second;
    if (code == "CF") {
        // Anyone can send a receipt: only the first from each recipient of
        // the latest send adds a line; the others are counted and dropped.
        if (m_pReceipts->Accept(source))
            OnTagConfirm(tag.arguments);
    } else if (code == "CA") {
        // The name it gives; its address is where the answer came from.
        PopupPacket::SplitArguments(tag.arguments, first, second);
        OnTagFileReceiver(first, source);
    } else if (code == "SC") {
        OnTagStartFiles(tag.arguments, source);
    } else if (code == "SF") {
        OnTagStopFiles(source);
    } else if (code == "EF") {
        OnTagFilesFailed(source);
    } else if (code == "CT") {
        OnTagFilesRefused(source);
    } else if (code == "PR") {
        PopupPacket::SplitArguments(tag.arguments, first, second);
        OnTagChatRequest(first, second);
    } else if (code == "PA") {
        PopupPacket::SplitArguments(tag.arguments, first, second);
        OnTagChatAccepted(first, second);
    } else if (code == "PC") {
        OnTagChatCancelled(tag.arguments);
    } else if (code == "PJ") {
        OnTagChatRejected(tag.arguments);
    } else if (code == "PE") {
        OnTagChatEnded(tag.arguments);
    }
    // Any other code (PB, a busy peer, included) changes nothing.
}

void CWspDlg::OnTagConfirm(const CString& name)
{
    if (!m_pConfirmDlg)
        return;
    const CString line =
        name + LoadString(IDS_HAS_GOT_MESSAGE) + " (" + CTime::GetCurrentTime().Format("%H: %M: %S") + ")";
    m_pConfirmDlg->AddItem(line, CConfirmDlg::kReceiptImage);
}

// Private chat: a request (PR), its acceptance (PA), the requester's stop
// (PC), a rejection (PJ) and the end of a chat (PE).
void CWspDlg::OnTagChatRequest(const CString&, const CString&) {}
void CWspDlg::OnTagChatAccepted(const CString&, const CString&) {}
void CWspDlg::OnTagChatCancelled(const CString&) {}
void CWspDlg::OnTagChatRejected(const CString&) {}
void CWspDlg::OnTagChatEnded(const CString&) {}
