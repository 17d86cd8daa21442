/*
 * Wraps the program prompt's ChooseFiles in the framework's file-dialog interface: DoModal copies
 * the settings into a request, asks, and keeps the chosen paths for GetPathNames and GetPathName.
 */
#include "controls/MultiFileDialog.h"

#include "platform/base/MessageBox.h"
#include "platform/ui/Prompt.h"

// The multi-select flag is always added, so GetFlags reports it even when the caller left it out.
CMultiFileDialog::CMultiFileDialog(BOOL openFileDialog, const CString& defaultExtension,
                                   const CString& fileName, DWORD flags, const CString& filter,
                                   QWidget* parent)
    : m_bOpen(openFileDialog), m_strFileName(fileName), m_dwFlags(flags | OFN_ALLOWMULTISELECT),
      m_strFilter(filter), m_pParent(parent)
{
    (void)defaultExtension;
}

int CMultiFileDialog::DoModal()
{
    // Cleared first, so after a cancel no earlier choice remains.
    m_listPaths.RemoveAll();
    CFileDialogRequest request;
    request.open = m_bOpen != FALSE;
    request.title = m_strTitle;
    request.initialName = m_strFileName;
    request.initialFolder = m_strFolder;
    request.filter = m_strFilter;
    request.multiple = (m_dwFlags & OFN_ALLOWMULTISELECT) != 0;
    CStringList chosen;
    if (!GetPrompt().ChooseFiles(m_pParent, request, chosen) || chosen.IsEmpty())
        return IDCANCEL;
    m_listPaths = chosen;
    return IDOK;
}

CString CMultiFileDialog::GetPathName() const
{
    return m_listPaths.IsEmpty() ? CString() : m_listPaths.GetHead();
}
