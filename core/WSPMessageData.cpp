/*
 * Two helpers of the message record: emptying its texts and appending file names.
 */
#include "core/WSPMessageData.h"

void CWSPMessageData::ClearTexts()
{
    m_strTitle.Empty();
    m_strText.Empty();
    m_strHeader.Empty();
    m_strComputerName.Empty();
}

int CWSPMessageData::CopyFileNames(const CStringList& list)
{
    m_listFileNames.AddTail(list);
    return list.GetCount();
}
