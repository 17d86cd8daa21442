// The control tags between copies: the dispatcher and the receipt handler.
#include "app/WspDlg.h"

#include "app/ConfirmDlg.h"
#include "appcore/PopupPacket.h"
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
        // The private-chat tags: the name they give; the address is where they came from.
        PopupPacket::SplitArguments(tag.arguments, first, second);
        OnTagChatRequest(first, source);
    } else if (code == "PA") {
        PopupPacket::SplitArguments(tag.arguments, first, second);
        OnTagChatAccepted(first, source);
    } else if (code == "PB") {
        PopupPacket::SplitArguments(tag.arguments, first, second);
        OnTagChatBusy(first, source);
    } else if (code == "PC") {
        OnTagChatCancelled(tag.arguments, source);
    } else if (code == "PJ") {
        OnTagChatRejected(tag.arguments, source);
    } else if (code == "PE") {
        OnTagChatEnded(tag.arguments, source);
    }
    // Any other code changes nothing.
}

void CWspDlg::OnTagConfirm(const CString& name)
{
    if (!m_pConfirmDlg)
        return;
    const CString line =
        name + LoadString(IDS_HAS_GOT_MESSAGE) + " (" + CTime::GetCurrentTime().Format("%H: %M: %S") + ")";
    m_pConfirmDlg->AddItem(line, CConfirmDlg::kReceiptImage);
}
