#pragma once

#include "platform/base/String.h"
#include "platform/base/StringList.h"
#include "platform/base/Types.h"

class QWidget;

// Flags of the file dialog as callers pass them.
inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;

// The open-file dialog that attaches several files at once. It asks through
// the program's prompt (so tests answer it) and keeps every chosen path,
// however many there are and however long they are.
class CMultiFileDialog
{
public:
    // The arguments of the framework's file dialog. The filter is written as
    // "description|patterns|...||". The default extension matters only for
    // saving and is not used: this dialog opens existing files.
    CMultiFileDialog(BOOL openFileDialog, const CString& defaultExtension = CString(),
                     const CString& fileName = CString(),
                     DWORD flags = OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT, const CString& filter = CString(),
                     QWidget* parent = nullptr);

    // IDOK when the user chose at least one file, IDCANCEL otherwise.
    // Several files may always be chosen.
    int DoModal();

    void SetTitle(const CString& title) { m_strTitle = title; }
    void SetInitialFolder(const CString& folder) { m_strFolder = folder; }
    DWORD GetFlags() const { return m_dwFlags; }

    // The chosen files' full paths, in the order given.
    const CStringList& GetPathNames() const { return m_listPaths; }
    // The first chosen file; empty before a successful DoModal.
    CString GetPathName() const;

private:
    BOOL m_bOpen;
    CString m_strFileName;
    DWORD m_dwFlags;
    CString m_strFilter;
    CString m_strTitle;
    CString m_strFolder;
    QWidget* m_pParent;
    CStringList m_listPaths;
};
