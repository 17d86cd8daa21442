/*
 * Configures the shared mailbox page for the received box with its own template, caption, control
 * and column ids, and whiteList off.
 */
#include "app/ReceivedPage.h"

CReceivedPage::CReceivedPage(QWidget* sheet)
    : CMailBoxPage({.box = CMessageBoxFiles::receivedBox,
                    .templateId = 236,
                    .captionId = 1036,
                    .listId = IDC_LIST,
                    .textId = IDC_TEXT,
                    .deleteId = IDC_DELETE,
                    .firstColumnId = 1037,
                    .whiteList = false},
                   sheet)
{
}
