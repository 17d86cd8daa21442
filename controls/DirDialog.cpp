#include "controls/DirDialog.h"

#include "platform/ui/Prompt.h"

#include <QFileInfo>

#include "platform/ui/QtString.h"

BOOL CDirDialog::DoBrowse(QWidget* parent)
{
    // The folder to start in, without trailing blanks or its closing separator.
    CString start = m_strSelDir;
    while (!start.IsEmpty() && start.back() == ' ')
        start.pop_back();
    if (start.GetLength() > 1 && (start.back() == '/' || start.back() == '\\'))
        start.pop_back();

    CString chosen;
    if (!GetPrompt().ChooseFolder(parent, m_strTitle, start, chosen))
        return FALSE;
    m_strStatus.Empty();
    if (chosen.IsEmpty() || !QFileInfo(ToQString(chosen)).isDir() || !SelChanged(chosen, m_strStatus))
        return FALSE;
    m_strPath = chosen;
    return TRUE;
}

BOOL CDirDialog::SelChanged(const CString& path, CString& status)
{
    (void)path;
    (void)status;
    return TRUE;
}
