#include "controls/DirDialog.h"

#include "platform/ui/Prompt.h"

#include <QDir>
#include <QFileInfo>

#include "platform/ui/QtString.h"

namespace {

// The path as an absolute one without "." or ".." parts or a closing separator.
QString CleanPath(const CString& path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(ToQString(path)));
}

// Whether path is folder itself or lies below it.
bool IsSameOrBelow(const CString& path, const CString& folder)
{
    const QString cleanPath = CleanPath(path);
    const QString cleanFolder = CleanPath(folder);
    if (cleanPath == cleanFolder)
        return true;
    return cleanPath.startsWith(cleanFolder.endsWith(QLatin1Char('/')) ? cleanFolder
                                                                       : cleanFolder + QLatin1Char('/'));
}

} // namespace

BOOL CDirDialog::DoBrowse(QWidget* parent)
{
    // The folder to start in, without trailing blanks or its closing separator.
    CString start = m_strSelDir;
    while (!start.IsEmpty() && start.back() == ' ')
        start.pop_back();
    if (start.GetLength() > 1 && (start.back() == '/' || start.back() == '\\'))
        start.pop_back();
    // A root that cannot be browsed is a failure, not the whole file system.
    if (!m_strRoot.IsEmpty() && !QFileInfo(ToQString(m_strRoot)).isDir())
        return FALSE;

    CFolderRequest request;
    request.title = m_strTitle;
    request.root = m_strRoot;
    request.initialFolder = start;
    request.statusText = m_bStatusText != FALSE;
    request.selChanged = [this](const CString& path, CString& status) {
        return SelChanged(path, status) != FALSE;
    };
    CString chosen;
    if (!GetPrompt().ChooseFolder(parent, request, chosen))
        return FALSE;
    // The answer is checked again: a prompt need not have browsed the tree.
    m_strStatus.Empty();
    if (chosen.IsEmpty() || !QFileInfo(ToQString(chosen)).isDir())
        return FALSE;
    if (!m_strRoot.IsEmpty() && !IsSameOrBelow(chosen, m_strRoot))
        return FALSE;
    if (!SelChanged(chosen, m_strStatus))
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
