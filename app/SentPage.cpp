#include "app/SentPage.h"

CSentPage::CSentPage(QWidget* sheet)
    : CMailBoxPage({.box = CMessageBoxFiles::sentBox,
                    .templateId = 237,
                    .captionId = 1035,
                    .listId = IDC_LIST,
                    .textId = IDC_TEXT,
                    .deleteId = IDC_DELETE,
                    .firstColumnId = 1038,
                    .whiteList = true},
                   sheet)
{
}
