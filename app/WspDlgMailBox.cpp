// The send window's message box and its printing of the message being composed.
#include "app/WspDlg.h"

#include "app/MailBoxSheet.h"
#include "app/MessagePrinter.h"
#include "platform/ui/ControlId.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

void CWspDlg::OnMailBox()
{
    CMailBoxSheet sheet(LoadString(IDS_MAILBOX), this, 0);
    sheet.DoModal();
}

void CWspDlg::OnPrintMessage()
{
    CMessagePrinter::Print(this, "Tandemwisp Message", m_font,
                           {GetDlgItemText(this, IDC_NAME), GetDlgItemText(this, IDC_RECIPIENT),
                            GetDlgItemText(this, IDC_TITLE), GetDlgItemText(this, IDC_BODY)});
}
